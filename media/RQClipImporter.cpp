#include "media/RQClipImporter.h"

#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/support/Prefs.h"
#include "catalog/support/RQLogger.h"
#include "media/IMovieProjectFileReader.h"
#include "media/RQClipImportFilter.h"
#include "media/RQClipPreviewCreator.h"
#include "media/RQDVMovieInfo.h"
#include "media/RQMediaEnvironment.h"
#include "platform/Assert.h"
#include "platform/FileCreationDate.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The reader gives each recording of a split file as its first and last
// sample. The importer makes a clip of an entry at offset InPoint + 2 (a
// frame number: frame n starts where sample n - 1 does) for OutPoint minus
// that offset frames, so a recording of samples first..last becomes InPoint
// first - 1 and OutPoint last + 2: the clips of one file then cover each of
// its samples exactly once.
QVariantList clipInfosOfRecordings(QVariantList recordings)
{
    for (QVariant& each : recordings) {
        QVariantMap info = each.toMap();
        if (!info.contains(QStringLiteral("InPoint")))
            continue;
        info.insert(QStringLiteral("InPoint"), info.value(QStringLiteral("InPoint")).toInt() - 1);
        info.insert(QStringLiteral("OutPoint"), info.value(QStringLiteral("OutPoint")).toInt() + 2);
        each = info;
    }
    return recordings;
}

} // namespace

void RQClipImporter::initialize()
{
    platform::UserDefaults::standardUserDefaults().registerDefaults(
        {{GetRecordedDateFromClipCreationDateKey, QStringLiteral("NO")}});
}

std::shared_ptr<RQClipImporter>
RQClipImporter::clipImporterForVideoSource(const std::shared_ptr<RQVideoSource>& tape)
{
    if (!tape)
        return nullptr;
    return std::make_shared<RQClipImporter>(tape);
}

RQClipImporter::RQClipImporter(std::shared_ptr<RQVideoSource> tape)
    : m_importingVideoSource(std::move(tape)),
      m_createsCompressedMoviesWhenImporting(Prefs::sharedPrefs().createsCompressedMoviesWhenImporting()),
      m_useClipFilenamesForClipNames(Prefs::sharedPrefs().usesClipFilenamesAsClipNames())
{
    initialize();
}

RQClipImporter::~RQClipImporter() = default;

void RQClipImporter::setFolderPath(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString media = QDir(path).filePath(QStringLiteral("Media"));
    m_folderPath = QFileInfo::exists(media) ? media : path;
}

bool RQClipImporter::onlyImportsFilenamesThatStartWithClip() const
{
    return Prefs::sharedPrefs().onlyImportsFilenamesThatStartWithClip();
}

bool RQClipImporter::onlyImportsClipsWithCorrectTypeCode() const
{
    return Prefs::sharedPrefs().onlyImportsClipsWithCorrectTypeCode();
}

void RQClipImporter::cancel()
{
    std::lock_guard lock(m_cancelMutex);
    m_cancelled = true;
    if (m_currentPreviewCreator)
        m_currentPreviewCreator->cancel();
}

bool RQClipImporter::isCancelled() const
{
    std::lock_guard lock(m_cancelMutex);
    return m_cancelled;
}

void RQClipImporter::importClips()
{
    RQ_ASSERT(!m_iMovieProjectPath.isEmpty() || !m_folderPath.isEmpty() || !m_clipPaths.isEmpty(),
              "Either our clipPaths, folderPath or iMovieProjectPath must be set before importing.");
    m_importedClips.clear();
    if (!m_iMovieProjectPath.isEmpty())
        importClipsFromIMovieProject();
    else if (!m_folderPath.isEmpty())
        importClipsFromFolderPath();
    else
        importClipsFromClipPaths(m_clipPaths);
}

void RQClipImporter::importClipsFromIMovieProject()
{
    IMovieProjectFileReader reader(m_iMovieProjectPath);
    reader.setImportsFromShelf(m_importFromiMovieShelf);
    reader.processProjectFile();
    doActualImportUsingClipDicts(reader.clipInfos(), false);
}

void RQClipImporter::importClipsFromFolderPath()
{
    QStringList paths;
    const QDir folder(m_folderPath);
    const QStringList names =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names)
        paths.append(folder.filePath(name));
    RQLogger::appendln(QStringLiteral("Importing clips from folder %1").arg(m_folderPath));
    importClipsFromClipPaths(paths);
}

void RQClipImporter::importClipsFromClipPaths(const QStringList& paths)
{
    QStringList accepted;
    for (const QString& path : paths) {
        if (isValidClipAtPath(path))
            accepted.append(path);
    }
    doActualImportUsingClipPaths(accepted);
}

bool RQClipImporter::isValidClipAtPath(const QString& path)
{
    const auto verdict = RQClipImportFilter::judge(path, onlyImportsFilenamesThatStartWithClip(),
                                                   onlyImportsClipsWithCorrectTypeCode());
    if (!verdict.error.isEmpty())
        handleImportError(verdict.error);
    return verdict.accepted;
}

void RQClipImporter::doActualImportUsingClipPaths(const QStringList& paths)
{
    QVariantList clipDicts;
    for (const QString& path : paths) {
        if (!m_detectStartStopTimecodes) {
            clipDicts.append(QVariantMap{{QStringLiteral("ClipPath"), path}});
            continue;
        }
        const RQMoviePtr movie = RQMovie::open(path);
        if (!movie) {
            handleImportError(platform::tr("The clip path %@ isn't a valid movie file.", {path}));
            continue;
        }
        if (m_progressListener && !m_progressListener->willDetectStartStopsInClipAtPath(path))
            break;
        if (isCancelled())
            break;
        clipDicts.append(clipInfosOfRecordings(RQDVMovieInfo(movie).detectTimecodeBreaksWithClipPath(path)));
    }
    doActualImportUsingClipDicts(clipDicts, true);
}

void RQClipImporter::handleImportError(const QString& message)
{
    if (m_progressListener)
        m_progressListener->handleImportError(message);
    else
        RQLogger::appendln(QStringLiteral("Import error: %1").arg(message));
}

bool RQClipImporter::doesVideoSourceHaveClipWithPath(const QString& path, bool hasInPoint, bool hasOutPoint,
                                                     const QDateTime& creationDate) const
{
    if (hasInPoint || hasOutPoint)
        return false;
    const auto clips = m_importingVideoSource->allClips();
    return std::any_of(clips.begin(), clips.end(), [&](const auto& clip) {
        return clip->pathToOriginalClip() == path &&
               platform::FileCreationDate::isSame(clip->originalClipCreationDate(), creationDate);
    });
}

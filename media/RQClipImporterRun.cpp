#include "catalog/display/RQComparison.h"

#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/support/RQLogger.h"
#include "media/RQClipImportFilter.h"
#include "media/RQClipImporter.h"
#include "media/RQClipPreviewCreator.h"
#include "media/RQCompressionSettingManager.h"
#include "media/RQDVMovieInfo.h"
#include "media/RQImportedClipValues.h"
#include "media/RQMediaEnvironment.h"
#include "media/RQMovieCreationException.h"
#include "platform/Assert.h"
#include "platform/FileCreationDate.h"
#include "platform/Localization.h"
#include "platform/MainThread.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <exception>

namespace {

QString describe(const QVariantMap& clipInfo)
{
    QStringList parts;
    for (auto it = clipInfo.begin(); it != clipInfo.end(); ++it)
        parts.append(QStringLiteral("%1 = %2").arg(it.key(), it.value().toString()));
    return QStringLiteral("{%1}").arg(parts.join(QStringLiteral("; ")));
}

} // namespace

struct RQClipImporter::Run {
    QDateTime importDate;
    qint16 nextImportOrdering = 0;
    bool dateFromCreationDate = false;
    std::unique_ptr<RQClipPreviewCreator> previewCreator;
    bool saveFailureReported = false;
};

void RQClipImporter::doActualImportUsingClipDicts(QVariantList clipDicts, bool sortClips)
{
    if (sortClips) {
        std::sort(clipDicts.begin(), clipDicts.end(), [](const QVariant& a, const QVariant& b) {
            return RQClipImportFilter::clipInfoLess(a.toMap(), b.toMap());
        });
    }
    if (m_progressListener)
        m_progressListener->setNumberOfClipsToImport(int(clipDicts.size()));
    RQLogger::appendln(QStringLiteral("importing %1 clips...").arg(clipDicts.size()));

    Run run;
    if (m_createsCompressedMoviesWhenImporting) {
        auto& manager = RQCompressionSettingManager::sharedManager();
        RQCompressionSettingPtr setting = manager.selectedCompressionSetting();
        if (!setting) {
            const auto all = manager.compressionSettings();
            if (!all.empty())
                setting = all.front();
        }
        if (setting) {
            run.previewCreator = std::make_unique<RQClipPreviewCreator>();
            run.previewCreator->setCompressionSetting(setting);
            run.previewCreator->setProgressCallback(
                [this](int percent) { return updatePercentDone(percent); });
        } else {
            RQMediaEnvironment::console(QStringLiteral("no compressor is set!"));
        }
    }
    run.dateFromCreationDate =
        platform::UserDefaults::standardUserDefaults().boolForKey(GetRecordedDateFromClipCreationDateKey);

    const auto tape = m_importingVideoSource;
    tape->disableSaveOnDidChange();
    try {
        run.importDate = QDateTime::currentDateTime();
        platform::onMainThread(
            [&] { run.nextImportOrdering = qint16(tape->highestClipImportOrdering() + 1); });
        for (const QVariant& item : std::as_const(clipDicts)) {
            if (!importClipInfo(run, item.toMap()))
                break;
        }
    } catch (const platform::AssertionFailure&) {
        throw;
    } catch (const std::exception& failure) {
        // Not one of the per-clip problems: the run ends here, keeping what it added.
        RQLogger::appendln(
            QStringLiteral("The import ended early: %1").arg(QString::fromUtf8(failure.what())));
        handleImportError(QString::fromUtf8(failure.what()));
    }
    finishRun(run);
}

namespace {

// The run's edits (adding the clips, their images and previews, the cleared
// dates, the tape's order) are the import's, not the user's: as edits made
// off the main thread, they register no undo, so the user's Undo never
// reverts part of an import.
class WithoutUndo {
public:
    explicit WithoutUndo(std::shared_ptr<platform::UndoManager> manager) : m_manager(std::move(manager))
    {
        if (m_manager)
            m_manager->disableUndoRegistration();
    }
    ~WithoutUndo()
    {
        if (m_manager)
            m_manager->enableUndoRegistration();
    }
    WithoutUndo(const WithoutUndo&) = delete;
    WithoutUndo& operator=(const WithoutUndo&) = delete;

private:
    std::shared_ptr<platform::UndoManager> m_manager;
};

} // namespace

bool RQClipImporter::importClipInfo(Run& run, const QVariantMap& clipInfo)
{
    const QString path = clipInfo.value(QStringLiteral("ClipPath")).toString();
    if (path.isEmpty()) {
        RQMediaEnvironment::console(
            QStringLiteral("*** clipPath is nil for entry: %1").arg(describe(clipInfo)));
        // An entry whose movie file is missing or lies outside the project's
        // Media folder: the user learns which clip was left out.
        handleImportError(platform::tr("The clip named '%@' has no movie file in the project's Media folder.",
                                       {clipInfo.value(QStringLiteral("ClipName")).toString()}));
        return true;
    }
    if (m_progressListener && !m_progressListener->willImportClipAtPath(path))
        return false;
    if (isCancelled())
        return false;
    RQMoviePtr movie = clipInfo.value(QStringLiteral("NSMovie")).value<RQMoviePtr>();
    if (!movie)
        movie = RQMovie::open(path);
    if (!movie || !movie->hasVideo()) {
        handleImportError(platform::tr("The clip path %@ isn't a valid movie file.", {path}));
        return true;
    }
    const QDateTime creationDate = platform::FileCreationDate::ofFile(path);
    const bool hasInPoint = clipInfo.contains(QStringLiteral("InPoint"));
    const bool hasOutPoint = clipInfo.contains(QStringLiteral("OutPoint"));

    bool duplicate = false;
    platform::onMainThread(
        [&] { duplicate = doesVideoSourceHaveClipWithPath(path, hasInPoint, hasOutPoint, creationDate); });
    if (duplicate) {
        handleImportError(platform::tr("The clip at %@ has already been imported.", {path}));
        saveTape(run);
        return true;
    }

    const RQImportedClipValues values =
        RQImportedClipValues::read(RQDVMovieInfo(movie), clipInfo, creationDate, run.dateFromCreationDate);
    movie.reset();

    std::shared_ptr<RQVideoClip> clip;
    bool added = false;
    platform::onMainThread([&] {
        const WithoutUndo quiet(m_importingVideoSource->undoManager());
        clip = RQVideoClip::create();
        QString name = clipInfo.value(QStringLiteral("ClipName")).toString();
        if (name.isEmpty() && m_useClipFilenamesForClipNames)
            name = QFileInfo(path).fileName();
        if (!name.isEmpty())
            clip->setName(name);
        clip->setDateImported(run.importDate);
        clip->setPathToOriginalClip(path);
        clip->setOriginalClipCreationDate(creationDate);
        clip->setDateCameFromDVFootage(false);
        clip->setImportOrdering(run.nextImportOrdering++);
        RQLogger::appendln(QStringLiteral("The creation date for clip %1 is %2")
                               .arg(path, RQLogger::dateDescription(creationDate)));
        clip->setClipType(values.clipType);
        if (values.dateRecorded.isValid()) {
            clip->setDateRecorded(values.dateRecorded);
            clip->setDateCameFromDVFootage(true);
        }
        if (values.timecodeIn && values.timecodeIn->hasTimecode())
            clip->setTimecodeIn(values.timecodeIn);
        if (values.anamorphic)
            clip->setAnamorphic(*values.anamorphic);
        if (values.timecodeOut && values.timecodeOut->hasTimecode())
            clip->setTimecodeOut(values.timecodeOut);
        if (values.hasPoints) {
            clip->setOffsetInFrames(values.offsetInFrames);
            clip->setHasBeenSplit(true);
        }
        clip->setDurationInFrames(values.durationInFrames);
        clip->setDurationInSeconds(values.durationInSeconds);
        clip->setSizeInBytes(values.sizeInBytes);
        m_importingVideoSource->addToClips(clip);
        // A tape that is not editable refuses the clip.
        added = clip->videoSource().get() == static_cast<RQClipOwner*>(m_importingVideoSource.get());
        if (added && !values.thumbnail.isNull())
            clip->setClipImage(values.thumbnail);
    });
    if (!added)
        return true;
    m_importedClips.push_back(clip);
    if (run.previewCreator)
        makePreview(run, clip);
    saveTape(run);
    return true;
}

void RQClipImporter::makePreview(Run& run, const std::shared_ptr<RQVideoClip>& clip)
{
    RQClipPreviewCreator::Request request;
    platform::onMainThread([&] {
        request = RQClipPreviewCreator::requestForVideoClip(*clip, m_importingVideoSource->videoSourcePath());
    });
    {
        std::lock_guard lock(m_cancelMutex);
        if (m_cancelled)
            return;
        m_currentPreviewCreator = run.previewCreator.get();
    }
    RQClipPreviewCreator::Result result;
    try {
        result = run.previewCreator->createCompressedMovie(request);
    } catch (const RQMovieCreationException& failure) {
        // One clip without a preview; the run goes on with the next clip.
        handleImportError(failure.reason());
    }
    {
        std::lock_guard lock(m_cancelMutex);
        m_currentPreviewCreator = nullptr;
    }
    if (!result.completed)
        return;
    platform::onMainThread([&] {
        const WithoutUndo quiet(m_importingVideoSource->undoManager());
        clip->setCompressedMovieExtension(result.extension);
        if (auto tape = std::dynamic_pointer_cast<RQVideoTape>(m_importingVideoSource))
            tape->noteSizeOnDiskChanged();
    });
}

void RQClipImporter::saveTape(Run& run)
{
    bool saved = true;
    platform::onMainThread([&] {
        saved = m_importingVideoSource->save() || m_importingVideoSource->videoSourcePath().isEmpty();
    });
    if (!saved && !run.saveFailureReported) {
        run.saveFailureReported = true;
        handleImportError(
            platform::tr("The tape '%@' could not be saved.", {m_importingVideoSource->name()}));
    }
}

void RQClipImporter::finishRun(Run& run)
{
    const auto tape = m_importingVideoSource;
    try {
        platform::onMainThread([&] {
            const WithoutUndo quiet(tape->undoManager());
            // The clearing comes before the last save, so that it is kept.
            if (m_importedClips.size() >= 2) {
                clearDateRecordedDatesIfAllTheSame(m_importedClips);
                clearTimecodesIfAllTheSame(m_importedClips);
            }
            tape->sortClipsByClipDate();
        });
        saveTape(run);
    } catch (const platform::AssertionFailure&) {
        throw;
    } catch (const std::exception& failure) {
        RQLogger::appendln(
            QStringLiteral("The import could not be finished: %1").arg(QString::fromUtf8(failure.what())));
    }
    tape->enableSaveOnDidChangeAndSave(true);
}

void RQClipImporter::clearDateRecordedDatesIfAllTheSame(
    const std::vector<std::shared_ptr<RQVideoClip>>& clips)
{
    const auto date = [](const std::shared_ptr<RQVideoClip>& clip) {
        const QDateTime value = clip->dateRecorded();
        return value.isValid() ? QVariant(value) : QVariant();
    };
    if (!RQComparison::allValuesTheSameForObjects(clips, date))
        return;
    for (const auto& clip : clips) {
        clip->setDateRecorded(QDateTime());
        clip->setDateCameFromDVFootage(false);
    }
}

void RQClipImporter::clearTimecodesIfAllTheSame(const std::vector<std::shared_ptr<RQVideoClip>>& clips)
{
    if (RQComparison::allValuesTheSameForObjects(clips,
                                                 [](const auto& clip) { return clip->timecodeIn(); })) {
        for (const auto& clip : clips)
            clip->setTimecodeIn(std::nullopt);
    }
    if (RQComparison::allValuesTheSameForObjects(clips,
                                                 [](const auto& clip) { return clip->timecodeOut(); })) {
        for (const auto& clip : clips)
            clip->setTimecodeOut(std::nullopt);
    }
}

bool RQClipImporter::updatePercentDone(int percent)
{
    const bool goOn = !m_progressListener || m_progressListener->updateCompressingPercentDone(percent);
    return goOn && !isCancelled();
}

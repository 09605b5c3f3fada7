// The catalog: its location, the tape cache, tape deletion, persistent
// references and the quit-time deletion list. Reading and the group files are
// in RQMasterCatalogReading.cpp, the group lists in RQMasterCatalogGroups.cpp,
// removable volumes in RQMasterCatalogVolumes.cpp.
#include "catalog/storage/RQMasterCatalog.h"

#include "catalog/files/RQOwnedFolders.h"
#include "catalog/files/RQTapeClipFiles.h"
#include "catalog/files/ZRFileUtilities.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQClipType.h"
#include "catalog/model/RQNonTapeClipGroup.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoClipReference.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/model/UniqueIds.h"
#include "catalog/search/RQClipSearchMatching.h"
#include "catalog/search/RQSmartClipGroup.h"
#include "catalog/support/Prefs.h"
#include "catalog/support/RQLogger.h"
#include "platform/Assert.h"
#include "platform/MountMonitor.h"

#include "platform/UndoManager.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

// The hook lives in a function-local static, so it is built on first use and can be set before any
// catalog exists, whatever the order of static initialisation. One hook serves the whole process,
// not one catalog.
RQMasterCatalog::StartupCheck& RQMasterCatalog::startupCheckHook()
{
    static StartupCheck check;
    return check;
}

RQMasterCatalog::RQMasterCatalog() = default;

RQMasterCatalog::~RQMasterCatalog()
{
    // The stored handles are the means of undoing these connections, so that no slot behind them
    // runs once the catalog is gone.
    for (const auto& connection : m_mountConnections)
        QObject::disconnect(connection);
}

std::shared_ptr<RQMasterCatalog> RQMasterCatalog::create()
{
    return std::make_shared<RQMasterCatalog>();
}

// Needs a live shared_ptr owner, so it must not be called from the constructor or the destructor.
// The cast is there because shared_from_this() yields the base type.
std::shared_ptr<RQMasterCatalog> RQMasterCatalog::self()
{
    return std::static_pointer_cast<RQMasterCatalog>(shared_from_this());
}

void RQMasterCatalog::setStartupCheck(StartupCheck check)
{
    startupCheckHook() = std::move(check);
}

QString RQMasterCatalog::didChangeNotificationName() const
{
    return RQNotice::MasterCatalogDidChange;
}

// --- Location and set-up

QString RQMasterCatalog::catalogLocationPath() const
{
    if (isUsingSampleCatalog())
        return Prefs::sharedPrefs().sampleCatalogLocation();
    return Prefs::sharedPrefs().catalogLocation();
}

bool RQMasterCatalog::isUsingSampleCatalog() const
{
    // Asks the disk at each call, so the answer changes as soon as the sample folder appears or
    // goes away. An empty preference counts as no sample catalog.
    const QString sample = Prefs::sharedPrefs().sampleCatalogLocation();
    return !sample.isEmpty() && QFileInfo(sample).isDir();
}

QString RQMasterCatalog::catalogLocation() const
{
    // The cleaned path is kept after the first call; a later change of the preference or of the
    // sample folder has no effect here until m_catalogLocation is emptied again. An empty path is
    // not really cached, because it is worked out anew at the next call.
    if (m_catalogLocation.isEmpty())
        m_catalogLocation = QDir::cleanPath(catalogLocationPath());
    return m_catalogLocation;
}

bool RQMasterCatalog::isCatalogLocationAvailable() const
{
    return QFileInfo(catalogLocation()).isDir();
}

void RQMasterCatalog::checkForRemovableDriveNotMounted() const
{
    // Uses catalogLocationPath() and not the kept catalogLocation(), so the test concerns the
    // place the preferences name now.
    const QString path = QDir::cleanPath(catalogLocationPath());
    QStringList roots = ZRFileUtilities::removableMountRoots();
    roots.append(QStringLiteral("/Volumes/"));
    for (QString root : roots) {
        // With the closing slash a root "/media" matches "/media/Disk/Catalog" but not
        // "/mediafiles/Catalog".
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        if (!path.startsWith(root))
            continue;
        // Takes the first folder name below the root: "/Volumes/Disk/Catalog" gives "Disk", and
        // "/Volumes/Disk" must then exist. A missing catalog folder on a mounted volume does not
        // throw.
        const QString volume = path.mid(root.size()).section(QLatin1Char('/'), 0, 0);
        if (!volume.isEmpty() && !QFileInfo::exists(root + volume))
            throw RQCatalogOnRemovableDriveNotMountedException();
    }
}

// The folder comes first because the numbering is opened in it. The numbering is set up even when
// the check fails; the result only tells the caller whether the location can be used.
bool RQMasterCatalog::createAndSetupCatalog()
{
    const bool usable = _createCatalogLocationAndCheck();
    m_uniqueIds = std::make_unique<UniqueIds>(catalogLocation());
    _raiseClipNumbersAboveTapes();
    return usable;
}

void RQMasterCatalog::_raiseClipNumbersAboveTapes()
{
    if (!m_uniqueIds)
        return;
    // The counter never falls below a clip number a tape already uses: a
    // counter file restored from a backup, or one that was lost, must not
    // hand out a number twice.
    m_uniqueIds->setKnownClipNumbers([this]() -> qint64 {
        // Walks the cache at the time of the call, so tapes cached after set-up count too. Ids
        // that are not whole numbers are skipped: "7", "abc" and "12" give 12. Without a numeric
        // id the result is -1.
        qint64 highest = -1;
        for (const auto& tape : m_videoSourceCache) {
            for (const auto& clip : tape->allClips()) {
                bool ok = false;
                const qint64 number = clip->uniqueId().toLongLong(&ok);
                if (ok)
                    highest = std::max(highest, number);
            }
        }
        return highest;
    });
}

std::shared_ptr<platform::UndoManager> RQMasterCatalog::undoManager() const
{
    // Only warns: the result can still be null, so callers have to test it.
    if (!m_undoManager)
        qWarning().noquote() << "undo manager in RQMasterCatalog is nil.";
    return m_undoManager;
}

void RQMasterCatalog::setUndoManager(const std::shared_ptr<platform::UndoManager>& undoManager)
{
    // Kept for later as well: _setupVideoSource and the group set-up hand this member to whatever
    // is added afterwards. The loops below bring the tapes and groups already there into line, and
    // a null manager is passed on in the same way.
    m_undoManager = undoManager;
    for (const auto& tape : m_videoSourceCache)
        tape->setUndoManager(undoManager);
    for (const auto& group : videoSourceGroups())
        group->setUndoManager(undoManager);
    for (const auto& group : m_nonTapeClipGroups)
        group->setUndoManager(undoManager);
}

QString RQMasterCatalog::nextVideoClipUniqueId()
{
    // Empty until createAndSetupCatalog() has opened the numbering.
    return m_uniqueIds ? m_uniqueIds->nextVideoClipUniqueId() : QString();
}

// --- Tapes

RQMasterCatalog::VideoSourceList RQMasterCatalog::videoSources() const
{
    // Collected from the groups and not from the cache, so the order is that of the groups, and a
    // cached tape that no group holds is missing here.
    VideoSourceList tapes;
    tapes.reserve(50);
    for (const auto& group : videoSourceGroups()) {
        const auto groupTapes = group->videoSources();
        tapes.insert(tapes.end(), groupTapes.begin(), groupTapes.end());
    }
    return tapes;
}

std::vector<std::shared_ptr<RQVideoTape>> RQMasterCatalog::allVideoTapes() const
{
    std::vector<std::shared_ptr<RQVideoTape>> tapes;
    for (const auto& tape : videoSources()) {
        if (auto videoTape = std::dynamic_pointer_cast<RQVideoTape>(tape))
            tapes.push_back(std::move(videoTape));
    }
    return tapes;
}

std::shared_ptr<RQVideoSource> RQMasterCatalog::videoSourceForUniqueId(const QString& id) const
{
    // Without this test an empty id would match a tape that has no id yet.
    if (id.isEmpty())
        return nullptr;
    for (const auto& tape : m_videoSourceCache) {
        if (tape->globallyUniqueId() == id)
            return tape;
    }
    return nullptr;
}

void RQMasterCatalog::addToVideoSourceCache(const std::shared_ptr<RQVideoSource>& tape)
{
    // Compares pointers, not ids, so the same object is kept once while two objects with equal ids
    // could both be cached.
    if (tape &&
        std::find(m_videoSourceCache.begin(), m_videoSourceCache.end(), tape) == m_videoSourceCache.end())
        m_videoSourceCache.push_back(tape);
}

void RQMasterCatalog::removeFromVideoSourceCache(const std::shared_ptr<RQVideoSource>& tape)
{
    const auto it = std::find(m_videoSourceCache.begin(), m_videoSourceCache.end(), tape);
    if (it != m_videoSourceCache.end())
        m_videoSourceCache.erase(it);
}

void RQMasterCatalog::_setupVideoSource(const std::shared_ptr<RQVideoSource>& tape)
{
    tape->setMasterCatalog(self());
    tape->setUndoManager(m_undoManager);
}

void RQMasterCatalog::setupNewVideoSource(const std::shared_ptr<RQVideoSource>& tape, const QString& name)
{
    RQ_PARAMETER_ASSERT(tape);
    RQ_ASSERT(tape->videoSourcePath().isEmpty(),
              "The new video source shouldn't already have a video source path.");
    // The tape gets its catalog and undo manager before its folder is made, and is saved only once
    // it has that folder. This method itself puts the tape in neither the cache nor a group.
    _setupVideoSource(tape);
    tape->setupFolderUsingName(name);
    tape->save();
    didChange();
}

void RQMasterCatalog::removeVideoSource(const std::shared_ptr<RQVideoSource>& tape)
{
    // Tapes of removable volumes are read-only: nothing on the volume is deleted.
    if (!tape || tape->isOnRemovableMedia())
        return;
    // A deleted tape's folders are in the trash: the deletion is not
    // undoable (its clips cannot come back into any group either), and the
    // undo steps that still name the tape or its clips go with it, so none
    // acts on a tape that is gone. Every other undo step keeps working.
    if (m_undoManager) {
        // Stays off until the tape is out of the groups and the cache, so that none of the steps
        // between records an undo. Each disabling needs its enabling below.
        m_undoManager->disableUndoRegistration();
        m_undoManager->removeAllActionsWithTarget(tape);
        // Undo steps can name a clip as their target instead of the tape, so each clip is cleared
        // separately.
        for (const auto& clip : tape->allClips())
            m_undoManager->removeAllActionsWithTarget(clip);
    }
    // The catalog-wide groups are told while the tape is still cached, in its group and on disk.
    for (const auto& group : m_nonTapeClipGroups) {
        if (const auto nonTape = std::dynamic_pointer_cast<RQNonTapeClipGroup>(group))
            nonTape->videoSourceWillBeDeleted(tape);
        else if (const auto smart = std::dynamic_pointer_cast<RQSmartClipGroup>(group))
            smart->videoSourceWillBeDeleted(tape);
    }
    // The results of both file steps are only logged; the tape leaves the catalog whether or not
    // its folders reached the trash.
    _deleteCapturedClipsForVideoSource(tape);
    _deleteVideoSourceFromFilesystem(tape);
    _deleteVideoSourceFromGroups(tape);
    removeFromVideoSourceCache(tape);
    tape->prepareForDeletion();
    if (m_undoManager)
        m_undoManager->enableUndoRegistration();
    // The links are cut last: prepareForDeletion() above still runs with the tape's catalog and
    // undo manager in place.
    tape->setUndoManager(nullptr);
    tape->setMasterCatalog(nullptr);
    didChange();
}

namespace {
// A folder may go to the trash with its tape only when it is a real folder
// directly inside `parent` (no link leading elsewhere).
bool isOwnSubfolder(const QString& folder, const QString& parent)
{
    // isDir() follows links, so the link test is needed besides it.
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink())
        return false;
    // Canonical paths resolve links and ".." on both sides. With the parent "/cat", "/cat/Tape 1"
    // passes and "/cat/a/b" fails. A missing parent gives an empty path and is refused. The last
    // condition matters for the root folder, whose path() is itself.
    const QString canonicalParent = QFileInfo(parent).canonicalFilePath();
    return !canonicalParent.isEmpty() && QFileInfo(info.canonicalFilePath()).path() == canonicalParent &&
           info.canonicalFilePath() != canonicalParent;
}

// The tape's capture folder holds only the DV files the capture wrote
// ("Clip 01.dv", "Clip 12~.dv" while being written); anything else means the
// folder is not the capture's own and must not be trashed.
bool holdsOnlyCapturedFiles(const QString& folder)
{
    // Matched against the whole name in any letter case: "clip 3.DV" passes, "Clip 3 copy.dv" does
    // not.
    static const QRegularExpression captured(QStringLiteral("^Clip \\d+~?\\.dv$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Hidden and system entries are listed as well, so that one unseen foreign file is enough to
    // keep the folder.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // Subfolders and links fail just like foreign names. An empty folder passes.
    for (const QFileInfo& entry : entries) {
        if (!entry.isFile() || entry.isSymLink() || !captured.match(entry.fileName()).hasMatch())
            return false;
    }
    return true;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}
} // namespace

void RQMasterCatalog::_deleteCapturedClipsForVideoSource(const std::shared_ptr<RQVideoSource>& tape)
{
    const QString capture = Prefs::sharedPrefs().captureFolderPath();
    const QString name = tape->videoSourceFilename();
    // The name becomes a path component: "." would mean the capture folder itself, ".." its
    // parent, and a slash some deeper place.
    if (capture.isEmpty() || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')))
        return;
    const QString folder = QDir(capture).filePath(name);
    const QFileInfo info(folder);
    // exists() is false for a link whose target is gone; with the second test such a link still
    // reaches the refusal below and is logged.
    if (!info.exists() && !info.isSymLink())
        return;
    // The order matters: the contents are listed only after the folder has proved to be a direct
    // child of the capture folder.
    if (!isOwnSubfolder(folder, capture) || !holdsOnlyCapturedFiles(folder)) {
        RQLogger::appendln(
            QStringLiteral("Not deleting '%1': it is not the tape's own folder of captured clips.")
                .arg(folder));
        return;
    }
    const bool ok = QFile::moveToTrash(folder);
    RQLogger::appendln(QStringLiteral("Deleting captured clips for video tape succeeded? %1 (tag: %2)")
                           .arg(yesNo(ok))
                           .arg(ok ? 0 : -1));
}

void RQMasterCatalog::_deleteVideoSourceFromFilesystem(const std::shared_ptr<RQVideoSource>& tape)
{
    const QString folder = tape->videoSourcePath();
    if (folder.isEmpty() || !QFileInfo::exists(folder))
        return;
    // A tape folder elsewhere, or nested deeper in the catalog, is logged and left alone.
    if (!isOwnSubfolder(folder, catalogLocation())) {
        RQLogger::appendln(
            QStringLiteral("Not deleting '%1': it is not a folder of the catalog.").arg(folder));
        return;
    }
    const bool ok = QFile::moveToTrash(folder);
    RQLogger::appendln(QStringLiteral("Deleting the video source path succeeded? %1 (tag: %2)")
                           .arg(yesNo(ok))
                           .arg(ok ? 0 : -1));
}

RQMasterCatalog::VideoSourceList
RQMasterCatalog::searchTapes(const VideoSourceList& tapes,
                             const std::shared_ptr<RQClipSearchMatching>& criteria)
{
    VideoSourceList found;
    for (const auto& tape : tapes) {
        // The search leaves its outcome in the tape, from where numberOfFilteredClips() reads it.
        // Tapes left out of the result have been searched as well.
        tape->searchClipsUsingSearchCriteria(criteria);
        if (tape->numberOfFilteredClips() > 0)
            found.push_back(tape);
    }
    return found;
}

RQMasterCatalog::VideoSourceList RQMasterCatalog::tapesWithClipsWithoutClipTypes() const
{
    VideoSourceList tapes;
    for (const auto& tape : m_videoSourceCache) {
        const auto clips = tape->allClips();
        // The first clip alone decides for the whole tape; later clips are not looked at. The
        // empty test must come first, since front() needs an element.
        if (!clips.empty() && clips.front()->clipType() == RQClipType::NotSet)
            tapes.push_back(tape);
    }
    return tapes;
}

void RQMasterCatalog::sortVideoSourcesInAllGroupsAccordingToDate()
{
    for (const auto& group : videoSourceGroups())
        group->sortVideoSourcesAccordingToDate();
}

void RQMasterCatalog::sortVideoSourcesInAllGroupsAscendingByName()
{
    for (const auto& group : videoSourceGroups())
        group->sortVideoSourcesAscendingByName();
}

// --- Persistent references

RQVideoClipPtr RQMasterCatalog::videoClipForClipReference(const RQVideoClipReference& reference) const
{
    RQVideoClipPtr found;
    for (const auto& tape : m_videoSourceCache) {
        // The tape id is compared first, so only the clips of a matching tape are walked. If the
        // tape or the clip is gone, the result is null.
        if (tape->globallyUniqueId() != reference.tapeUniqueId())
            continue;
        for (const auto& clip : tape->allClips()) {
            if (clip->globallyUniqueId() == reference.clipUniqueId()) {
                found = clip;
                break;
            }
        }
    }
    return found;
}

RQVideoClipContainerPtr RQMasterCatalog::clipGroupForPersistentStringDescription(const QString& text) const
{
    // The text is the tape id followed by child indexes, one per level: "tape:T1,0,2" means the
    // third container inside the first container of tape T1. A tape without an index gives null.
    const QStringList parts = text.split(QLatin1Char(','));
    const QString prefix = QStringLiteral("tape:");
    if (parts.size() < 2 || !parts.first().startsWith(prefix))
        return nullptr;
    RQVideoClipContainerPtr current = videoSourceForUniqueId(parts.first().mid(prefix.size()));
    if (!current)
        return nullptr;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        bool ok = false;
        const int index = parts[i].toInt(&ok);
        // A local copy of the list, so that moving current on cannot take away the list being
        // read.
        const auto children = current->clipContainers();
        // An index that is no number or out of range is skipped and the walk goes on from the same
        // container. With three children at that level, "tape:T1,0,9" ends at container 0.
        if (ok && index >= 0 && index < int(children.size()))
            current = children[size_t(index)];
    }
    // The walk may end on the tape or another container; only a clip group is returned.
    return std::dynamic_pointer_cast<RQClipGroup>(current) ? current : nullptr;
}

// --- Quit-time deletion list

void RQMasterCatalog::addToFilesToRemoveWhenQuitting(const QString& path)
{
    // Paths are compared as written here; they are cleaned only in removeFlaggedFiles().
    if (!path.isEmpty() && !m_filesToRemoveWhenQuitting.contains(path))
        m_filesToRemoveWhenQuitting.append(path);
}

void RQMasterCatalog::removeFromFilesToRemoveWhenQuitting(const QString& path)
{
    m_filesToRemoveWhenQuitting.removeAll(path);
}

void RQMasterCatalog::removeFlaggedFiles()
{
    if (m_filesToRemoveWhenQuitting.isEmpty())
        return;
    // A file marked when one clip left may since have come back into use
    // (the clip re-added another way, a second clip sharing the DV file).
    QSet<QString> used;
    // May be null; then only the original clip files count as used, and not the images and
    // compressed movies.
    const auto files = RQTapeClipFiles::current();
    for (const auto& tape : videoSources()) {
        for (const auto& clip : tape->allClips()) {
            // Both sides of the later comparison are cleaned, so "/a//b.dv" in one place matches
            // "/a/b.dv" in the other.
            used.insert(QDir::cleanPath(clip->pathToOriginalClip()));
            if (files) {
                used.insert(QDir::cleanPath(files->clipImagePath(*clip)));
                used.insert(QDir::cleanPath(files->compressedMoviePath(*clip)));
            }
        }
    }
    // Only files inside the catalog's own folders: a path in the list may
    // have come from a tape archive.
    QStringList folders{catalogLocation()};
    for (const auto& tape : videoSources())
        folders.append(tape->videoSourcePath());
    for (const QString& path : m_filesToRemoveWhenQuitting) {
        if (used.contains(QDir::cleanPath(path))) {
            qWarning().noquote() << QStringLiteral("Not deleting file still in use: %1").arg(path);
            continue;
        }
        // The used test alone is not enough: the path must also be allowed for the catalog folder
        // or one of the tape folders.
        if (!RQOwnedFolders::allows(QStringLiteral("delete"), path, folders))
            continue;
        // Removes the file for good, not to the trash. A failure is logged and the remaining paths
        // are still tried.
        if (!QFile::remove(path))
            RQLogger::appendln(QStringLiteral("Error while deleting file: %1").arg(path));
    }
}

// Reading the catalog folder: the tape folders, with the repair of copied
// tape folders, and the two group files.
#include "catalog/storage/RQMasterCatalog.h"

#include "platform/Assert.h"

#include "catalog/files/ZRFileManagerExtensions.h"
#include "catalog/legacy/RQGroupLegacyReading.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQNonTapeClipGroup.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/search/RQSmartClipGroup.h"
#include "catalog/support/RQLogger.h"
#include "catalog/support/RQStorageProblem.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// Loads a catalog folder into memory and writes its two group files back. Tape folders are decoded
// first, on several threads, then set up one after another on the calling thread; the non-tape
// groups follow, then the tape groups, and tapes found in no group are put into the ungrouped one.
// Each group file has a readable flag and a dirty flag: the dirty flag asks for a save, and the
// readable flag forbids one while the file holds entries that memory does not. Archive classes
// must be registered before anything is decoded, and the observers that save changed groups are
// set up after the reading.
QString yesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// A free name beside `path` for keeping an older file aside.
QString asidePath(const QString& path)
{
    // Tries ".older", then ".older 1" up to ".older 99". With "x.data" and "x.data.older" present,
    // the answer is "x.data.older 1".
    for (int i = 0; i < 100; ++i) {
        const QString candidate =
            path + (i == 0 ? QStringLiteral(".older") : QStringLiteral(".older %1").arg(i));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    // All hundred names are taken. The callers check for this empty result and then treat the
    // older file as one that cannot be kept aside.
    return {};
}

// A save cut short (the application killed while writing) leaves its
// temporary file, "cataloged_tape.data.XXXXXX", beside the archive.
void removeStaleSaveFiles(const QString& tapeFolder)
{
    // Exactly six letters or digits may follow the archive name. The copies made by asidePath do
    // not fit: ".older" has five letters, and ".older 1" contains a space.
    static const QRegularExpression temporary(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$")
            .arg(QRegularExpression::escape(RQVideoSource::archiveFilenameVersion2())));
    const QDir folder(tapeFolder);
    // The wildcard is only a first selection and also lists the ".older" copies; the expression
    // below decides what is removed.
    const QStringList names = folder.entryList(
        {RQVideoSource::archiveFilenameVersion2() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        // A file that cannot be removed is only logged, and the tape still loads.
        if (temporary.match(name).hasMatch() && !QFile::remove(folder.filePath(name)))
            RQLogger::appendln(
                QStringLiteral("Could not remove the unfinished save '%1'").arg(folder.filePath(name)));
    }
}

// An older archive read only in part is copied aside before the tape is
// saved in the keyed form, so what could not be read is not lost; without
// that copy the tape is left out (and its folder as it is).
bool keepPartlyReadArchive(const QString& tapeFolder, const QString& why)
{
    const QDir folder(tapeFolder);
    // The version 2 name is preferred; the older name is used only when no such file exists.
    QString archive = folder.filePath(RQVideoSource::archiveFilenameVersion2());
    if (!QFileInfo::exists(archive))
        archive = folder.filePath(RQVideoSource::archiveFilename());
    const QString aside = asidePath(archive);
    // QFile::copy does not overwrite, so a file that appears under the chosen name in the meantime
    // makes the copy fail instead of being replaced.
    if (aside.isEmpty() || !QFile::copy(archive, aside)) {
        RQLogger::appendln(
            QStringLiteral(
                "Could not keep the older tape archive '%1' aside; the tape in '%2' is left as it is.")
                .arg(archive, tapeFolder));
        // The caller then skips the tape before it is added to the list or saved, so the archive
        // on disk stays untouched.
        return false;
    }
    RQStorageProblem::report(QStringLiteral("%1 The whole archive is kept as '%2'.").arg(why, aside));
    return true;
}

} // namespace

// Makes the classes of tapes and groups known to the keyed unarchiver, which creates objects by
// their registered class names. It must run before the first archive is read, so
// readFromFilesystem calls it first.
void RQMasterCatalog::registerArchiveClasses()
{
    RQVideoTape::registerArchiveClass();
    RQClipGroup::registerArchiveClass();
    RQVideoSourceGroup::registerArchiveClass();
    RQSmartClipGroup::registerArchiveClass();
}

// Returns true only when the catalog folder exists at the end, either found or newly made. A plain
// file at that path is left alone and counts as failure.
bool RQMasterCatalog::_createCatalogLocationAndCheck()
{
    const QString path = catalogLocation();
    const QFileInfo info(path);
    if (info.exists()) {
        if (info.isDir())
            return true;
        RQLogger::appendln(QStringLiteral("CatalogLocation exists but is not a folder."));
        return false;
    }
    // An empty path also gets here, because no file exists under it; it must not be passed on to
    // the folder creation.
    if (path.isEmpty() || !ZRFileManagerExtensions::mkdirsAtPath(path)) {
        RQLogger::appendln(QStringLiteral("CatalogLocation didn't exist but also could not be created.."));
        return false;
    }
    // A new catalog needs no back-up warning.
    platform::UserDefaults::standardUserDefaults().setBool(
        true, QStringLiteral("ViewedBackupPreV22CatalogWarning"));
    return true;
}

// Fills the catalog in a fixed order: tapes, non-tape groups, tape groups, then the tapes that no
// group lists. When the folder cannot be used, it returns before undo registration is switched
// off, so the disable and enable calls stay paired.
void RQMasterCatalog::readFromFilesystem()
{
    registerArchiveClasses();
    if (!_createCatalogLocationAndCheck()) {
        RQLogger::appendln(QStringLiteral("problem creating catalog location"));
        return;
    }
    // Reading is not an edit: nothing of it is undoable.
    if (m_undoManager)
        m_undoManager->disableUndoRegistration();

    // By name, so that which copy of a duplicated tape keeps its id does not
    // depend on the order the file system lists the folders in.
    const QDir folder(catalogLocation());
    // Hidden folders are included, so a tape folder whose name starts with a dot is read too.
    // Sorting is left to std::sort, which compares the names by character code and not by the
    // user's locale.
    QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort);
    std::sort(names.begin(), names.end());
    QStringList entries;
    for (const QString& name : names)
        entries.append(folder.filePath(name));
    // The list must be complete before the group files are handled, since the steps below compare
    // the groups with it to find tapes that have no place yet.
    m_videoSourceCache = _createVideoSourcesFromCatalogFiles(entries);
    _raiseClipNumbersAboveTapes();

    _readNonTapeGroups();
    // Tells a missing group file from one that exists but could not be read. Both leave the group
    // list empty, but only the missing file may be replaced by a newly written one.
    const bool hadGroupFile = QFileInfo::exists(folder.filePath(videoTapeGroupsFilename()));
    _readVideoSourceGroups();
    if (!hadGroupFile) {
        auto ungrouped = RQVideoSourceGroup::createDefaultUngroupedGroup();
        ungrouped->setMasterCatalog(self());
        ungrouped->setUndoManager(m_undoManager);
        m_videoSourceGroups.push_back(ungrouped);
        // Sorts a copy, so the cache keeps its folder order. The sort is stable: tapes with equal
        // sort orders stay in the order of their folder names.
        VideoSourceList sorted = m_videoSourceCache;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a->sortOrder() < b->sortOrder(); });
        for (const auto& tape : sorted)
            ungrouped->addToVideoSources(tape);
        // This write goes through because reading a missing file leaves the readable flag set.
        _saveVideoSourceGroups();
    } else {
        // Tapes without a group are gathered before the ungrouped group is fetched and filled.
        // With tapes A, B and C and groups that list A and C, only B is added. If the group file
        // was unreadable, all tapes land here for display, and the cleared readable flag keeps
        // that arrangement from being written.
        VideoSourceList unlisted;
        for (const auto& tape : m_videoSourceCache) {
            if (!videoSourceGroupContainingVideoSource(tape))
                unlisted.push_back(tape);
        }
        const auto ungrouped = ungroupedVideoSourceGroup(); // made when missing
        for (const auto& tape : unlisted)
            ungrouped->addToVideoSources(tape);
    }
    // Notices posted before this point do not reach the observers made here. A group marked as
    // changed during the reading keeps its dirty flag, so a later notice or savePendingChanges
    // writes it.
    _observeGroupFiles();

    if (m_undoManager)
        m_undoManager->enableUndoRegistration();
    // The hook is optional. It runs last, when the catalog is filled and undo registration is on
    // again.
    if (const auto& check = startupCheckHook())
        check(self());
}

// Reads one tape on the calling thread, as the code for removable volumes does. Unlike
// readTapeFolders it catches nothing, so an exception from the decoding reaches the caller.
std::shared_ptr<RQVideoTape> RQMasterCatalog::_readTapeArchive(const QString& folder, bool* legacy,
                                                               QString* error)
{
    return RQVideoTape::readFromFolder(folder, legacy, error);
}

namespace {

// The outcome for one folder. Without an archive the folder is no tape folder and is passed over
// silently; with an archive but no tape the reading failed; a legacy tape that comes with an error
// text was read only in part.
struct TapeRead {
    bool hasArchive = false;
    std::shared_ptr<RQVideoTape> tape;
    bool legacy = false;
    // Without a tape this is the reason for the failure; beside a legacy tape it says what could
    // not be read.
    QString error;
};

// Decodes the tape archives of the folders on a few threads: each decoding
// builds a fresh object graph that nothing else refers to, and the graphs
// reach the calling thread only after every worker has ended, so no model
// object is ever used by two threads at once.
std::vector<TapeRead> readTapeFolders(const QStringList& folders)
{
    // Every folder gets its slot before a thread starts. Each worker writes only to the slots it
    // has drawn, so no lock is needed and the vector never moves its elements. The slot index
    // equals the folder index, which the caller relies on.
    std::vector<TapeRead> reads(size_t(folders.size()));
    // Hands out each index once. Threads draw the next folder when they are done with one, so a
    // slow archive does not hold up the folders after it.
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i = next++; i < reads.size(); i = next++) {
            const QDir dir(folders[qsizetype(i)]);
            TapeRead& read = reads[i];
            // Either file name makes the folder a tape folder.
            read.hasArchive = QFileInfo::exists(dir.filePath(RQVideoSource::archiveFilenameVersion2())) ||
                              QFileInfo::exists(dir.filePath(RQVideoSource::archiveFilename()));
            if (!read.hasArchive)
                continue;
            // An exception that left a worker's function would end the whole program, so a
            // decoding error is turned into the error text of its folder and the other folders are
            // still read.
            try {
                read.tape = RQVideoTape::readFromFolder(dir.path(), &read.legacy, &read.error);
            } catch (const platform::AssertionFailure&) {
                // A failed assertion is passed on and not recorded as an unreadable tape. Handlers
                // are tried in order, so this one has to stand before the general one.
                throw;
            } catch (const std::exception& e) {
                // A null tape is what marks the failure for the caller.
                read.tape.reset();
                read.error = QString::fromUtf8(e.what());
            }
        }
    };
    // At most eight threads, and roughly one for every four folders. hardware_concurrency may
    // return 0 when the number is unknown, which the clamp raises to 1. Three folders give 3 / 4 +
    // 1 = 1 thread, ten give 3 on a machine with at least that many cores, and a hundred give 8 on
    // a machine with sixteen.
    const size_t threads =
        std::min<size_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u), reads.size() / 4 + 1);
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread does a share of the work itself; with one thread
    // the pool stays empty.
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    // The workers refer to local variables of this function, so all of them must have ended before
    // it returns.
    for (auto& thread : pool)
        thread.join();
    return reads;
}

} // namespace

// Works in three passes over the decoded archives: it sets up each tape and counts the ids, gives
// copied tapes an id and name of their own, then looks for ids that are still shared. The result
// keeps the order of the entries.
RQMasterCatalog::VideoSourceList
RQMasterCatalog::_createVideoSourcesFromCatalogFiles(const QStringList& entries)
{
    VideoSourceList tapes;
    VideoSourceList misnamed;
    QStringList duplicates;
    // How many loaded tapes carry each id; kept up to date while copies receive new ids.
    QHash<QString, int> idCounts;
    // Keyed by plain pointers, which stay valid because the tapes list holds the objects for the
    // whole method.
    QHash<RQVideoSource*, QString> folderNames;
    const std::vector<TapeRead> reads = readTapeFolders(entries);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString& entry = entries[i];
        const TapeRead& read = reads[size_t(i)];
        if (!read.hasArchive)
            continue;
        const auto& tape = read.tape;
        const bool legacy = read.legacy;
        if (!tape) {
            // The folder stays as it is; its tape keeps its places in the groups.
            RQLogger::appendln(
                QStringLiteral("Could not read the tape in '%1', left as it is: %2").arg(entry, read.error));
            continue;
        }
        // The copy is attempted only for an older archive read in part. It has to come before the
        // save below, which would otherwise replace the only full record.
        if (legacy && !read.error.isEmpty() && !keepPartlyReadArchive(entry, read.error))
            continue;
        tapes.push_back(tape);
        // Reached only for a tape that was read; in a folder whose archive failed, nothing is
        // removed.
        removeStaleSaveFiles(entry);
        _setupVideoSource(tape);
        tape->setVideoSourcePath(entry);
        // Converts an older archive to the keyed form at once.
        if (legacy)
            tape->save();
        const QString folderName = QFileInfo(entry).fileName();
        folderNames.insert(tape.get(), folderName);
        // A differing name alone is no proof of a copy, since the folder may just have been
        // renamed. The second pass therefore also asks whether the id is shared.
        const bool isMisnamed = folderName != tape->name();
        if (isMisnamed)
            misnamed.push_back(tape);
        const QString id = tape->globallyUniqueId();
        // These names serve only the warning text. If the copy "1 Trip" sorts before the original
        // "Trip", the original is noted here although the repair below settles the matter, so
        // whether to warn is decided by a fresh look at the counts.
        if (idCounts.value(id) > 0 && !isMisnamed)
            duplicates.append(tape->name());
        idCounts[id] += 1;
    }
    // A tape folder copied in the file manager keeps the copied tape's id and
    // name but not its folder name: it becomes a tape of its own.
    for (const auto& tape : misnamed) {
        const QString id = tape->globallyUniqueId();
        // The count falls with each repaired copy, so one holder keeps the id. With two misnamed
        // tapes sharing an id, the first gets a new one, the count drops from 2 to 1, and the
        // second is left as it is.
        if (idCounts.value(id) < 2)
            continue;
        idCounts[id] -= 1;
        tape->newGloballyUniqueId();
        idCounts[tape->globallyUniqueId()] += 1;
        // The new id is stored before the name is changed to that of the folder.
        tape->save();
        tape->setName(folderNames.value(tape.get()));
    }
    bool duplicatesRemain = false;
    // Shared ids can remain when each tape's name matches its folder. Such tapes are reported and
    // not altered.
    for (auto it = idCounts.cbegin(); it != idCounts.cend(); ++it)
        duplicatesRemain = duplicatesRemain || it.value() > 1;
    if (duplicatesRemain)
        qWarning().noquote() << QStringLiteral("warning: found tape(s) with duplicate uniqueID: %1")
                                    .arg(duplicates.join(QStringLiteral(", ")));
    return tapes;
}

// --- Group files

void RQMasterCatalog::_readVideoSourceGroups()
{
    m_videoSourceGroups.clear();
    // Starts as true, so a missing file does not block the first save.
    m_videoSourceGroupsReadable = true;
    m_videoSourceGroupsDirty = false;
    const QString path = QDir(catalogLocation()).filePath(videoTapeGroupsFilename());
    if (!QFileInfo::exists(path))
        return;
    std::vector<platform::ObjectPtr> objects;
    QString keyedError;
    QString legacyError;
    // The older format is tried only when the keyed reading fails. Only if both fail is the file
    // treated as unreadable, and the log then gives both reasons.
    if (!platform::KeyedUnarchiver::unarchiveObjectsWithFile(path, &objects, &keyedError) &&
        !RQGroupLegacyReading::readObjectArrayFile(path, &objects, &legacyError)) {
        // Makes _saveVideoSourceGroups refuse to write, which would replace the unread file with
        // an empty list.
        m_videoSourceGroupsReadable = false;
        RQLogger::appendln(
            QStringLiteral("Could not read the tape groups in '%1' (%2; %3); the file is kept as it is "
                           "and not written until the catalog is read again.")
                .arg(path, keyedError, legacyError));
        // Drops whatever a failed reading may have left in the list.
        objects.clear();
    }
    for (const auto& object : objects) {
        const auto group = std::dynamic_pointer_cast<RQVideoSourceGroup>(object);
        if (!group) {
            m_videoSourceGroupsReadable = false; // writing would lose that entry
            continue;
        }
        group->setMasterCatalog(self());
        group->setUndoManager(m_undoManager);
        m_videoSourceGroups.push_back(group);
    }
    // Resolve now, so that every tape knows its group before anything asks.
    for (const auto& group : m_videoSourceGroups)
        group->videoSources();
}

// Reads the groups that are not tape groups. Unlike the tape groups, this file may be rewritten or
// reported on here: an older file is converted, and entries of unknown kinds are left out after
// the whole file has been copied aside.
void RQMasterCatalog::_readNonTapeGroups()
{
    m_nonTapeClipGroups.clear();
    m_nonTapeGroupsReadable = true;
    m_nonTapeGroupsDirty = false;
    const QString path = QDir(catalogLocation()).filePath(nonTapeGroupsFilename());
    if (!QFileInfo::exists(path))
        return;
    std::vector<platform::ObjectPtr> objects;
    QString keyedError;
    QString legacyError;
    bool legacy = false;
    // Receives the kinds of entries the unarchiver passed over; they are named in the message to
    // the user.
    QStringList skipped;
    if (!platform::KeyedUnarchiver::unarchiveObjectsWithFile(path, &objects, &keyedError, &skipped)) {
        legacy = RQGroupLegacyReading::readObjectArrayFile(path, &objects, &legacyError);
        if (!legacy) {
            m_nonTapeGroupsReadable = false;
            RQLogger::appendln(
                QStringLiteral("Could not read the groups in '%1' (%2; %3); the file is kept as it is "
                               "and not written until the catalog is read again.")
                    .arg(path, keyedError, legacyError));
            objects.clear();
        }
    }
    for (const auto& object : objects) {
        auto group = std::dynamic_pointer_cast<RQVideoClipContainer>(object);
        if (!group) {
            // Logged for the first such item only, because the flag is cleared right after it.
            if (m_nonTapeGroupsReadable)
                RQLogger::appendln(
                    QStringLiteral("The groups file '%1' holds items this version cannot show; it is "
                                   "kept as it is and not written.")
                        .arg(path));
            m_nonTapeGroupsReadable = false;
            continue;
        }
        _setupNonTapeGroup(group);
        m_nonTapeClipGroups.push_back(std::move(group));
    }
    // When writing is already forbidden the file stays as it is, so no copy is needed.
    if (!skipped.isEmpty() && m_nonTapeGroupsReadable) {
        // What this version cannot read is left out; the whole file is kept
        // aside first, so saving the groups that were read loses nothing.
        skipped.removeDuplicates();
        const QString aside = asidePath(path);
        if (aside.isEmpty() || !QFile::copy(path, aside)) {
            // Without the copy, a save would lose the skipped entries for good, so saving is
            // blocked instead.
            m_nonTapeGroupsReadable = false;
            RQStorageProblem::report(
                QStringLiteral("The groups file '%1' holds items of a kind this version cannot read (%2). "
                               "It could not be kept aside, so it is not written until the catalog is "
                               "read again.")
                    .arg(path, skipped.join(QStringLiteral(", "))));
        } else {
            RQStorageProblem::report(
                QStringLiteral("The groups file '%1' holds items of a kind this version cannot read (%2). "
                               "They are left out; the whole file is kept as '%3'.")
                    .arg(path, skipped.join(QStringLiteral(", ")), aside));
        }
    }
    if (legacy && m_nonTapeGroupsReadable) {
        // The older file is kept aside before the keyed one replaces it.
        const QString aside = asidePath(path);
        if (aside.isEmpty() || !QFile::copy(path, aside)) {
            RQLogger::appendln(
                QStringLiteral("Could not keep the older groups file '%1'; it is not rewritten.").arg(path));
            m_nonTapeGroupsReadable = false;
        } else {
            // Runs after all groups are in the list, because it writes that list over the older
            // file.
            _saveNonTapeGroups();
        }
    }
}

// Writes what has not been saved along the way: group files still marked dirty, and tapes that do
// not save themselves on each change. Tapes on removable media are passed over, as nothing is
// written there.
void RQMasterCatalog::savePendingChanges()
{
    if (m_videoSourceGroupsDirty)
        _saveVideoSourceGroups();
    if (m_nonTapeGroupsDirty)
        _saveNonTapeGroups();
    for (const auto& tape : m_videoSourceCache) {
        if (!tape->isSaveOnDidChangeEnabled() && !tape->isOnRemovableMedia())
            tape->save();
    }
}

// Writes all tape groups as one archive and returns whether that succeeded. A file that was not
// read in full is left alone, which also counts as false.
bool RQMasterCatalog::_saveVideoSourceGroups()
{
    // Cleared before the attempt and whatever its outcome, so a blocked or failed write is not
    // repeated at every notice; the next change marks the groups again.
    m_videoSourceGroupsDirty = false;
    bool ok = false;
    if (m_videoSourceGroupsReadable && !catalogLocation().isEmpty()) {
        std::vector<platform::ObjectPtr> groups(m_videoSourceGroups.begin(), m_videoSourceGroups.end());
        QString error;
        const QString path = QDir(catalogLocation()).filePath(videoTapeGroupsFilename());
        ok = platform::KeyedArchiver::archiveRootObjectsToFile(groups, path, &error);
        if (!ok)
            RQStorageProblem::reportFailedSave(path, error);
    }
    RQLogger::appendln(QStringLiteral("Saved video source group successful? %1").arg(yesNo(ok)));
    return ok;
}

// The counterpart of _saveVideoSourceGroups for the other group file, with its own flags, so
// trouble with one file does not stop the other from being saved.
bool RQMasterCatalog::_saveNonTapeGroups()
{
    m_nonTapeGroupsDirty = false;
    bool ok = false;
    if (m_nonTapeGroupsReadable && !catalogLocation().isEmpty()) {
        std::vector<platform::ObjectPtr> groups;
        // The list holds the groups as clip containers, while the archiver takes platform objects;
        // hence the cast of each one.
        for (const auto& group : m_nonTapeClipGroups)
            groups.push_back(std::dynamic_pointer_cast<platform::Object>(group));
        QString error;
        const QString path = QDir(catalogLocation()).filePath(nonTapeGroupsFilename());
        ok = platform::KeyedArchiver::archiveRootObjectsToFile(groups, path, &error);
        if (!ok)
            RQStorageProblem::reportFailedSave(path, error);
    }
    RQLogger::appendln(QStringLiteral("Saved non tape group successful? %1").arg(yesNo(ok)));
    return ok;
}

void RQMasterCatalog::_observeGroupFiles()
{
    // The groups mark what changed; the notices at the end of the pass save it once.
    std::weak_ptr<RQMasterCatalog> weak = self();
    auto& center = platform::NotificationCenter::defaultCenter();
    // The weak pointer keeps the observer from holding the catalog alive; once the catalog is
    // gone, the notice does nothing.
    m_videoSourceGroupObserver = center.addObserver(RQNotice::VideoSourceGroupDidChange, [weak](const auto&) {
        if (const auto catalog = weak.lock(); catalog && catalog->m_videoSourceGroupsDirty)
            catalog->_saveVideoSourceGroups();
    });
    // Shared by two notices because clip groups and smart groups live in the same file. When both
    // arrive, the first save clears the flag and the second finds nothing to do.
    const auto saveNonTape = [weak](const platform::Notification&) {
        if (const auto catalog = weak.lock(); catalog && catalog->m_nonTapeGroupsDirty)
            catalog->_saveNonTapeGroups();
    };
    m_nonTapeGroupObserver = center.addObserver(RQNotice::NonTapeClipGroupDidChange, saveNonTape);
    m_smartGroupObserver = center.addObserver(RQNotice::SmartClipGroupDidChange, saveNonTape);
}

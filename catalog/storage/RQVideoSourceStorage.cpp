// The tape's folder, its archive file, saving on change, the quit-time
// deletion marks and the move of the DV originals.
#include "catalog/model/RQVideoSource.h"

#include "catalog/files/RQTapeClipFiles.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQTapeCatalog.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/support/Prefs.h"
#include "catalog/support/RQLogger.h"
#include "catalog/support/RQStorageProblem.h"
#include "platform/KeyedArchiver.h"
#include "platform/Localization.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <set>

namespace {
// Highest number tried after a taken name: for "Trip" the candidates are "Trip", then "Trip 1" up
// to "Trip 399", 400 in all.
constexpr int kMaxFolderNumber = 399;

bool isReadable(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isReadable();
}
} // namespace

// --- Folder

QStringList RQVideoSource::videoTapePathsAtMediaPath(const QString& folder)
{
    // A subfolder counts as a tape when it holds a readable archive under either of the two file
    // names. Hidden folders are included and the entries are not sorted, so callers cannot rely on
    // the order of the result.
    QStringList paths;
    const QDir dir(folder);
    for (const QString& entry :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort)) {
        const QString path = dir.filePath(entry);
        if (isReadable(path + QLatin1Char('/') + archiveFilename()) ||
            isReadable(path + QLatin1Char('/') + archiveFilenameVersion2()))
            paths.append(path);
    }
    return paths;
}

QString RQVideoSource::filesystemFriendlyName() const
{
    // A slash would split the name into two path components, so "Trip 5/6" becomes "Trip 5-6". Two
    // different tape names can therefore ask for the same folder name.
    return QString(m_name).replace(QLatin1Char('/'), QLatin1Char('-'));
}

// Gives the first folder name under the parent that is not in use, or an empty text when all
// candidates are taken, which callers must test for. The tape's own folder counts as free, so a
// tape is never pushed off a name by itself.
QString RQVideoSource::nextAvailableFilesystemNameAtPath(const QString& parent) const
{
    const QDir dir(parent);
    const QString own = m_folderPath.isEmpty() ? QString() : QDir::cleanPath(m_folderPath);
    auto isFree = [&](const QString& name) {
        const QString path = QDir::cleanPath(dir.filePath(name));
        return path == own || !QFileInfo::exists(path);
    };
    const QString base = filesystemFriendlyName();
    if (isFree(base))
        return base;
    for (int n = 1; n <= kMaxFolderNumber; ++n) {
        // Both parts are filled in by one call, so a tape name that itself contains "%2" is not
        // taken for a place to fill.
        const QString candidate = QStringLiteral("%1 %2").arg(base, QString::number(n));
        if (isFree(candidate))
            return candidate;
    }
    return {};
}

QString RQVideoSource::videoSourceFilename() const
{
    return m_folderPath.isEmpty() ? QString() : QFileInfo(m_folderPath).fileName();
}

QString RQVideoSource::metadataStoragePath() const
{
    return m_folderPath.isEmpty() ? QString() : QDir(m_folderPath).filePath(QStringLiteral("Metadata"));
}

QString RQVideoSource::catalogFolder() const
{
    // The catalog in use may be the sample catalog rather than the
    // preference's folder; its folder is the one the tape belongs in.
    if (const auto catalog = masterCatalog()) {
        const QString location = catalog->catalogLocation();
        if (!location.isEmpty())
            return location;
    }
    // Reached without a catalog and also with one that has no location yet.
    return Prefs::sharedPrefs().catalogLocation();
}

void RQVideoSource::setupFolderUsingName(const QString& name)
{
    const QString parent = catalogFolder();
    // The name has to be set before a folder name is looked for, because
    // nextAvailableFilesystemNameAtPath starts from m_name. An empty argument keeps the present
    // name.
    setName(name.isEmpty() ? m_name : name);
    const QString folderName = nextAvailableFilesystemNameAtPath(parent);
    if (folderName.isEmpty()) {
        RQLogger::appendln(
            QStringLiteral("Could not create the folder for the video source '%1'").arg(m_name));
        return;
    }
    const QString path = QDir(parent).filePath(folderName);
    // A name found free can exist on disk only when it is the tape's own folder, so there is
    // nothing left to create.
    if (QFileInfo::exists(path))
        return;
    // The path is taken over only once the folder exists. Its name already begins with the
    // friendly name, so setVideoSourcePath does not rename it again.
    if (QDir().mkpath(path))
        setVideoSourcePath(path);
    else
        RQLogger::appendln(
            QStringLiteral("Could not create the folder for the video source '%1'").arg(m_name));
}

void RQVideoSource::setVideoSourcePath(const QString& givenPath)
{
    // The paths are compared in cleaned form, so a trailing slash alone does not count as a new
    // folder.
    if (givenPath.isEmpty() || QDir::cleanPath(givenPath) == QDir::cleanPath(m_folderPath))
        return;
    QString path = givenPath;
    const QFileInfo info(givenPath);
    // Folders on removable volumes are never renamed: they are the user's media.
    if (!m_isOnRemovableMedia && info.isReadable() && !info.fileName().startsWith(filesystemFriendlyName())) {
        const QString parent = info.absolutePath();
        // Reached only when the folder's name does not begin with the tape's friendly name.
        // Testing the beginning lets a numbered folder such as "Trip 2" stay as it is for the tape
        // "Trip".
        const QString folderName = nextAvailableFilesystemNameAtPath(parent);
        const QString moved = QDir(parent).filePath(folderName);
        // When no name is free or the renaming fails, the tape goes on with the folder under the
        // name it was given.
        if (!folderName.isEmpty() && QDir().rename(givenPath, moved))
            path = moved;
    }
    m_folderPath = path;
    if (m_clips.empty())
        return;
    // Read before the loop, because the loop may be what gives the clips their names. The first
    // clip stands for all of them.
    const bool firstHadName = !m_clips.front()->filesystemName().isEmpty();
    if (const auto files = RQTapeClipFiles::current()) {
        for (const auto& clip : m_clips)
            files->videoSourcePathWasSet(clip);
    }
    if (!firstHadName)
        save(); // the clips' new file-system names must be stored
}

// Makes the folder follow a changed tape name. If no name is free or the renaming fails, the tape
// keeps its old folder and path, and the clips are not told anything.
void RQVideoSource::_setVideoSourcePathBecauseOfTapeRename()
{
    // Compared with the friendly name, so that "a-b" renamed to "a/b" stays in "a-b".
    const QFileInfo folder(m_folderPath);
    if (folder.fileName() == filesystemFriendlyName())
        return;
    const QString parent = folder.absolutePath();
    const QString folderName = nextAvailableFilesystemNameAtPath(parent);
    if (folderName.isEmpty())
        return;
    const QString path = QDir(parent).filePath(folderName);
    // The search may end at the folder the tape already has. With "Trip" taken by another tape and
    // this one in "Trip 1", the first free name is its own "Trip 1", and nothing has to move.
    if (QDir::cleanPath(path) == QDir::cleanPath(m_folderPath))
        return;
    if (!QDir().rename(m_folderPath, path))
        return;
    // The new path is set before the clips are told, so a clip that asks the tape for its folder
    // already gets the new one.
    m_folderPath = path;
    for (const auto& clip : m_clips)
        clip->videoSourcePathWasUpdated();
}

// --- Saving

bool RQVideoSource::save()
{
    // A removable volume's tapes are shown, never written.
    if (m_isOnRemovableMedia)
        return false;
    // Stays false for a tape without a folder, so a false result means "not written" and not
    // necessarily that writing failed.
    bool saved = false;
    // A tape without a folder yet (the outline's "New Tape" placeholder, a
    // tape being made) has nowhere to be saved: no save is tried or logged.
    if (!m_folderPath.isEmpty()) {
        QString error;
        const QString path = QDir(m_folderPath).filePath(archiveFilenameVersion2());
        // Only the version 2 file name is written, even for a tape that was found by the other
        // name. The call to shared_from_this needs the tape to be owned by a shared pointer.
        saved = platform::KeyedArchiver::archiveRootObjectToFile(shared_from_this(), path, &error);
        if (!saved)
            RQStorageProblem::reportFailedSave(path, error);
        RQLogger::appendln(QStringLiteral("Saved video source '%1' successful? %2")
                               .arg(m_name, saved ? QStringLiteral("Yes") : QStringLiteral("No")));
    }
    // The counts are announced whether or not the file was written, since a change of the clips
    // matters to their listeners in either case.
    noteNumberOfCompressedClipsChanged();
    noteNumberOfOriginalClipsChanged();
    return saved;
}

void RQVideoSource::didChangeWithUserInfo(const QVariantMap& userInfo)
{
    // The base class deals with the change first. During a batch only the saving below is held
    // back, not this.
    RQBaseModel::didChangeWithUserInfo(userInfo);
    if (isSaveOnDidChangeEnabled())
        save();
}

// Calls nest: saving on change resumes only when each of them has been matched by an enabling.
void RQVideoSource::disableSaveOnDidChange()
{
    ++m_saveDisabledCount;
}

// Ends one disabling, but through the event loop. Until the queued call runs the count stays up,
// so changes notified before then still do not save one by one.
void RQVideoSource::enableSaveOnDidChangeAndSave(bool saveNow)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        // Without an application object there is no event loop to queue the call on, so it runs at
        // once.
        _reallyEnableSaveOnDidChange(saveNow);
        return;
    }
    // The tape stays alive until the call has run.
    auto tape = self();
    QMetaObject::invokeMethod(
        app, [tape, saveNow] { tape->_reallyEnableSaveOnDidChange(saveNow); }, Qt::QueuedConnection);
}

void RQVideoSource::_reallyEnableSaveOnDidChange(bool saveNow)
{
    // Never below 0: an unmatched enabling does nothing.
    if (m_saveDisabledCount.load() == 0)
        return;
    // A request made by any of the nested batches is kept until the outermost ends. With a count
    // of 2, an inner end with true sets the request and leaves 1; the outer end with false reaches
    // 0 and still saves.
    m_saveRequestedByBatch = m_saveRequestedByBatch || saveNow;
    if (--m_saveDisabledCount == 0 && m_saveRequestedByBatch) {
        // Reset before saving, so that the request does not carry over into the next batch.
        m_saveRequestedByBatch = false;
        save();
    }
}

void RQVideoSource::ensureObservingChildren()
{
    // Finishing a tape a second time must not add a second pair of observers, which would save
    // twice for each notice.
    if (m_clipObserver.isActive())
        return;
    // Notices coalesce by name across all senders of a pass, so each tape
    // looks at every object that posted and saves once when any is its own.
    std::weak_ptr<RQVideoSource> weak = self();
    auto& center = platform::NotificationCenter::defaultCenter();
    m_clipObserver =
        center.addObserver(RQNotice::VideoClipDidChange, [weak](const platform::Notification& n) {
            // The observer holds the tape weakly. It does not keep a closed tape alive, and a
            // notice that arrives after the tape is gone is ignored.
            if (const auto tape = weak.lock())
                tape->containedObjectsChanged(n, true);
        });
    m_groupObserver =
        center.addObserver(RQNotice::ClipGroupDidChange, [weak](const platform::Notification& n) {
            if (const auto tape = weak.lock())
                tape->containedObjectsChanged(n, false);
        });
}

// Ownership is read from the child's own link and not searched for in the tape's lists. A group
// whose parent is another group is therefore not counted as a child of the tape.
bool RQVideoSource::holdsChild(const platform::ObjectPtr& object, bool clips) const
{
    if (clips) {
        const auto clip = std::dynamic_pointer_cast<RQVideoClip>(object);
        return clip && clip->videoSource().get() == static_cast<const RQClipOwner*>(this);
    }
    const auto group = std::dynamic_pointer_cast<RQVideoClipContainer>(object);
    return group && group->parentVideoClipContainer().get() == static_cast<const RQVideoClipContainer*>(this);
}

void RQVideoSource::containedObjectsChanged(const platform::Notification& notice, bool clips)
{
    bool mine = false;
    for (const auto& object : notice.postingObjects) {
        if (holdsChild(object, clips)) {
            mine = true;
            break;
        }
    }
    if (!mine)
        return;
    // This runs even while saving is held back; a batch delays only the save below. However many
    // of the tape's clips are in the notice, there is one save.
    if (clips)
        clipsDidChange(notice);
    if (isSaveOnDidChangeEnabled())
        save();
}

// --- Quit-time deletion marks

void RQVideoSource::_markImageAndMovieFilesForDeletion(const RQVideoClip& clip)
{
    const auto catalog = masterCatalog();
    const auto files = RQTapeClipFiles::current();
    // Only a clip that still names this tape is handled, so the marking has to come before the
    // clip is detached, as prepareForDeletion does.
    if (!catalog || clip.videoSource().get() != static_cast<const RQClipOwner*>(this))
        return;
    if (files) {
        for (const QString& path : {files->clipImagePath(clip), files->compressedMoviePath(clip)}) {
            if (isReadable(path))
                catalog->addToFilesToRemoveWhenQuitting(path);
        }
    }
    // The image and the compressed movie were marked without a count of users. The original may be
    // shared between clips, so it gets its own, stricter test.
    _markOriginalDVClipAsDeletedIfCaptured(clip);
}

void RQVideoSource::_markOriginalDVClipAsDeletedIfCaptured(const RQVideoClip& clip)
{
    const QString path = clip.pathToOriginalClip();
    // The original is considered only if it was captured, the preference allows its deletion and
    // the file is really there.
    if (!clip.wasCaptured() || !Prefs::sharedPrefs().deleteCapturedDVClipsWhenClipDeleted() ||
        path.isEmpty() || !QFileInfo::exists(path))
        return;
    const auto catalog = masterCatalog();
    // The file is still in use while any clip of any tape of the catalog
    // other than this one refers to it.
    std::set<const RQVideoSource*> tapes{this};
    // This tape is counted first and already stands in the set, so it is counted once whether or
    // not the catalog lists it.
    int users = numberOfClipsReferencingPathToOriginalClip(path);
    for (const auto& tape : catalog->allTapes()) {
        if (tape && tapes.insert(tape.get()).second)
            users += tape->numberOfClipsReferencingPathToOriginalClip(path);
    }
    // The one permitted user is the clip being deleted. With one clip here and one on another tape
    // the sum is 2, and the file stays.
    if (users != 1)
        return;
    catalog->addToFilesToRemoveWhenQuitting(path);
    noteNumberOfOriginalClipsChanged();
}

void RQVideoSource::_unmarkImageAndMovieFilesForDeletion(const RQVideoClip& clip)
{
    const auto catalog = masterCatalog();
    if (!catalog || clip.videoSource().get() != static_cast<const RQClipOwner*>(this))
        return;
    if (const auto files = RQTapeClipFiles::current()) {
        for (const QString& path : {files->clipImagePath(clip), files->compressedMoviePath(clip)}) {
            // Only an empty path is skipped. Asking for a readable file, as the marking does,
            // would leave a mark in place when the file has become unreadable since.
            if (!path.isEmpty())
                catalog->removeFromFilesToRemoveWhenQuitting(path);
        }
    }
    // The mark is taken off without looking at the preference or at other users: one clip that is
    // wanted again is reason enough to keep the file.
    if (!clip.pathToOriginalClip().isEmpty())
        catalog->removeFromFilesToRemoveWhenQuitting(clip.pathToOriginalClip());
}

// --- Moving the DV originals

void RQVideoSource::changeOriginalDVLocationToPath(const QString& folder)
{
    // Points the clips at originals in another folder. Problems are reported by an exception, and
    // on each way out the number of originals is announced first.
    if (!m_isEditable || folder.isEmpty()) {
        noteNumberOfOriginalClipsChanged();
        throw RQVideoSourceChangeDVLocationException(
            !m_isEditable
                ? platform::tr("The tape cannot be changed, so its clips were not moved to the new location.")
                : platform::tr("No new location was given for the clips."));
    }
    QString path = folder;
    const QString media = QDir(folder).filePath(QStringLiteral("Media"));
    // If the chosen folder holds a "Media" folder, that one is used: "/mnt/disk" becomes
    // "/mnt/disk/Media". A path that already ends in "Media" is taken as given.
    if (!QDir::cleanPath(folder).endsWith(QStringLiteral("Media")) && QFileInfo::exists(media))
        path = media;

    // Saved once at the end, also when a clip fails half-way: the clips
    // already re-pointed must not be lost.
    disableSaveOnDidChange();
    int succeeded = 0;
    try {
        if (const auto files = RQTapeClipFiles::current()) {
            for (const auto& clip : m_clips)
                succeeded += files->changePathToOriginalClipUsingPath(clip, path) ? 1 : 0;
        }
    } catch (...) {
        // The direct form is used instead of the queued one, so that the clips changed so far are
        // saved before the exception leaves. If an outer batch is still open, the save waits for
        // its end.
        _reallyEnableSaveOnDidChange(true);
        noteNumberOfOriginalClipsChanged();
        throw;
    }
    _reallyEnableSaveOnDidChange(true);
    noteNumberOfOriginalClipsChanged();
    // Without a clip file service nothing succeeds, so a tape with clips ends here with 0
    // successes. A tape without clips passes, as 0 is not below 0.
    if (succeeded < int(m_clips.size())) {
        throw RQVideoSourceChangeDVLocationException(
            platform::tr("Not all clips were able to be converted to the new location. %d clips of "
                         "%d were successful.",
                         {QString::number(succeeded), QString::number(m_clips.size())}));
    }
}

// --- Deletion

void RQVideoSource::prepareForDeletion()
{
    // Cuts the links from groups and clips back to the tape. Afterwards holdsChild no longer
    // accepts them, so their later changes do not make this tape save.
    for (const auto& group : m_clipGroups)
        group->setParentVideoClipContainer(nullptr);
    m_clipGroups.clear();
    m_sourceDescription.clear();
    // Only the links are cut; the list of clips itself stays filled, unlike the list of groups.
    for (const auto& clip : m_clips)
        clip->setVideoSource(nullptr);
}

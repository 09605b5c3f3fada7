/*
 * Works out where a clip's image, preview and original file are, and moves, deletes or re-points
 * them. Paths are computed afresh from the clip's current fields and its tape's folder, so a
 * change of the file-system name changes the answers at once, and code that renames must take the
 * old paths first. Moves and deletions ask RQOwnedFolders, passing the tape folder, before they
 * touch the disk; when one then fails, a console line says so. The only state kept here is the
 * console writer, guarded by its mutex.
 */
#include "catalog/files/RQClipFiles.h"

#include "catalog/files/RQClipFileNames.h"
#include "catalog/files/RQOwnedFolders.h"
#include "catalog/files/ZRFileUtilities.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/support/Prefs.h"
#include "platform/FileCreationDate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cstdio>

namespace {

// A function-local static is built on first use, so console() also works when called during
// another file's static initialization.
QMutex& consoleMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<void(const QString&)>& consoleWriter()
{
    static std::function<void(const QString&)> writer;
    return writer;
}

// True for folders as well as files. The original and preview checks use the stricter
// isReadableFile instead.
bool exists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool isReadableFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

// An empty folder or name gives an empty path; otherwise QDir::filePath would return the folder
// itself or a bare relative name.
QString inFolder(const RQVideoClip& clip, const QString& name)
{
    const QString folder = RQClipFiles::tapeFolder(clip);
    return folder.isEmpty() || name.isEmpty() ? QString() : QDir(folder).filePath(name);
}

// The path of the new name; for a clip without a file-system name, or on a
// removable volume where the new name is missing, the older catalog's file
// when that one exists.
QString withOlderFallback(const RQVideoClip& clip, const QString& newName, const QString& olderName)
{
    // Example on a removable volume: with the new name's file missing and the older one present,
    // the older path is returned; with both missing, the new path is. On an ordinary volume the
    // new path is returned without looking at the disk, which lets callers use it as the target of
    // a move or write.
    const QString folder = RQClipFiles::tapeFolder(clip);
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    const QString older = clip.uniqueId().isEmpty() ? QString() : dir.filePath(olderName);
    // Without a file-system name no new path can be built, so the result is an existing older file
    // or nothing. Callers must therefore expect an empty path even when the tape has a folder.
    if (clip.filesystemName().isEmpty())
        return exists(older) ? older : QString();
    const QString path = dir.filePath(newName);
    const auto tape = RQClipFiles::tapeOf(clip);
    if (tape && tape->isOnRemovableMedia() && !exists(path) && exists(older))
        return older;
    return path;
}

// Moves a file of the clip's tape folder, leaving an existing target alone
// (QFile::rename never replaces); both ends must lie in the folders the
// application owns.
bool moveFile(const RQVideoClip& clip, const QString& from, const QString& to)
{
    if (from.isEmpty() || to.isEmpty())
        return false;
    // Both ends are checked because a stored name could lead out of the tape folder at either one.
    // The file is moved only when both checks pass.
    const QStringList tape{RQClipFiles::tapeFolder(clip)};
    if (!RQOwnedFolders::allows(QStringLiteral("move"), from, tape) ||
        !RQOwnedFolders::allows(QStringLiteral("move a file to"), to, tape))
        return false;
    return QFile::rename(from, to);
}

// The clip itself is skipped by address, not by id. The argument must be the very object the tape
// holds: with a copy, the clip's own name would count as taken by another clip.
QStringList filesystemNamesOfOtherClips(const RQVideoClip& clip)
{
    QStringList names;
    if (const auto tape = RQClipFiles::tapeOf(clip)) {
        for (const auto& other : tape->allClips()) {
            if (other.get() != &clip && !other->filesystemName().isEmpty())
                names.append(other->filesystemName());
        }
    }
    return names;
}

} // namespace

void RQClipFiles::setConsoleWriter(std::function<void(const QString&)> writer)
{
    // Held while the writer is replaced, so a line being written on another thread finishes with
    // the old writer first.
    QMutexLocker lock(&consoleMutex());
    consoleWriter() = std::move(writer);
}

void RQClipFiles::console(const QString& line)
{
    // The lock stays held while the writer runs, which keeps lines from several threads apart. The
    // mutex is not recursive, so a writer must not call console() or setConsoleWriter() itself.
    QMutexLocker lock(&consoleMutex());
    if (consoleWriter()) {
        consoleWriter()(line);
        return;
    }
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}

// Null when the clip has no owner or an owner of another kind. Callers test the result before
// using it.
std::shared_ptr<RQVideoSource> RQClipFiles::tapeOf(const RQVideoClip& clip)
{
    return std::dynamic_pointer_cast<RQVideoSource>(clip.videoSource());
}

QString RQClipFiles::tapeFolder(const RQVideoClip& clip)
{
    const auto tape = tapeOf(clip);
    return tape ? tape->videoSourcePath() : QString();
}

// Recovers the shared pointer that already owns the clip instead of creating a second owner, which
// would delete it twice. Null when no shared_ptr owns the object, for example a clip on the stack.
std::shared_ptr<RQVideoClip> RQClipFiles::pointerTo(const RQVideoClip& clip)
{
    const auto object = std::const_pointer_cast<platform::Object>(clip.weak_from_this().lock());
    return std::static_pointer_cast<RQVideoClip>(object);
}

// --- File-system name

QString RQClipFiles::nextAvailableFilesystemName(const RQVideoClip& clip)
{
    // The names of the other clips are passed along with the folder, since a clip can hold a name
    // before any file of that name exists. The clip's own current name goes in separately, so it
    // is not mistaken for another clip's.
    const QString folder = tapeFolder(clip);
    if (folder.isEmpty())
        return {};
    return RQClipFileNames::nextAvailableFilesystemName(folder, clip.name(), clip.compressedMovieExtension(),
                                                        filesystemNamesOfOtherClips(clip),
                                                        clip.filesystemName());
}

// Runs its work once per clip: as soon as a file-system name is set, later calls return at the
// first test. A folder that cannot be written to leaves the clip unnamed, so the path functions go
// on answering with its older files.
void RQClipFiles::videoSourcePathWasSet(const std::shared_ptr<RQVideoClip>& clip)
{
    const QString folder = tapeFolder(*clip);
    if (!clip->filesystemName().isEmpty() || folder.isEmpty() || !QFileInfo(folder).isWritable())
        return;
    // A removable volume's tapes are read-only: their older names stay.
    if (const auto tape = tapeOf(*clip); tape && tape->isOnRemovableMedia())
        return;
    const QString name = nextAvailableFilesystemName(*clip);
    if (name.isEmpty())
        return; // every numbered name is taken: the clip keeps its older files' names
    // Must come before the moves: the target paths below are built from the file-system name,
    // while the old paths are built from the unique id and do not depend on it.
    clip->setFilesystemName(name);
    const QDir dir(folder);
    const QString number = clip->uniqueId();
    const QString oldJPG = dir.filePath(RQClipFileNames::preV22ClipImageJPGName(number));
    const QString oldTIFF = dir.filePath(RQClipFileNames::preV22ClipImageTIFFName(number));
    const QString oldMovie = dir.filePath(RQClipFileNames::preV22CompressedMovieName(number));
    // The JPEG is preferred. When both older images exist, only the JPEG moves and the TIFF stays
    // under its old name.
    if (!number.isEmpty() && exists(oldJPG)) {
        if (!moveFile(*clip, oldJPG, clipImageJPGPath(*clip)))
            console(QStringLiteral("Could not move clip image from '%1' to '%2'.")
                        .arg(oldJPG, clipImageJPGPath(*clip)));
    } else if (!number.isEmpty() && exists(oldTIFF)) {
        if (!moveFile(*clip, oldTIFF, clipImageTIFFPath(*clip)))
            console(QStringLiteral("Could not move TIFF clip image from '%1' to '%2'.")
                        .arg(oldTIFF, clipImageTIFFPath(*clip)));
    }
    if (!number.isEmpty() && exists(oldMovie)) {
        if (!moveFile(*clip, oldMovie, compressedMoviePath(*clip)))
            console(QStringLiteral("Could not move clip movie from '%1' to '%2'.")
                        .arg(oldMovie, compressedMoviePath(*clip)));
        // Called whether or not the move worked, because the clip's preview path has changed with
        // its name in either case.
        clip->noteCompressedMovieFileChanged();
    }
}

// Expects the clip to carry its new display name already, and its old file-system name still. The
// order is fixed: take the old paths, choose and set the new name, then take the new paths and
// move the files.
void RQClipFiles::setClipImageAndCompressedPathsBecauseOfRename(const std::shared_ptr<RQVideoClip>& clip)
{
    if (!tapeOf(*clip) || tapeFolder(*clip).isEmpty() || clip->filesystemName().isEmpty())
        return;
    // These paths must be read before setFilesystemName; afterwards the same calls return the new
    // locations and the old files could not be found.
    const QString oldJPG = clipImageJPGPath(*clip);
    const bool wasJPG = exists(oldJPG);
    const QString oldImage = wasJPG ? oldJPG : clipImageTIFFPath(*clip);
    const QString oldMovie = compressedMoviePath(*clip);

    const QString name = nextAvailableFilesystemName(*clip);
    // Nothing moves when no free name is left or when the current one still fits. The clip then
    // keeps its file-system name, and its files stay where they are.
    if (name.isEmpty() || name == clip->filesystemName())
        return;
    clip->setFilesystemName(name);

    // The image keeps its format: a TIFF moves to the new TIFF name and is not converted here.
    const QString newImage = wasJPG ? clipImageJPGPath(*clip) : clipImageTIFFPath(*clip);
    if (exists(oldImage)) {
        // The two-argument form of arg() fills both places in one pass, so a path that itself
        // contains "%2" is printed unchanged.
        if (!moveFile(*clip, oldImage, newImage))
            console(QStringLiteral("could not move clip image from '%1' to '%2'.").arg(oldImage, newImage));
    } else {
        console(QStringLiteral("The old clip path did not exist? %1").arg(oldImage));
    }
    const QString newMovie = compressedMoviePath(*clip);
    // A missing preview is an ordinary case and passes silently, unlike a missing image above.
    if (exists(oldMovie) && !moveFile(*clip, oldMovie, newMovie))
        console(QStringLiteral("could not move clip movie from '%1' to '%2'.").arg(oldMovie, newMovie));
}

// --- Paths

QString RQClipFiles::clipImageJPGPath(const RQVideoClip& clip)
{
    return withOlderFallback(clip, RQClipFileNames::clipImageJPGName(clip.filesystemName()),
                             RQClipFileNames::preV22ClipImageJPGName(clip.uniqueId()));
}

QString RQClipFiles::clipImageTIFFPath(const RQVideoClip& clip)
{
    return withOlderFallback(clip, RQClipFileNames::clipImageTIFFName(clip.filesystemName()),
                             RQClipFileNames::preV22ClipImageTIFFName(clip.uniqueId()));
}

QString RQClipFiles::compressedMoviePath(const RQVideoClip& clip)
{
    return withOlderFallback(
        clip, RQClipFileNames::compressedMovieName(clip.filesystemName(), clip.compressedMovieExtension()),
        RQClipFileNames::preV22CompressedMovieName(clip.uniqueId()));
}

QString RQClipFiles::preV22ClipImageJPGPath(const RQVideoClip& clip)
{
    return clip.uniqueId().isEmpty()
               ? QString()
               : inFolder(clip, RQClipFileNames::preV22ClipImageJPGName(clip.uniqueId()));
}

QString RQClipFiles::preV22ClipImageTIFFPath(const RQVideoClip& clip)
{
    return clip.uniqueId().isEmpty()
               ? QString()
               : inFolder(clip, RQClipFileNames::preV22ClipImageTIFFName(clip.uniqueId()));
}

QString RQClipFiles::preV22CompressedMoviePath(const RQVideoClip& clip)
{
    return clip.uniqueId().isEmpty()
               ? QString()
               : inFolder(clip, RQClipFileNames::preV22CompressedMovieName(clip.uniqueId()));
}

// --- The original DV file

QString RQClipFiles::pathToOriginalClip(const RQVideoClip& clip)
{
    return pathToOriginalClip(clip, tapeFolder(clip));
}

// Example: with "/Old/Tape/a.dv" stored and the folder "/New/Tape", the result is "/New/Tape/a.dv"
// if that is a file, else the stored path. The stored path is returned without a check, so it may
// be empty or point to nothing.
QString RQClipFiles::pathToOriginalClip(const RQVideoClip& clip, const QString& folder)
{
    const QString stored = clip.pathToOriginalClip();
    const QString fileName = QFileInfo(stored).fileName();
    if (!fileName.isEmpty() && !folder.isEmpty()) {
        const QString local = QDir(folder).filePath(fileName);
        if (QFileInfo(local).isFile())
            return local;
    }
    return stored;
}

QString RQClipFiles::originalClipFilename(const RQVideoClip& clip)
{
    return QFileInfo(clip.pathToOriginalClip()).fileName();
}

QString RQClipFiles::userDisplayablePathToOriginalClip(const RQVideoClip& clip)
{
    return ZRFileUtilities::userDisplayablePath(pathToOriginalClip(clip));
}

bool RQClipFiles::doesOriginalClipStillExist(const RQVideoClip& clip)
{
    return doesOriginalClipStillExist(clip, tapeFolder(clip));
}

// The folder is a parameter so that the answer need not come from the clip's own tape. The date is
// compared for whichever file pathToOriginalClip picks, so a same-named file in the tape folder
// with another date makes the answer false even if the stored path is still good.
bool RQClipFiles::doesOriginalClipStillExist(const RQVideoClip& clip, const QString& folder)
{
    const QString path = pathToOriginalClip(clip, folder);
    if (!isReadableFile(path))
        return false;
    return platform::FileCreationDate::isSame(platform::FileCreationDate::ofFile(path, true),
                                              clip.originalClipCreationDate());
}

bool RQClipFiles::changePathToOriginalClipUsingPath(const std::shared_ptr<RQVideoClip>& clip,
                                                    const QString& folder)
{
    // The file name comes from the stored path, so a clip that never had an original path cannot
    // be re-pointed.
    const QString fileName = originalClipFilename(*clip);
    if (folder.isEmpty() || fileName.isEmpty())
        return false;
    const QString path = QDir(folder).filePath(fileName);
    if (!isReadableFile(path))
        return false;
    // Date and path change together and before didChange(), so whoever reacts to the notice sees a
    // matching pair and doesOriginalClipStillExist can compare them. On the false returns above
    // the clip is untouched.
    clip->setOriginalClipCreationDate(platform::FileCreationDate::ofFile(path, false));
    clip->setPathToOriginalClip(path);
    clip->didChange();
    return true;
}

void RQClipFiles::deleteOriginalDVClip(const std::shared_ptr<RQVideoClip>& clip)
{
    // This is the resolved path, so a copy in the tape folder is the one that goes to the trash,
    // not the file at the stored path. The suffix test is case-sensitive: "a.dv" qualifies, "a.DV"
    // is left alone.
    const QString path = pathToOriginalClip(*clip);
    if (QFileInfo(path).suffix() != QLatin1String("dv") || !QFileInfo(path).isFile())
        return;
    // Only movies the application captured (or copied with a tape folder).
    if (!RQOwnedFolders::allows(QStringLiteral("move to the trash"), path, {tapeFolder(*clip)}))
        return;
    if (!QFile::moveToTrash(path)) {
        console(QStringLiteral("Failed to recycle original DV clip at %1").arg(path));
        return;
    }
    // Reached only after the file is gone. The tape is told first, then the clip posts its change.
    if (const auto tape = tapeOf(*clip))
        tape->noteNumberOfOriginalClipsChanged();
    clip->didChange();
}

// --- The compressed preview

std::optional<quint64> RQClipFiles::compressedMovieFileSize(const RQVideoClip& clip)
{
    const QFileInfo info(compressedMoviePath(clip));
    if (info.filePath().isEmpty() || !info.isFile())
        return std::nullopt;
    return quint64(info.size());
}

bool RQClipFiles::hasClipBeenCompressed(const RQVideoClip& clip)
{
    const QString path = compressedMoviePath(clip);
    return isReadableFile(path) && QFileInfo(path).size() > 0;
}

QString RQClipFiles::userDisplayablePathToCompressedClip(const RQVideoClip& clip)
{
    return ZRFileUtilities::userDisplayablePath(compressedMoviePath(clip));
}

bool RQClipFiles::wouldPlayCompressedMovie(const RQVideoClip& clip)
{
    // With the preference on, the DV movie is played only when it exists and no preview does. With
    // it off, the preview is played only when it exists and the DV movie does not. So with both
    // files the answer is true when on, false when off.
    if (Prefs::sharedPrefs().alwaysPlayCompressedClipsIfAvailable())
        return hasClipBeenCompressed(clip) || !doesOriginalClipStillExist(clip);
    return !doesOriginalClipStillExist(clip) && hasClipBeenCompressed(clip);
}

void RQClipFiles::deleteCompressedMovieImmediately(const std::shared_ptr<RQVideoClip>& clip)
{
    const QString path = compressedMoviePath(*clip);
    if (!QFileInfo(path).isFile())
        return;
    // The preview is removed outright rather than moved to the trash, so this check is the last
    // step before the data is lost.
    if (!RQOwnedFolders::allows(QStringLiteral("delete"), path, {tapeFolder(*clip)}))
        return;
    if (!QFile::remove(path))
        console(QStringLiteral("Could not delete the compressed movie at %1").arg(path));
    clip->noteCompressedMovieFileChanged();
    clip->didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::VideoClipCompressedClipRemoved));
    if (const auto tape = tapeOf(*clip))
        tape->noteNumberOfCompressedClipsChanged();
}

QString RQClipFiles::debugInfoString(const RQVideoClip& clip)
{
    // Optional timecodes and flags are turned into text here so that a missing timecode prints as
    // "(none)" instead of being dereferenced.
    auto yesNo = [](bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); };
    auto timecode = [](const std::optional<RQTimecode>& value) {
        return value ? value->timecodeString() : QStringLiteral("(none)");
    };
    QStringList lines;
    lines << QStringLiteral("Name: %1").arg(clip.name())
          << QStringLiteral("Duration: %1").arg(double(clip.durationInSeconds()))
          << QStringLiteral("Date recorded: %1").arg(clip.dateRecorded().toString(Qt::ISODate))
          << QStringLiteral("Date came from DV: %1").arg(yesNo(clip.dateCameFromDVFootage()))
          << QStringLiteral("Clip number: %1").arg(clip.uniqueId())
          << QStringLiteral("Timecode in: %1").arg(timecode(clip.timecodeIn()))
          << QStringLiteral("Timecode out: %1").arg(timecode(clip.timecodeOut()))
          << QStringLiteral("Original path: %1").arg(pathToOriginalClip(clip))
          << QStringLiteral("Has been split: %1").arg(yesNo(clip.hasBeenSplit()))
          << QStringLiteral("Offset: %1, duration in movie time: %2")
                 .arg(clip.offset())
                 .arg(clip.durationInMovieTime())
          << QStringLiteral("Offset in frames: %1, duration in frames: %2")
                 .arg(clip.offsetInFrames())
                 .arg(clip.durationInFrames())
          << QStringLiteral("Import ordering: %1").arg(clip.importOrdering())
          << QStringLiteral("Anamorphic: %1").arg(yesNo(clip.isAnamorphic()));
    return lines.join(QLatin1Char('\n'));
}

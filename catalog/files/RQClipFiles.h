#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class RQVideoClip;
class RQVideoSource;

// Where a clip's files are and what happens to them: the original DV file
// (anywhere on disk), the compressed preview and the thumbnail in the tape
// folder (names in RQClipFileNames), and the moves that renames and older
// catalogs need. Paths in the tape folder are empty when the clip has no tape
// with a folder. Main thread, or a worker that holds the clip alone.
//
// Messages "to the console" go to stderr directly (not to the application
// log); tests may catch them with setConsoleWriter.
class RQClipFiles {
public:
    RQClipFiles() = delete;

    static void setConsoleWriter(std::function<void(const QString&)> writer); // null: stderr
    static void console(const QString& line);

    // The clip's tape when it is a tape with storage (the clip's owner may be
    // another kind in tests); its folder, empty without one.
    static std::shared_ptr<RQVideoSource> tapeOf(const RQVideoClip& clip);
    static QString tapeFolder(const RQVideoClip& clip);
    static std::shared_ptr<RQVideoClip> pointerTo(const RQVideoClip& clip);

    // --- File-system name
    // The next free name for the clip's files in its tape folder; empty
    // without a folder (the clip gets its name once the tape has one).
    static QString nextAvailableFilesystemName(const RQVideoClip& clip);
    // The tape was pointed at a folder: a clip without a name gets one, and
    // files of older catalogs move to the new names.
    static void videoSourcePathWasSet(const std::shared_ptr<RQVideoClip>& clip);
    // After a rename: a new name from the new clip name; thumbnail and
    // preview move along.
    static void setClipImageAndCompressedPathsBecauseOfRename(const std::shared_ptr<RQVideoClip>& clip);

    // --- Paths in the tape folder. For a tape on a removable volume, whose
    // files cannot be renamed, an older catalog's file answers when the file
    // of the new name is missing.
    static QString clipImageJPGPath(const RQVideoClip& clip);
    static QString clipImageTIFFPath(const RQVideoClip& clip);
    static QString compressedMoviePath(const RQVideoClip& clip);
    static QString preV22ClipImageJPGPath(const RQVideoClip& clip);
    static QString preV22ClipImageTIFFPath(const RQVideoClip& clip);
    static QString preV22CompressedMoviePath(const RQVideoClip& clip);

    // --- The original DV file
    // A file of the stored path's file name in the tape folder wins over the
    // stored path (a tape folder copied with its DV files).
    static QString pathToOriginalClip(const RQVideoClip& clip);
    // The same, seen from a given tape folder (a worker's copy of the clip's).
    static QString pathToOriginalClip(const RQVideoClip& clip, const QString& tapeFolder);
    static QString originalClipFilename(const RQVideoClip& clip);
    static QString userDisplayablePathToOriginalClip(const RQVideoClip& clip);
    // The file is readable and its creation date is the one recorded at
    // import, so a different file of the same name does not count.
    static bool doesOriginalClipStillExist(const RQVideoClip& clip);
    static bool doesOriginalClipStillExist(const RQVideoClip& clip, const QString& tapeFolder);
    // Takes the file of the same name in folder; false when there is none
    // readable. Records its path and creation date and posts a notice.
    static bool changePathToOriginalClipUsingPath(const std::shared_ptr<RQVideoClip>& clip,
                                                  const QString& folder);
    // Moves a ".dv" original to the trash.
    static void deleteOriginalDVClip(const std::shared_ptr<RQVideoClip>& clip);

    // --- The compressed preview
    static std::optional<quint64> compressedMovieFileSize(const RQVideoClip& clip); // none when missing
    static bool hasClipBeenCompressed(const RQVideoClip& clip);                     // readable and not empty
    static QString userDisplayablePathToCompressedClip(const RQVideoClip& clip);
    // Whether playing the clip would show the preview rather than the DV
    // movie, by the preference "AlwaysPlayCompressedClipsIfAvailable"; with
    // neither file the answer follows the preference.
    static bool wouldPlayCompressedMovie(const RQVideoClip& clip);
    static void deleteCompressedMovieImmediately(const std::shared_ptr<RQVideoClip>& clip);

    // A multi-line dump of the clip's fields for the debug menu.
    static QString debugInfoString(const RQVideoClip& clip);
};

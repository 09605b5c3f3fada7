#pragma once

#include "media/RQMovie.h"

#include <QString>

#include <utility>

class RQVideoClip;

// The movies of a clip: its segment of the original DV file, its compressed
// preview, the one to play by the preference, and reference movies for
// dragging a clip out of the application. A missing file gives a null movie.
class RQClipMovies {
public:
    RQClipMovies() = delete;

    // Installs what the catalog calls into: the first-frame grabber of the
    // clip thumbnails and the reader of whole-movie frame counts.
    static void install();

    // Null when the original no longer exists. A clip that was not split is
    // the whole movie; a split clip only its segment, taken in frames when it
    // has an offset or a duration in frames of at least 1, else in movie time.
    static RQMoviePtr sourceMovie(const RQVideoClip& clip);
    static RQMoviePtr compressedMovie(const RQVideoClip& clip);
    // The movie-time start and duration of the frames offset to offset +
    // duration of a DV movie. The DV reader clamps frame numbers at the last
    // sample; a stretch that reaches past it (a clip that ends with the
    // file's last sample ends at frame count + 2) still ends with the movie,
    // so its last samples play.
    static std::pair<qint64, qint64> frameStretch(const RQMoviePtr& movie, int offsetInFrames,
                                                  int durationInFrames);
    // By the preference "AlwaysPlayCompressedClipsIfAvailable": the preview
    // first, else the DV movie; or the other way round. isDV tells which it
    // is; with neither movie, null and isDV as the preference says.
    static RQMoviePtr movieToPlayAndIsDV(const RQVideoClip& clip, bool* isDV = nullptr);

    // "DraggedReferenceMovies" in the application data folder.
    static QString referenceMoviesFolder();
    // The reference movie named after the clip in that folder; empty on failure.
    static QString createRefMovieToDVClip(const RQVideoClip& clip);
    static QString createRefMovieToDVClipAtPath(const RQVideoClip& clip, const QString& path);

private:
    static QString temporaryOriginalDVPath(const RQVideoClip& clip);
};

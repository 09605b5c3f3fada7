#pragma once

#include "catalog/model/RQVideoClipContainer.h"
#include "media/RQMovie.h"

// One movie built from several clips (each clip's own movies come from
// RQClipMovies), and re-reading a clip's DV data from its original file.
// Movies handed out keep their files open for as long as they live. Main
// thread (the callers are commands and movie viewers).
class RQVideoClipMovies {
public:
    RQVideoClipMovies() = delete;

    // One movie playing the clips one after the other. The DV variant uses
    // only DV movies, the compressed one only previews; movieForClips prefers
    // DV and falls back to previews, telling which in *didUseDV. A single clip
    // gives its own movie (or null). Throws RQMovieCreationException when the
    // clips share no movie kind allowed. An empty list gives an empty movie.
    static RQMoviePtr dvMovieForClips(const RQVideoClipList& clips);
    static RQMoviePtr compressedMovieForClips(const RQVideoClipList& clips);
    static RQMoviePtr movieForClips(const RQVideoClipList& clips, bool* didUseDV = nullptr);

    // Reads the recording date (years up to 2062), timecodes in and out, the
    // 16:9 flag, the duration and the size again from the original DV movie.
    // Nothing happens when the file is gone or cannot be read. The clip type is
    // left alone and all-zero timecodes are taken as they are. Not an import:
    // nothing else about the clip changes.
    static void rereadDVClipMetadata(const RQVideoClipPtr& clip);

private:
    static RQMoviePtr _movieForClips(const RQVideoClipList& clips, bool useDVIfPossible,
                                     bool useCompressedIfPossible, bool* didUseDV);
};

/*
 * Checks that a clip's DV file is still the one the catalog knows, and writes a reference movie
 * for the whole file or, for a split clip, for its stretch alone.
 */
#include "output/imovie/iMovieReferenceWriter.h"

#include "media/RQClipMovies.h"
#include "media/RQMovie.h"
#include "media/RQReferenceMovieWriter.h"
#include "platform/FileCreationDate.h"

#include <QFileInfo>

bool iMovieReferenceWriter::originalExists(const iMovieClipJob& clip)
{
    const QFileInfo info(clip.originalPath);
    if (clip.originalPath.isEmpty() || !info.isFile() || !info.isReadable())
        return false;
    // The path alone is not enough: a different file may have taken the same name, and its
    // creation date tells it apart.
    return platform::FileCreationDate::isSame(platform::FileCreationDate::ofFile(clip.originalPath),
                                              clip.originalCreationDate);
}

bool iMovieReferenceWriter::write(const iMovieClipJob& clip, const QString& path, QString* error)
{
    RQMoviePtr movie = RQMovie::open(clip.originalPath, error);
    if (!movie)
        return false;
    if (clip.hasBeenSplit) {
        // The clip's own part of the file, in frames when the catalog knows them.
        qint64 start = clip.offset;
        qint64 duration = clip.durationInMovieTime;
        // One known frame value is enough: offset 0 with duration 250 uses frames, while 0 and 0
        // keeps the movie-time values.
        if (clip.offsetInFrames >= 1 || clip.durationInFrames >= 1) {
            std::tie(start, duration) =
                RQClipMovies::frameStretch(movie, clip.offsetInFrames, clip.durationInFrames);
        }
        movie = movie->segment(start, duration);
        if (!movie || !movie->hasVideo()) {
            if (error)
                *error = QStringLiteral("the clip's part of its DV file holds no video");
            return false;
        }
    }
    return RQReferenceMovieWriter::write(*movie, path, error);
}

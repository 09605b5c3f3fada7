#include "media/RQDVMovieFileReader.h"

#include "media/RQDVMovieInfo.h"

void RQDVMovieFileReader::install()
{
    RQDVFileReader::install(std::make_shared<RQDVMovieFileReader>());
}

std::optional<RQDVFileReader::Values> RQDVMovieFileReader::read(const QString& path, QString* error)
{
    const RQMoviePtr movie = RQMovie::open(path, error);
    if (!movie)
        return std::nullopt;
    const RQDVMovieInfo info(movie);
    Values values;
    if (const auto first = info.firstFrameDVInfo()) {
        values.clipType = first->clipType.value_or(0);
        if (first->date)
            values.dateRecorded = *first->date;
        values.timecodeIn = first->timecode;
        values.anamorphic = first->anamorphic;
    }
    if (const auto last = info.lastFrameDVInfo())
        values.timecodeOut = last->timecode;
    values.durationInFrames = info.movieDurationInFrames();
    values.durationInSeconds = info.durationInSeconds();
    values.sizeInBytes = info.sizeInBytes();
    values.firstFrameImage = info.firstFrameImage();
    return values;
}

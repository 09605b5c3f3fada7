#include "media/RQImportedClipValues.h"

#include "media/RQDVMovieInfo.h"
#include "media/RQMediaEnvironment.h"

namespace {

std::optional<int> point(const QVariantMap& clipInfo, const char* key)
{
    const QVariant value = clipInfo.value(QLatin1String(key));
    if (!value.isValid())
        return std::nullopt;
    return value.toInt();
}

bool usable(const std::optional<RQTimecode>& timecode)
{
    return timecode && !timecode->isAllZeroes();
}

// The DV timecode, else the timecode track's when it is there and not zero.
std::optional<RQTimecode> timecodeOrTrack(const std::optional<RQDVFrameInfo>& dv,
                                          const std::optional<RQTimecode>& track)
{
    std::optional<RQTimecode> timecode = dv ? dv->timecode : std::nullopt;
    if (!usable(timecode) && usable(track))
        timecode = track;
    return timecode;
}

} // namespace

RQImportedClipValues RQImportedClipValues::read(const RQDVMovieInfo& info, const QVariantMap& clipInfo,
                                                const QDateTime& creationDate, bool dateFromCreationDate)
{
    RQImportedClipValues values;
    const RQMovie& movie = *info.movie();
    const int count = movie.sampleCount();
    const std::optional<int> inPoint = point(clipInfo, "InPoint");
    const std::optional<int> outPoint = point(clipInfo, "OutPoint");
    values.hasPoints = inPoint || outPoint;
    const int offset = inPoint ? *inPoint + 2 : 0;

    const std::optional<RQDVFrameInfo> first =
        inPoint ? info.frameDVInfoAtFrameNumber(offset) : info.firstFrameDVInfo();
    if (first) {
        values.clipType = first->clipType.value_or(0);
        values.anamorphic = first->anamorphic;
    }
    values.timecodeIn = timecodeOrTrack(first, info.timecodeFromTimecodeTrackAtFrameNumber(offset));

    std::optional<QDateTime> date = first ? first->date : std::nullopt;
    if (!date && dateFromCreationDate && creationDate.isValid())
        date = creationDate.toLocalTime();
    if (!date)
        RQMediaEnvironment::appendLog(QStringLiteral("The DV frame date mustn't have been in the stream.."));
    if (date && date->date().year() <= LatestRecordingYear) {
        values.dateRecorded = *date;
        values.dateCameFromDVFootage = true;
    }

    if (!values.hasPoints) {
        values.timecodeOut =
            timecodeOrTrack(info.lastFrameDVInfo(), info.lastFrameTimecodeFromTimecodeTrack());
        values.durationInFrames = info.movieDurationInFrames();
        values.durationInSeconds = info.durationInSeconds();
        values.sizeInBytes = info.sizeInBytes();
    } else {
        // The samples the clip covers: frame `offset` starts with sample
        // offset - 1; offsets 0 and 1 both start at the movie's start.
        values.offsetInFrames = offset;
        values.durationInFrames = std::max(0, (outPoint ? *outPoint : count + 2) - offset);
        const int firstSample = std::max(offset - 1, 1);
        const int lastSample = std::min(firstSample + values.durationInFrames - 1, count);
        if (lastSample >= firstSample) {
            const RQMovie::Sample* start = movie.sample(firstSample);
            const RQMovie::Sample* end = movie.sample(lastSample);
            if (movie.timeScale() > 0)
                values.durationInSeconds =
                    float(end->time + end->duration - start->time) / float(movie.timeScale());
            values.sizeInBytes = info.sizeInBytesWithInPoint(firstSample, lastSample + 1);
        }
        // The timecode out is the clip's own last frame's (frame numbers
        // address the DV info by sample; the timecode track is read where
        // that sample starts, which for the file's last sample lies past
        // the frame numbers the reader accepts).
        const int last = std::max(lastSample, 1);
        std::optional<RQTimecode> track;
        if (last + 1 <= count)
            track = info.timecodeFromTimecodeTrackAtFrameNumber(last + 1);
        else if (movie.hasTimecodeTrack() && movie.sample(last))
            track = movie.timecodeAtTime(movie.sample(last)->time);
        values.timecodeOut = timecodeOrTrack(info.frameDVInfoAtFrameNumber(last), track);
    }
    if (!values.timecodeOut || !values.timecodeOut->hasTimecode())
        RQMediaEnvironment::appendLog(QStringLiteral("the last frame did not have a timecode.."));

    values.thumbnail = inPoint ? info.frameImageAtFrameNumber(offset) : info.firstFrameImage();
    if (values.thumbnail.isNull())
        RQMediaEnvironment::appendLog(
            QStringLiteral("Couldn't get a first frame image for the movie at %1").arg(movie.path()));
    return values;
}

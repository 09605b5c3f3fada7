#include "media/RQDVMovieInfo.h"

#include "catalog/model/RQClipType.h"
#include "media/RQDVBreakDetector.h"
#include "media/RQMediaEnvironment.h"
#include "platform/Assert.h"

namespace {
// A frame that cannot be fetched is followed by at most this many more tries,
// each one frame further.
constexpr int FetchRetries = 5;
// A frame without a TIME CODE pack is followed by further frames, up to this
// many parses in all.
constexpr int TimecodeParses = 10;

std::optional<int> clipTypeForSize(qsizetype size)
{
    const auto system = RQDVFrameParser::systemForFrameSize(size);
    if (!system)
        return std::nullopt;
    return *system == RQDVSystem::NTSC ? RQClipType::NTSC : RQClipType::PAL;
}
} // namespace

RQDVMovieInfo::RQDVMovieInfo(RQMoviePtr movie) : movie_(std::move(movie))
{
    RQ_ASSERT(movie_,
              "The movie should not be nil... it should have been passed as an arg in our init method.");
}

QSize RQDVMovieInfo::previewImageSize() const
{
    return RQMediaEnvironment::preferredClipImageSize();
}

QSize RQDVMovieInfo::previewAnamorphicImageSize() const
{
    return RQMediaEnvironment::preferredAnamorphicClipImageSize();
}

QImage RQDVMovieInfo::imageForInfo(int frameNumber, const std::optional<RQDVFrameInfo>& info) const
{
    const QSize size = info && info->anamorphic ? previewAnamorphicImageSize() : previewImageSize();
    QImage image =
        frameNumber < 0 ? movie_->firstFrameImage(size) : movie_->imageAtFrameNumber(frameNumber, size);
    if (image.isNull())
        RQMediaEnvironment::appendLog(QStringLiteral("Hey couldn't get a movie pic from the first frame.."));
    return image;
}

QImage RQDVMovieInfo::firstFrameImage() const
{
    return imageForInfo(-1, firstFrameDVInfo());
}

QImage RQDVMovieInfo::frameImageAtFrameNumber(int frameNumber) const
{
    return imageForInfo(std::max(frameNumber, 0), frameDVInfoAtFrameNumber(frameNumber));
}

float RQDVMovieInfo::durationInSeconds() const
{
    return movie_->durationInSeconds();
}

int RQDVMovieInfo::movieDurationInFrames() const
{
    if (movie_->sampleCount() == 0)
        RQMediaEnvironment::console(QStringLiteral("zero sample count for movie??"));
    return movie_->sampleCount();
}

float RQDVMovieInfo::durationInSecondsWithInPoint(int inPoint, int outPoint) const
{
    if (movie_->timeScale() == 0)
        return 0.0f;
    return float(movieDurationWithInPoint(inPoint, outPoint)) / float(movie_->timeScale());
}

qint64 RQDVMovieInfo::movieDuration() const
{
    return movie_->duration();
}

qint64 RQDVMovieInfo::sizeInBytes() const
{
    return movie_->dataSize(1, movie_->sampleCount() + 1);
}

qint64 RQDVMovieInfo::sizeInBytesWithInPoint(int inPoint, int outPoint) const
{
    // From the start of sample "in" to the start of sample "out": the out
    // point itself is not counted; an out point past the last sample ends at
    // the end of the media.
    return movie_->dataSize(inPoint, std::min(outPoint, movie_->sampleCount() + 1));
}

int RQDVMovieInfo::clampedFrameNumber(int frameNumber) const
{
    const int count = movie_->sampleCount();
    if (frameNumber > count) {
        RQMediaEnvironment::console(
            QStringLiteral("asked for frame number %1 but last one is %2").arg(frameNumber).arg(count));
        return count;
    }
    return std::max(frameNumber, 1);
}

std::optional<RQDVFrameInfo> RQDVMovieInfo::frameInfo(int frameNumber) const
{
    const int count = movie_->sampleCount();
    if (count == 0)
        return std::nullopt;
    int frame = clampedFrameNumber(frameNumber);
    std::optional<RQMovie::FrameBytes> bytes;
    for (int retry = 0; !bytes; ++retry, ++frame) {
        QString error;
        if (frame <= count)
            bytes = movie_->frameBytes(frame, &error);
        if (bytes)
            break;
        RQMediaEnvironment::appendLog(
            QStringLiteral("error getting frame data for frame number %1.. (%2)").arg(frame).arg(error));
        if (retry == FetchRetries || frame >= count)
            return std::nullopt;
    }
    const std::optional<int> clipType = clipTypeForSize(bytes->size());
    if (!clipType)
        return std::nullopt;
    std::optional<RQDVFrameInfo> info = RQDVFrameParser::movieFrameInfo(bytes->bytes(), *clipType);
    // Frames without a timecode: try the following ones, never past the last
    // sample and only while they are DV frames of the same size.
    for (int parse = 1; parse < TimecodeParses && !(info && info->timecode) && frame < count; ++parse) {
        ++frame;
        const auto next = movie_->frameBytes(frame);
        if (!next || next->size() != bytes->size())
            break;
        info = RQDVFrameParser::movieFrameInfo(next->bytes(), *clipType);
    }
    return info;
}

std::optional<RQDVFrameInfo> RQDVMovieInfo::firstFrameDVInfo() const
{
    return frameInfo(2);
}

std::optional<RQDVFrameInfo> RQDVMovieInfo::lastFrameDVInfo() const
{
    return frameInfo(movie_->sampleCount());
}

std::optional<RQDVFrameInfo> RQDVMovieInfo::frameDVInfoAtFrameNumber(int frameNumber) const
{
    return frameInfo(frameNumber);
}

std::optional<QDateTime> RQDVMovieInfo::recordingDateAtFrameNumber(int frameNumber) const
{
    if (frameNumber < 1 || frameNumber > movie_->sampleCount())
        return std::nullopt;
    const auto bytes = movie_->frameBytes(frameNumber);
    if (!bytes)
        return std::nullopt;
    return RQDVFrameParser::recordingDateTime(bytes->bytes());
}

std::optional<RQTimecode> RQDVMovieInfo::firstFrameTimecodeFromTimecodeTrack() const
{
    return timecodeFromTimecodeTrackAtFrameNumber(1);
}

std::optional<RQTimecode> RQDVMovieInfo::lastFrameTimecodeFromTimecodeTrack() const
{
    return timecodeFromTimecodeTrackAtFrameNumber(movie_->sampleCount());
}

std::optional<RQTimecode> RQDVMovieInfo::timecodeFromTimecodeTrackAtFrameNumber(int frameNumber) const
{
    if (!movie_->hasTimecodeTrack())
        return std::nullopt;
    // Frame 1 lies one frame before the movie's start; the lookup is a seek,
    // so it reads the timecode at the start.
    const auto timecode = movie_->timecodeAtTime(std::max<qint64>(movieTimeAtFrameNumber(frameNumber), 0));
    if (!timecode)
        RQMediaEnvironment::console(
            QStringLiteral("Error reading the current timecode: %1\n").arg(frameNumber));
    return timecode;
}

QVariantList RQDVMovieInfo::detectTimecodeBreaksWithClipPath(const QString& clipPath) const
{
    const int count = movie_->sampleCount();
    const auto segments =
        RQDVBreakDetector::segments(count, [this](int frame) { return recordingDateAtFrameNumber(frame); });
    const QVariant movie = QVariant::fromValue(movie_);
    QVariantList clips;
    if (segments.empty()) {
        clips.append(QVariantMap{{QStringLiteral("NSMovie"), movie}, {QStringLiteral("ClipPath"), clipPath}});
        return clips;
    }
    // Each recording as its first and last sample.
    for (const auto& segment : segments) {
        clips.append(QVariantMap{{QStringLiteral("InPoint"), segment.inPoint},
                                 {QStringLiteral("OutPoint"), segment.outPoint},
                                 {QStringLiteral("NSMovie"), movie},
                                 {QStringLiteral("ClipPath"), clipPath}});
    }
    return clips;
}

qint64 RQDVMovieInfo::movieTimeAtFrameNumber(int frameNumber) const
{
    if (frameNumber < 1 || movie_->sampleCount() == 0)
        return 0;
    // Frame n starts where sample n - 1 does: frame 2 is movie time 0 and
    // frame 1 lies one frame before it.
    const int frame = clampedFrameNumber(frameNumber);
    return movie_->sample(frame)->time - movie_->sample(1)->duration;
}

qint64 RQDVMovieInfo::movieDurationWithInPoint(int inPoint, int outPoint) const
{
    return movieTimeAtFrameNumber(outPoint) - movieTimeAtFrameNumber(inPoint);
}

qint64 RQDVMovieInfo::movieDurationWithFrameNumber(int frameNumber, int durationInFrames) const
{
    return movieDurationWithInPoint(frameNumber, frameNumber + durationInFrames);
}

int RQDVMovieInfo::frameNumberForMovieTime(qint64 movieTime) const
{
    const int sample = movie_->sampleAtTime(movieTime);
    if (sample == 0) {
        RQMediaEnvironment::console(QStringLiteral("got error converting movie time to a frame number"));
        return 1;
    }
    return sample;
}

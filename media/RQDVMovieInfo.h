#pragma once

#include "media/RQDVFrameParser.h"
#include "media/RQMovie.h"

#include <QImage>
#include <QVariantList>

#include <optional>

// Reads what one movie's DV video records: the DV frame info of any frame,
// frame images, durations, data sizes, the timecode track, and the recording
// breaks inside one file.
//
// Frame numbers count samples from 1, and the movie time of frame n is the
// start of sample n minus the duration of sample 1: frame 2 is movie time 0
// and frame 1 lies one frame before the start. Stored clip offsets follow
// this rule. Times are exact 64-bit integers in the movie's time scale.
// Used by one thread at a time.
class RQDVMovieInfo {
public:
    explicit RQDVMovieInfo(RQMoviePtr movie);

    const RQMoviePtr& movie() const { return movie_; }

    QSize previewImageSize() const;
    QSize previewAnamorphicImageSize() const;
    QImage firstFrameImage() const;
    QImage frameImageAtFrameNumber(int frameNumber) const;

    float durationInSeconds() const;
    int movieDurationInFrames() const;
    float durationInSecondsWithInPoint(int inPoint, int outPoint) const;
    qint64 movieDuration() const;
    qint64 sizeInBytes() const;
    qint64 sizeInBytesWithInPoint(int inPoint, int outPoint) const;

    std::optional<RQDVFrameInfo> firstFrameDVInfo() const; // read from frame 2
    std::optional<RQDVFrameInfo> lastFrameDVInfo() const;
    std::optional<RQDVFrameInfo> frameDVInfoAtFrameNumber(int frameNumber) const;
    // The recording date and time of exactly that frame (no timecode retries).
    std::optional<QDateTime> recordingDateAtFrameNumber(int frameNumber) const;

    std::optional<RQTimecode> firstFrameTimecodeFromTimecodeTrack() const;
    std::optional<RQTimecode> lastFrameTimecodeFromTimecodeTrack() const;
    std::optional<RQTimecode> timecodeFromTimecodeTrackAtFrameNumber(int frameNumber) const;

    // One clip info dictionary per recording: {"InPoint", "OutPoint",
    // "NSMovie" (RQMoviePtr), "ClipPath"}; a file of one recording gives one
    // dictionary with only "NSMovie" and "ClipPath".
    QVariantList detectTimecodeBreaksWithClipPath(const QString& clipPath) const;

    qint64 movieTimeAtFrameNumber(int frameNumber) const;
    qint64 movieDurationWithFrameNumber(int frameNumber, int durationInFrames) const;
    int frameNumberForMovieTime(qint64 movieTime) const;

private:
    int clampedFrameNumber(int frameNumber) const;
    std::optional<RQDVFrameInfo> frameInfo(int frameNumber) const;
    qint64 movieDurationWithInPoint(int inPoint, int outPoint) const;
    QImage imageForInfo(int frameNumber, const std::optional<RQDVFrameInfo>& info) const;

    RQMoviePtr movie_;
};

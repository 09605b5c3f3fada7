#pragma once

#include "catalog/model/RQTimecode.h"

#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class RQMovieSource;
struct AVFormatContext;
struct AVStream;

// A movie's video track as a table of samples, read through libavformat:
// raw DV files (one sample per fixed-size frame, found without the demuxer)
// and QuickTime movies (the demuxer's sample index; data references are
// followed). A movie may also be built from segments of other movies, which
// is how the segment of a split clip and the combined movie of several clips
// are made; such a movie keeps its sources open for as long as it lives.
//
// Times are in the movie's time scale (ticks per second), 64-bit and exact;
// sample numbers count from 1. A movie is used by one thread at a time.
class RQMovie {
public:
    struct Sample {
        qint64 time = 0;       // start, movie time
        qint64 duration = 0;   // movie time
        qint32 size = 0;       // bytes
        qint64 position = 0;   // byte offset in its source file
        qint64 sourceTime = 0; // demuxer timestamp in a QuickTime source
        int source = 0;        // index into the movie's sources
    };

    // The bytes of one sample. Bytes mapped from a raw DV file stay valid as
    // long as this object lives, even when the movie is gone.
    class FrameBytes {
    public:
        FrameBytes() = default;
        FrameBytes(std::shared_ptr<const void> owner, std::span<const std::uint8_t> bytes)
            : owner_(std::move(owner)), bytes_(bytes)
        {
        }
        std::span<const std::uint8_t> bytes() const { return bytes_; }
        qsizetype size() const { return qsizetype(bytes_.size()); }

    private:
        std::shared_ptr<const void> owner_;
        std::span<const std::uint8_t> bytes_;
    };

    // Opens a raw DV file or a QuickTime movie; null with a reason on failure.
    // Only regular files open, and data references to other files are not
    // followed: a movie from outside reads only its own bytes.
    static std::shared_ptr<RQMovie> open(const QString& path, QString* error = nullptr);
    // A reference movie this application wrote (RQReferenceMovieWriter): its
    // samples are read from the regular file its data reference names.
    static std::shared_ptr<RQMovie> openReferenceMovie(const QString& path, QString* error = nullptr);
    // An empty movie with the given time scale, to append segments to.
    static std::shared_ptr<RQMovie> create(qint64 timeScale);

    ~RQMovie();
    RQMovie(const RQMovie&) = delete;
    RQMovie& operator=(const RQMovie&) = delete;

    // Appends the samples of `source` that start in [start, start + duration)
    // at the end of this movie, their times rescaled to this movie's scale.
    // A negative start is clamped to 0 while the duration is kept, so the
    // movie time of frame 1 (one frame before the start) still covers every
    // frame asked for. The timecode track comes along when this movie has none.
    // Answers 0, or InvalidSegment (and appends nothing) when no sample of
    // the source starts in the stretch.
    static constexpr int InvalidSegment = -2014;
    int appendSegment(const RQMovie& source, qint64 start, qint64 duration);
    // A new movie holding only the segment.
    std::shared_ptr<RQMovie> segment(qint64 start, qint64 duration) const;

    QString path() const { return path_; } // the file opened; empty for a built movie
    bool isRawDV() const;
    qint64 timeScale() const { return timeScale_; }
    qint64 duration() const; // end of the last sample
    float durationInSeconds() const;
    bool hasVideo() const { return !samples_.empty(); }
    int sampleCount() const { return int(samples_.size()); }
    const Sample* sample(int number) const; // null outside 1..sampleCount
    // The file a sample is read from (its position counts in that file); empty outside 1..sampleCount.
    QString samplePath(int number) const;
    // The sample holding `time`: the first for earlier times, 0 without samples
    // or past the end.
    int sampleAtTime(qint64 time) const;
    // Total size of samples first..last-1 (last may be sampleCount + 1).
    qint64 dataSize(int first, int last) const;

    // The whole sample; nothing with a reason when it cannot be read.
    std::optional<FrameBytes> frameBytes(int number, QString* error = nullptr) const;

    // The start of the movie's timecode track and the timecode at a movie time
    // (nothing without a track or before its start).
    bool hasTimecodeTrack() const { return timecodeTrack_ != nullptr; }
    std::optional<RQTimecode> timecodeAtTime(qint64 time) const;

    // Decoded and scaled pictures; an empty size keeps the natural size. A null
    // image when the sample cannot be read or decoded.
    QImage imageAtSample(int number, QSize size = {}) const;
    QImage imageAtFrameNumber(int number, QSize size = {}) const; // frame 0 is taken as 1
    QImage imageAtTime(qint64 time, QSize size = {}) const;
    QImage firstFrameImage(QSize size = {}) const; // at movie time 1
    QImage imageAtCurrentTime(QSize size = {}) const;

    qint64 currentTime() const { return currentTime_; }
    void setCurrentTime(qint64 time) { currentTime_ = time; }

private:
    static std::shared_ptr<RQMovie> openFile(const QString& path, bool followReferences, QString* error);
    struct TimecodeTrack;

    RQMovie() = default;
    bool readRawDV(const std::shared_ptr<RQMovieSource>& source, QString* error);
    bool readSampleIndex(const std::shared_ptr<RQMovieSource>& source, QString* error);
    void readTimecodeTrack(AVFormatContext* format, AVStream* video);

    QString path_;
    qint64 timeScale_ = 1;
    std::vector<Sample> samples_;
    std::vector<std::shared_ptr<RQMovieSource>> sources_;
    std::shared_ptr<TimecodeTrack> timecodeTrack_;
    qint64 currentTime_ = 0;
};

using RQMoviePtr = std::shared_ptr<RQMovie>;
Q_DECLARE_METATYPE(RQMoviePtr)

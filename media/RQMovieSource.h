#pragma once

#include "media/RQMovie.h"

#include <QFile>

#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/timecode.h>
#include <libswscale/swscale.h>
}

// One file a movie's samples come from, with what reading it needs: the
// memory map of a raw DV file, or the demuxer of a QuickTime movie, and a
// decoder and scaler made on the first picture asked for. A QuickTime movie
// whose samples are in its own file (the first sample read through the
// demuxer is found at its index position) is then read through a memory map
// as well; one whose samples lie elsewhere (data references) stays with the
// demuxer, which reads in sample order without seeking when the samples asked
// for follow each other.
// Shared by every movie built from segments of it; used by one thread at a time.
class RQMovieSource : public std::enable_shared_from_this<RQMovieSource> {
public:
    RQMovieSource() = default;
    ~RQMovieSource();
    RQMovieSource(const RQMovieSource&) = delete;
    RQMovieSource& operator=(const RQMovieSource&) = delete;

    static QString errorText(int code);

    std::optional<RQMovie::FrameBytes> read(const RQMovie::Sample& sample, QString* error);
    QImage decode(std::span<const std::uint8_t> bytes, QSize size);

    QString path;
    bool raw = false;
    QFile file;
    uchar* map = nullptr;
    qint64 mapSize = 0;
    AVFormatContext* format = nullptr;
    int videoStream = -1;
    AVCodecID codecId = AV_CODEC_ID_NONE;
    struct IndexEntry {
        qint64 timestamp;
        qint64 position;
        int size;
    };
    std::vector<IndexEntry> index; // a QuickTime movie's samples by demuxer timestamp

private:
    std::optional<RQMovie::FrameBytes> readRaw(const RQMovie::Sample& sample, QString* error);
    std::optional<RQMovie::FrameBytes> readMapped(const RQMovie::Sample& sample, QString* error);
    std::optional<RQMovie::FrameBytes> readPacket(const RQMovie::Sample& sample, QString* error);
    void chooseAccess(const RQMovie::Sample& sample, const RQMovie::FrameBytes& read);
    bool openDecoder();

    enum class Access { Undecided, Mapped, Demuxer };
    Access access_ = Access::Undecided;
    size_t nextIndex_ = size_t(-1);
    AVPacket* packet_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    AVFrame* picture_ = nullptr;
    SwsContext* scaler_ = nullptr;
};

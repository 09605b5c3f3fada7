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
// memory map of a raw DV file, or the demuxer of a QuickTime movie (read in
// sample order without seeking when the samples asked for follow each
// other), and a decoder and scaler made on the first picture asked for.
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
    AVFormatContext* format = nullptr;
    int videoStream = -1;
    AVCodecID codecId = AV_CODEC_ID_NONE;
    std::vector<std::pair<qint64, int>> timestamps;  // demuxer timestamp and size of each sample

private:
    std::optional<RQMovie::FrameBytes> readRaw(const RQMovie::Sample& sample, QString* error);
    std::optional<RQMovie::FrameBytes> readPacket(const RQMovie::Sample& sample, QString* error);
    bool openDecoder();

    size_t nextIndex_ = size_t(-1);
    AVPacket* packet_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    AVFrame* picture_ = nullptr;
    SwsContext* scaler_ = nullptr;
};

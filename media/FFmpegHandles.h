#pragma once

#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// Owners of FFmpeg objects for std::unique_ptr, each releasing its object with
// the call FFmpeg documents for it, and the one way an FFmpeg error code becomes
// a readable detail. Shared by the encoders, the movie writer and the fixtures.
namespace ffmpeg {

struct InputClose {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoFree {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};

// Sets *detail to "what: FFmpeg's text for error" and answers the error.
inline int fail(int error, QString* detail, const QString& what)
{
    if (detail) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(error, text, sizeof text);
        *detail = QStringLiteral("%1: %2").arg(what, QString::fromUtf8(text));
    }
    return error;
}

} // namespace ffmpeg

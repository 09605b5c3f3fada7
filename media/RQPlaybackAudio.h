#pragma once

#include "media/FFmpegHandles.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The sound of one file as the player plays it: 16-bit interleaved stereo at
// 48 kHz (libswresample converts whatever the file holds), from any point in
// seconds on. A raw DV file's sound comes out of its DIF blocks through the
// DV demuxer. One thread at a time.
class RQPlaybackAudio {
public:
    static constexpr int SampleRate = 48000;
    static constexpr int Channels = 2;
    static constexpr int BytesPerFrame = Channels * 2;

    // Null when the file has no sound or cannot be read.
    static std::unique_ptr<RQPlaybackAudio> open(const QString& path);
    ~RQPlaybackAudio();
    RQPlaybackAudio(const RQPlaybackAudio&) = delete;
    RQPlaybackAudio& operator=(const RQPlaybackAudio&) = delete;

    // The next read starts at this time of the file, in seconds.
    void seek(double seconds);
    // Up to maxFrames sample frames; empty at the end of the sound.
    QByteArray read(int maxFrames);

private:
    RQPlaybackAudio() = default;
    bool decodeMore();

    std::unique_ptr<AVFormatContext, ffmpeg::InputClose> m_format;
    std::unique_ptr<AVCodecContext, ffmpeg::CodecContextFree> m_decoder;
    std::unique_ptr<SwrContext, ffmpeg::SwrFree> m_resampler;
    std::unique_ptr<AVPacket, ffmpeg::PacketFree> m_packet;
    std::unique_ptr<AVFrame, ffmpeg::FrameFree> m_frame;
    int m_stream = -1;
    QByteArray m_pending;
    qint64 m_skipFrames = 0; // output frames before the time sought
    double m_seekSeconds = 0;
    bool m_needsStart = true;
    bool m_ended = false;
};

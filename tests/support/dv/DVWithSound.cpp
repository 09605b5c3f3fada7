/*
 * Writes PAL frames to a raw DV file through libavformat's DV muxer, adding a 440 Hz stereo tone
 * at 48000 Hz. Each picture is followed by exactly its own share of sound, and a failure reported
 * through check() throws. The frame size and rate are fixed, so NTSC frames do not fit here.
 */
#include "tests/support/dv/DVWithSound.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <stdexcept>

extern "C" {
#include <libavformat/avformat.h>
}

namespace rqtest {

namespace {

// Libav calls report errors as negative numbers; zero and above pass.
void check(int result, const char* what)
{
    if (result < 0)
        throw std::runtime_error(std::string("DV with sound: ") + what);
}

} // namespace

void writeDVWithTone(const std::vector<QByteArray>& frames, const QString& path)
{
    AVFormatContext* out = nullptr;
    const QByteArray name = QFile::encodeName(path);
    check(avformat_alloc_output_context2(&out, nullptr, "dv", name.constData()), "no DV muxer");
    // Closes the file and frees the context on return and on a throw alike. If the file was never
    // opened, `pb` is null, which avio_closep() accepts.
    struct Closer {
        AVFormatContext* out;
        ~Closer()
        {
            avio_closep(&out->pb);
            avformat_free_context(out);
        }
    } closer{out};
    AVStream* video = avformat_new_stream(out, nullptr);
    video->time_base = {1, 25};
    video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    video->codecpar->codec_id = AV_CODEC_ID_DVVIDEO;
    video->codecpar->width = 720;
    video->codecpar->height = 576;
    video->codecpar->format = AV_PIX_FMT_YUV420P;
    AVStream* audio = avformat_new_stream(out, nullptr);
    audio->time_base = {1, 48000};
    audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    audio->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    audio->codecpar->sample_rate = 48000;
    audio->codecpar->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    check(avio_open(&out->pb, name.constData(), AVIO_FLAG_WRITE), "cannot open the file");
    check(avformat_write_header(out, nullptr), "cannot write the header");
    AVPacket* packet = av_packet_alloc();
    for (size_t i = 0; i < frames.size(); ++i) {
        av_new_packet(packet, int(frames[i].size()));
        std::memcpy(packet->data, frames[i].constData(), size_t(frames[i].size()));
        packet->stream_index = video->index;
        packet->pts = packet->dts = int64_t(i);
        int result = av_write_frame(out, packet);
        if (result >= 0) {
            // 48000 samples over 25 frames make 1920 per frame, at 4 bytes for two 16-bit
            // channels.
            av_new_packet(packet, 1920 * 4);
            auto* samples = reinterpret_cast<int16_t*>(packet->data);
            // The phase comes from the sample's number in the whole file, so the tone runs on
            // smoothly from one frame to the next. Both channels get the same value, at most 8000
            // either way.
            for (int k = 0; k < 1920; ++k)
                samples[2 * k] = samples[2 * k + 1] =
                    int16_t(8000 * std::sin(2 * M_PI * 440 * (int(i) * 1920 + k) / 48000.0));
            packet->stream_index = audio->index;
            packet->pts = packet->dts = int64_t(i) * 1920;
            result = av_write_frame(out, packet);
        }
        if (result < 0) {
            // The packet is not covered by Closer, so it must be freed before check() throws.
            av_packet_free(&packet);
            check(result, "cannot write a frame");
        }
    }
    av_packet_free(&packet);
    check(av_write_trailer(out), "cannot finish the file");
}

} // namespace rqtest

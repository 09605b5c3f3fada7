/*
 * Paints numbers into video pictures as grids of black and white blocks, encodes them to raw DV or
 * to an H.264 QuickTime movie, and reads such a number back from a decoded image. Both writers
 * take their pictures from makePicture and repaint the same one for each frame. The painter and
 * the reader share one grid layout, so a change to either must be made in both. Library failures
 * that are checked end in fail, which throws, and the smart pointers then release whatever was
 * already set up.
 */
#include "tests/support/dv/NumberedMovie.h"

#include "media/FFmpegHandles.h"

#include <QFile>

#include <cmath>
#include <memory>
#include <stdexcept>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace rqtest {

namespace {
// Four by four blocks hold 16 bits, so 0 to 65535 can be told apart; a larger number shows only
// its low 16 bits.
constexpr int Grid = 4;

// Being noreturn, this lets callers use a pointer or result right after the check. A code of 0
// adds no libav text to the message.
[[noreturn]] void fail(const char* what, int code = 0)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (code)
        av_make_error_string(text, sizeof text, code);
    throw std::runtime_error(std::string(what) + " " + text);
}

void paint(AVFrame* picture, int number)
{
    for (int y = 0; y < picture->height; ++y) {
        // Rows are stepped by linesize, not width, because libav may pad each row for alignment.
        std::uint8_t* row = picture->data[0] + y * picture->linesize[0];
        for (int x = 0; x < picture->width; ++x) {
            // Integer division turns a pixel into its block. In a 720x576 picture, pixel (200,
            // 300) is in column 800 / 720 = 1 and row 1200 / 576 = 2, which gives bit 2 * 4 + 1 =
            // 9.
            const int bit = (y * Grid / picture->height) * Grid + x * Grid / picture->width;
            // 235 and 16 are white and black in limited-range video luma.
            row[x] = (number >> bit) & 1 ? 235 : 16;
        }
    }
    const bool halfHeight = picture->format == AV_PIX_FMT_YUV420P;
    // 4:1:1 has a quarter of the width and the full height in chroma, 4:2:0 half of both. At 720
    // pixels wide that is 180x480 for the NTSC picture and 360x288 for the PAL one.
    const int chromaWidth = picture->format == AV_PIX_FMT_YUV411P ? picture->width / 4 : picture->width / 2;
    const int chromaHeight = halfHeight ? picture->height / 2 : picture->height;
    // 128 is neutral chroma, so the blocks stay gray and qGray in numberIn reads plain brightness.
    for (int plane = 1; plane <= 2; ++plane)
        for (int y = 0; y < chromaHeight; ++y)
            std::fill_n(picture->data[plane] + y * picture->linesize[plane], chromaWidth, 128);
}

std::unique_ptr<AVFrame, ffmpeg::FrameFree> makePicture(AVPixelFormat format, int width, int height)
{
    std::unique_ptr<AVFrame, ffmpeg::FrameFree> picture(av_frame_alloc());
    // Format and size must be set before av_frame_get_buffer, which works out the planes and their
    // sizes from them.
    picture->format = format;
    picture->width = width;
    picture->height = height;
    if (const int result = av_frame_get_buffer(picture.get(), 0); result < 0)
        fail("no picture buffer", result);
    return picture;
}
} // namespace

int NumberedMovie::numberIn(const QImage& image)
{
    if (image.isNull())
        return -1;
    int number = 0;
    for (int bit = 0; bit < Grid * Grid; ++bit) {
        // Samples the middle of each block, away from edges blurred by compression. In a 320x240
        // image, bit 6 is column 2, row 1, so x = 5 * 320 / 8 = 200 and y = 3 * 240 / 8 = 90.
        const int x = (bit % Grid * 2 + 1) * image.width() / (Grid * 2);
        const int y = (bit / Grid * 2 + 1) * image.height() / (Grid * 2);
        const int gray = qGray(image.pixel(x, y));
        // Above 170 is a one and up to 85 a zero. A gray between them belongs to no block, so the
        // whole image counts as unnumbered. An all-black image still reads as 0.
        if (gray > 170)
            number |= 1 << bit;
        else if (gray > 85)
            return -1;
    }
    return number;
}

void NumberedMovie::writeRawDV(const QString& path) const
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_DVVIDEO);
    if (!codec)
        fail("no DV encoder");
    std::unique_ptr<AVCodecContext, ffmpeg::CodecContextFree> context(avcodec_alloc_context3(codec));
    context->width = 720;
    context->height = pal ? 576 : 480;
    context->pix_fmt = pal ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV411P;
    context->time_base = pal ? AVRational{1, 25} : AVRational{1001, 30000};
    context->sample_aspect_ratio = pal ? AVRational{16, 15} : AVRational{8, 9};
    if (const int result = avcodec_open2(context.get(), codec, nullptr); result < 0)
        fail("cannot open the DV encoder", result);
    auto picture = makePicture(context->pix_fmt, context->width, context->height);
    std::unique_ptr<AVPacket, ffmpeg::PacketFree> packet(av_packet_alloc());
    // The file is opened, and an old one truncated, only after the encoder is ready, so an encoder
    // failure leaves an existing file alone.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail("cannot write the DV file");
    for (int i = 0; i < frames; ++i) {
        paint(picture.get(), firstNumber + i);
        picture->pts = i;
        // DV codes each picture by itself, so every frame sent gives its packet at once. There is
        // nothing to flush after the loop, and a missing packet counts as a failure.
        int result = avcodec_send_frame(context.get(), picture.get());
        if (result >= 0)
            result = avcodec_receive_packet(context.get(), packet.get());
        if (result < 0)
            fail("cannot encode a DV frame", result);
        // Raw DV has no container: the file is just the encoded frames one after another.
        file.write(reinterpret_cast<const char*>(packet->data), packet->size);
        av_packet_unref(packet.get());
    }
}

namespace {
struct H264Writer {
    // avformat_free_context does not close the output file, so the deleter closes it first. This
    // also covers a throw halfway through writeH264.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> format{nullptr, [](AVFormatContext* f) {
                                                                            if (f && f->pb)
                                                                                avio_closep(&f->pb);
                                                                            avformat_free_context(f);
                                                                        }};
    std::unique_ptr<AVCodecContext, ffmpeg::CodecContextFree> video;
    std::unique_ptr<AVCodecContext, ffmpeg::CodecContextFree> audio;
    // Both streams belong to the format context and are freed with it.
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;

    // Sends one frame and writes every packet the encoder then has ready, which may be none or
    // several. A null frame starts the flush that brings out delayed pictures.
    void drain(AVCodecContext* codec, AVStream* stream, AVFrame* frame)
    {
        int result = avcodec_send_frame(codec, frame);
        if (result < 0)
            fail("cannot encode", result);
        std::unique_ptr<AVPacket, ffmpeg::PacketFree> packet(av_packet_alloc());
        // A negative result ends the loop: EAGAIN when the encoder wants another frame,
        // AVERROR_EOF when a flush is complete.
        while ((result = avcodec_receive_packet(codec, packet.get())) >= 0) {
            // The muxer may replace the stream's time base when the header is written, so it is
            // read afresh here. If 1/15 became 1/15360, a timestamp of 3 would become 3072.
            av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if ((result = av_interleaved_write_frame(format.get(), packet.get())) < 0)
                fail("cannot write a packet", result);
        }
    }
};
} // namespace

void NumberedMovie::writeH264(const QString& path) const
{
    H264Writer w;
    AVFormatContext* format = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (const int result = avformat_alloc_output_context2(&format, nullptr, "mov", name.constData());
        result < 0)
        fail("no mov muxer", result);
    w.format.reset(format);
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        fail("no H.264 encoder");
    w.video.reset(avcodec_alloc_context3(codec));
    AVCodecContext* v = w.video.get();
    v->width = 320;
    v->height = 240;
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    v->time_base = {1, fps};
    v->framerate = {fps, 1};
    v->gop_size = keyInterval;
    v->keyint_min = keyInterval;
    v->max_b_frames = 2;
    // MOV keeps the H.264 parameter sets in the track header instead of the stream, so this flag
    // must be set before the encoder is opened.
    v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(v->priv_data, "preset", "ultrafast", 0);
    // The ultrafast preset turns B-frames off, so they are asked for again here. Without scene
    // cuts, the changing blocks cannot cause extra key frames, and keyInterval alone places them.
    av_opt_set(v->priv_data, "x264-params", "bframes=2:scenecut=0", 0);
    if (const int result = avcodec_open2(v, codec, nullptr); result < 0)
        fail("cannot open the H.264 encoder", result);
    w.videoStream = avformat_new_stream(format, nullptr);
    w.videoStream->time_base = v->time_base;
    avcodec_parameters_from_context(w.videoStream->codecpar, v);
    if (sound) {
        const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        w.audio.reset(avcodec_alloc_context3(pcm));
        AVCodecContext* a = w.audio.get();
        a->sample_fmt = AV_SAMPLE_FMT_S16;
        a->sample_rate = 48000;
        a->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        a->time_base = {1, 48000};
        if (const int result = avcodec_open2(a, pcm, nullptr); result < 0)
            fail("cannot open the PCM encoder", result);
        w.audioStream = avformat_new_stream(format, nullptr);
        w.audioStream->time_base = a->time_base;
        avcodec_parameters_from_context(w.audioStream->codecpar, a);
    }
    if (const int result = avio_open(&format->pb, name.constData(), AVIO_FLAG_WRITE); result < 0)
        fail("cannot open the movie file", result);
    if (const int result = avformat_write_header(format, nullptr); result < 0)
        fail("cannot write the header", result);
    auto picture = makePicture(AV_PIX_FMT_YUV420P, 320, 240);
    std::unique_ptr<AVFrame, ffmpeg::FrameFree> samples(av_frame_alloc());
    // At 15 fps each picture comes with 48000 / 15 = 3200 samples per channel.
    const int perFrame = 48000 / fps;
    for (int i = 0; i < frames; ++i) {
        // The encoder may still hold a reference to the last picture while it orders B-frames.
        // This gives a private copy then, so painting does not alter a queued picture.
        av_frame_make_writable(picture.get());
        paint(picture.get(), firstNumber + i);
        picture->pts = i;
        w.drain(v, w.videoStream, picture.get());
        if (sound) {
            av_frame_unref(samples.get());
            samples->format = AV_SAMPLE_FMT_S16;
            samples->sample_rate = 48000;
            samples->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
            samples->nb_samples = perFrame;
            av_frame_get_buffer(samples.get(), 0);
            auto* data = reinterpret_cast<std::int16_t*>(samples->data[0]);
            // The phase comes from the sample's position in the whole movie, so the tone runs on
            // without clicks between frames. Left and right are interleaved and equal.
            for (int s = 0; s < perFrame; ++s)
                data[2 * s] = data[2 * s + 1] =
                    std::int16_t(8000 * std::sin(2 * M_PI * 440 * double(i * perFrame + s) / 48000));
            samples->pts = qint64(i) * perFrame;
            w.drain(w.audio.get(), w.audioStream, samples.get());
        }
    }
    // Both encoders are flushed before the trailer, because the last pictures may still be waiting
    // in the video encoder and the trailer writes the index of all packets.
    w.drain(v, w.videoStream, nullptr);
    if (sound)
        w.drain(w.audio.get(), w.audioStream, nullptr);
    if (const int result = av_write_trailer(format); result < 0)
        fail("cannot write the trailer", result);
}

} // namespace rqtest

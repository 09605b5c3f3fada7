#include "media/PreviewMovieWriter.h"

#include "media/FFmpegHandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace ffmpeg;

struct PreviewMovieWriter::State {
    AVFormatContext* format = nullptr;
    bool fileOpen = false;
    std::unique_ptr<AVCodecContext, CodecContextFree> video;
    std::unique_ptr<AVCodecContext, CodecContextFree> audio;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    std::unique_ptr<SwrContext, SwrFree> resampler;
    std::unique_ptr<AVAudioFifo, FifoFree> fifo;
    std::unique_ptr<AVFrame, FrameFree> audioFrame;
    std::unique_ptr<AVPacket, PacketFree> videoPacket{av_packet_alloc()};
    std::unique_ptr<AVPacket, PacketFree> audioPacket{av_packet_alloc()};
    int64_t audioPts = 0;

    // The sound encoder's thread (see audioLoop()); the muxer is shared under muxMutex.
    std::mutex muxMutex;
    std::mutex fifoMutex;
    std::condition_variable fifoReady;
    bool audioInputEnded = false;
    bool stopAudio = false;
    std::atomic_int audioError{0};
    std::thread audioWorker;

    // Ends the sound thread: at once when discarding, else once the fifo holds
    // less than a frame.
    void stopAudioWorker(bool discard);

    ~State()
    {
        stopAudioWorker(true);
        if (format) {
            if (fileOpen)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

PreviewMovieWriter::PreviewMovieWriter() : m_state(std::make_unique<State>()) {}

PreviewMovieWriter::~PreviewMovieWriter()
{
    // Before the state goes: the sound thread works on it.
    m_state->stopAudioWorker(true);
}

int PreviewMovieWriter::open(const QString& path, const char* formatName,
                             const PreviewEncoder::Options& options, const Video& video,
                             const std::optional<Audio>& audio, QString* detail)
{
    State& s = *m_state;
    const QByteArray encodedPath = path.toUtf8();
    int err = avformat_alloc_output_context2(&s.format, nullptr, formatName, encodedPath.constData());
    if (err < 0)
        return fail(err, detail, QStringLiteral("no muxer for %1").arg(QString::fromLatin1(formatName)));
    const bool globalHeader = s.format->oformat->flags & AVFMT_GLOBALHEADER;

    const AVCodec* videoCodec = options.codec == PreviewEncoder::Codec::Mpeg4
                                    ? avcodec_find_encoder(AV_CODEC_ID_MPEG4)
                                    : avcodec_find_encoder_by_name("libx264");
    if (!videoCodec)
        return fail(AVERROR_ENCODER_NOT_FOUND, detail, QStringLiteral("no video encoder"));
    s.video.reset(avcodec_alloc_context3(videoCodec));
    AVCodecContext* v = s.video.get();
    v->width = video.size.width();
    v->height = video.size.height();
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    v->sample_aspect_ratio = video.sampleAspectRatio;
    v->framerate = video.frameRate;
    v->time_base = av_inv_q(video.frameRate);
    v->thread_count = options.threads;
    const double fps = av_q2d(video.frameRate);
    v->gop_size =
        options.keyFrameInterval > 0 ? options.keyFrameInterval : std::max(1, int(std::lround(fps * 10)));
    const int quality = std::clamp(options.quality, 0, 0x3FF);
    if (options.videoBitRate > 0) {
        v->bit_rate = options.videoBitRate;
    } else if (options.codec == PreviewEncoder::Codec::Mpeg4) {
        v->flags |= AV_CODEC_FLAG_QSCALE;
        v->global_quality = FF_QP2LAMBDA * (31 - quality * 29 / 0x3FF);
    } else {
        av_opt_set_double(v->priv_data, "crf", 35.0 - 15.0 * quality / 0x3FF, 0);
    }
    if (options.codec == PreviewEncoder::Codec::Mpeg4)
        v->max_b_frames = 0;
    if (globalHeader)
        v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((err = avcodec_open2(v, videoCodec, nullptr)) < 0)
        return fail(err, detail, QStringLiteral("cannot open the video encoder"));
    s.videoStream = avformat_new_stream(s.format, nullptr);
    if (!s.videoStream)
        return fail(AVERROR(ENOMEM), detail, QStringLiteral("no video stream"));
    s.videoStream->time_base = v->time_base;
    s.videoStream->sample_aspect_ratio = v->sample_aspect_ratio;
    avcodec_parameters_from_context(s.videoStream->codecpar, v);

    if (audio) {
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!aac)
            return fail(AVERROR_ENCODER_NOT_FOUND, detail, QStringLiteral("no AAC encoder"));
        s.audio.reset(avcodec_alloc_context3(aac));
        AVCodecContext* a = s.audio.get();
        a->sample_fmt = AV_SAMPLE_FMT_FLTP;
        a->sample_rate = audio->sampleRate;
        if (audio->layout.nb_channels >= 2)
            a->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        else
            a->ch_layout = AV_CHANNEL_LAYOUT_MONO;
        a->bit_rate = options.audioBitRate;
        a->time_base = AVRational{1, audio->sampleRate};
        if (globalHeader)
            a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((err = avcodec_open2(a, aac, nullptr)) < 0)
            return fail(err, detail, QStringLiteral("cannot open the AAC encoder"));
        s.audioStream = avformat_new_stream(s.format, nullptr);
        if (!s.audioStream)
            return fail(AVERROR(ENOMEM), detail, QStringLiteral("no audio stream"));
        s.audioStream->time_base = a->time_base;
        avcodec_parameters_from_context(s.audioStream->codecpar, a);

        SwrContext* swr = nullptr;
        AVChannelLayout inputLayout = audio->layout;
        err = swr_alloc_set_opts2(&swr, &a->ch_layout, a->sample_fmt, a->sample_rate, &inputLayout,
                                  audio->format, audio->sampleRate, 0, nullptr);
        s.resampler.reset(swr);
        if (err < 0 || (err = swr_init(swr)) < 0)
            return fail(err, detail, QStringLiteral("cannot convert the sound"));
        s.fifo.reset(av_audio_fifo_alloc(a->sample_fmt, a->ch_layout.nb_channels, a->frame_size * 4));
        s.audioFrame.reset(av_frame_alloc());
        if (!s.fifo || !s.audioFrame)
            return fail(AVERROR(ENOMEM), detail, QStringLiteral("out of memory"));
    }

    if ((err = avio_open(&s.format->pb, encodedPath.constData(), AVIO_FLAG_WRITE)) < 0)
        return fail(err, detail, QStringLiteral("cannot write %1").arg(path));
    s.fileOpen = true;
    if ((err = avformat_write_header(s.format, nullptr)) < 0)
        return fail(err, detail, QStringLiteral("cannot write the movie header"));
    return 0;
}

int PreviewMovieWriter::drain(bool video)
{
    State& s = *m_state;
    AVCodecContext* codec = video ? s.video.get() : s.audio.get();
    AVStream* stream = video ? s.videoStream : s.audioStream;
    AVPacket* packet = video ? s.videoPacket.get() : s.audioPacket.get();
    for (;;) {
        int err = avcodec_receive_packet(codec, packet);
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
            return 0;
        if (err < 0)
            return err;
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        std::lock_guard lock(s.muxMutex);
        if ((err = av_interleaved_write_frame(s.format, packet)) < 0)
            return err;
    }
}

int PreviewMovieWriter::writeVideo(AVFrame* frame, int64_t pts)
{
    frame->pts = pts;
    int err = avcodec_send_frame(m_state->video.get(), frame);
    return err < 0 ? err : drain(true);
}

int PreviewMovieWriter::convertAudio(const uint8_t* const* data, int sampleCount)
{
    State& s = *m_state;
    const int room = swr_get_out_samples(s.resampler.get(), sampleCount);
    if (room <= 0)
        return room;
    uint8_t** converted = nullptr;
    int err = av_samples_alloc_array_and_samples(&converted, nullptr, s.audio->ch_layout.nb_channels, room,
                                                 s.audio->sample_fmt, 0);
    if (err < 0)
        return err;
    const int made =
        swr_convert(s.resampler.get(), converted, room, const_cast<const uint8_t**>(data), sampleCount);
    if (made > 0) {
        std::lock_guard lock(s.fifoMutex);
        err = av_audio_fifo_write(s.fifo.get(), reinterpret_cast<void**>(converted), made);
    } else {
        err = made;
    }
    av_freep(&converted[0]);
    av_freep(&converted);
    s.fifoReady.notify_one();
    return err < 0 ? err : 0;
}

int PreviewMovieWriter::writeAudio(const uint8_t* const* data, int sampleCount)
{
    State& s = *m_state;
    if (!s.audio || sampleCount <= 0)
        return 0;
    if (const int err = s.audioError.load(); err < 0)
        return err;
    if (!s.audioWorker.joinable())
        s.audioWorker = std::thread([this] { audioLoop(); });
    return convertAudio(data, sampleCount);
}

int PreviewMovieWriter::encodeAudioFrame(int count)
{
    State& s = *m_state;
    AVCodecContext* a = s.audio.get();
    AVFrame* frame = s.audioFrame.get();
    av_frame_unref(frame);
    frame->nb_samples = count;
    frame->format = a->sample_fmt;
    frame->sample_rate = a->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &a->ch_layout);
    int err = av_frame_get_buffer(frame, 0);
    if (err < 0)
        return err;
    {
        std::lock_guard lock(s.fifoMutex);
        av_audio_fifo_read(s.fifo.get(), reinterpret_cast<void**>(frame->data), count);
    }
    frame->pts = s.audioPts;
    s.audioPts += count;
    if ((err = avcodec_send_frame(a, frame)) < 0)
        return err;
    return drain(false);
}

void PreviewMovieWriter::audioLoop()
{
    // The AAC encoder is as slow as the picture work, so it runs beside it,
    // taking whole encoder frames from the fifo as they fill up.
    State& s = *m_state;
    const int frameSize = s.audio->frame_size > 0 ? s.audio->frame_size : 1024;
    for (;;) {
        {
            std::unique_lock lock(s.fifoMutex);
            s.fifoReady.wait(lock, [&] {
                return s.stopAudio || s.audioInputEnded || av_audio_fifo_size(s.fifo.get()) >= frameSize;
            });
            if (s.stopAudio || av_audio_fifo_size(s.fifo.get()) < frameSize)
                return; // stopped, or only the last short frame is left for finish()
        }
        if (const int err = encodeAudioFrame(frameSize); err < 0) {
            s.audioError = err;
            return;
        }
    }
}

void PreviewMovieWriter::State::stopAudioWorker(bool discard)
{
    if (!audioWorker.joinable())
        return;
    {
        std::lock_guard lock(fifoMutex);
        (discard ? stopAudio : audioInputEnded) = true;
    }
    fifoReady.notify_one();
    audioWorker.join();
}

int PreviewMovieWriter::finish()
{
    State& s = *m_state;
    int err = avcodec_send_frame(s.video.get(), nullptr);
    if (err < 0 || (err = drain(true)) < 0)
        return err;
    if (s.audio) {
        // What the resampler still holds, then every full frame, then the last short one.
        if ((err = convertAudio(nullptr, 0)) < 0)
            return err;
        s.stopAudioWorker(false);
        if ((err = s.audioError.load()) < 0)
            return err;
        while (const int left = av_audio_fifo_size(s.fifo.get())) {
            if ((err = encodeAudioFrame(
                     std::min(left, s.audio->frame_size > 0 ? s.audio->frame_size : 1024))) < 0)
                return err;
        }
        if ((err = avcodec_send_frame(s.audio.get(), nullptr)) < 0 || (err = drain(false)) < 0)
            return err;
    }
    if ((err = av_write_trailer(s.format)) < 0)
        return err;
    s.fileOpen = false;
    return avio_closep(&s.format->pb);
}

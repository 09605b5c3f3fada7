#include "media/PreviewEncoder.h"

#include "media/FFmpegHandles.h"
#include "media/PreviewMovieWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr int kLargestSide = 4096;

using namespace ffmpeg;

using Decoder = std::unique_ptr<AVCodecContext, CodecContextFree>;

Decoder openDecoder(const AVStream* stream, int& err)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        err = AVERROR_DECODER_NOT_FOUND;
        return nullptr;
    }
    Decoder decoder(avcodec_alloc_context3(codec));
    if (!decoder || (err = avcodec_parameters_to_context(decoder.get(), stream->codecpar)) < 0)
        return nullptr;
    decoder->thread_count = 0;
    if ((err = avcodec_open2(decoder.get(), codec, nullptr)) < 0)
        return nullptr;
    return decoder;
}

int64_t ceilDiv(int64_t a, int64_t b)
{
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// One run of encode(): the input side, frame selection and progress.
class Encoding {
public:
    Encoding(const PreviewEncoder::Source& source, const PreviewEncoder::Options& options,
             const PreviewEncoder::Progress& progress, const std::atomic_bool* cancel, QString* detail)
        : m_source(source), m_options(options), m_progress(progress), m_cancel(cancel), m_detail(detail)
    {
    }

    int run(const QString& destination);

private:
    int openInput();
    int writeTo(const QString& path, const char* formatName);
    // The output frames [first, last] that input frame n of the segment stands for.
    std::pair<int64_t, int64_t> outputFrames(int64_t n) const;
    int64_t frameIndex(int64_t timestamp) const;
    int videoFrame(AVFrame* frame);
    int audioFrame(AVFrame* frame, bool& past);
    int receive(AVCodecContext* decoder, bool video, bool& past);
    bool goOn(int64_t segmentFrame);

    PreviewEncoder::Source m_source;
    PreviewEncoder::Options m_options;
    const PreviewEncoder::Progress& m_progress;
    const std::atomic_bool* m_cancel;
    QString* m_detail;

    std::unique_ptr<AVFormatContext, InputClose> m_input;
    const AVStream* m_videoStream = nullptr;
    const AVStream* m_audioStream = nullptr;
    Decoder m_video;
    Decoder m_audio;
    bool m_intraOnly = false;
    AVRational m_inRate{25, 1};
    AVRational m_outRate{25, 1};
    int64_t m_startTimestamp = 0;
    int64_t m_frameCount = -1;
    QSize m_size;
    PreviewMovieWriter m_writer;
    std::unique_ptr<SwsContext, ScaleFree> m_scaler;
    std::unique_ptr<AVFrame, FrameFree> m_scaled{av_frame_alloc()};
    int m_lastPercent = -1;
    int64_t m_framesWritten = 0;
};

int Encoding::openInput()
{
    AVFormatContext* input = nullptr;
    const QByteArray path = QFile::encodeName(m_source.path);
    int err = avformat_open_input(&input, path.constData(), nullptr, nullptr);
    if (err < 0)
        return fail(err, m_detail, QStringLiteral("cannot open %1").arg(m_source.path));
    m_input.reset(input);
    if ((err = avformat_find_stream_info(input, nullptr)) < 0)
        return fail(err, m_detail, QStringLiteral("cannot read %1").arg(m_source.path));
    const int videoIndex = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex < 0)
        return fail(videoIndex, m_detail, QStringLiteral("no picture in %1").arg(m_source.path));
    m_videoStream = input->streams[videoIndex];
    m_video = openDecoder(m_videoStream, err);
    if (!m_video)
        return fail(err, m_detail, QStringLiteral("cannot decode the picture"));
    if (const AVCodecDescriptor* d = avcodec_descriptor_get(m_videoStream->codecpar->codec_id))
        m_intraOnly = d->props & AV_CODEC_PROP_INTRA_ONLY;
    const int audioIndex = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
    if (audioIndex >= 0) {
        m_audioStream = input->streams[audioIndex];
        m_audio = openDecoder(m_audioStream, err);
        if (!m_audio || m_audio->sample_rate <= 0 || m_audio->ch_layout.nb_channels <= 0)
            m_audioStream = nullptr; // a picture without sound is still a preview
    }

    const AVRational guessed = av_guess_frame_rate(input, const_cast<AVStream*>(m_videoStream), nullptr);
    if (guessed.num > 0 && guessed.den > 0 && av_q2d(guessed) < 1000)
        m_inRate = guessed;
    m_outRate = m_options.frameRate > 0 && m_options.frameRate < 1000 ? av_d2q(m_options.frameRate, 1001000)
                                                                      : m_inRate;
    m_startTimestamp = m_videoStream->start_time != AV_NOPTS_VALUE ? m_videoStream->start_time : 0;

    int64_t movieFrames = m_videoStream->nb_frames > 0 ? m_videoStream->nb_frames : -1;
    if (movieFrames < 0 && input->duration > 0)
        movieFrames = av_rescale_q(input->duration, AV_TIME_BASE_Q, av_inv_q(m_inRate));
    m_source.firstFrame = std::max<int64_t>(0, m_source.firstFrame);
    m_frameCount = m_source.frameCount;
    if (movieFrames >= 0) {
        const int64_t available = std::max<int64_t>(0, movieFrames - m_source.firstFrame);
        m_frameCount = m_frameCount < 0 ? available : std::min(m_frameCount, available);
    }

    const double aspect = m_source.anamorphic ? 16.0 / 9.0 : 4.0 / 3.0;
    const QSize coded(m_video->width, m_video->height);
    m_size = PreviewEncoder::outputSize(m_options, coded, aspect);
    if (m_size.width() < 2 || m_size.height() < 2 || m_size.width() > kLargestSide ||
        m_size.height() > kLargestSide)
        return fail(
            AVERROR(EINVAL), m_detail,
            QStringLiteral("picture size %1 x %2 out of range").arg(m_size.width()).arg(m_size.height()));
    return 0;
}

int64_t Encoding::frameIndex(int64_t timestamp) const
{
    if (timestamp == AV_NOPTS_VALUE)
        return -1;
    return av_rescale_q_rnd(timestamp - m_startTimestamp, m_videoStream->time_base, av_inv_q(m_inRate),
                            AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

std::pair<int64_t, int64_t> Encoding::outputFrames(int64_t n) const
{
    // Input frame n shows during [n - 1/2, n + 1/2) input frame durations; it
    // stands for every output frame whose time falls in that span.
    const int64_t a = int64_t(m_outRate.num) * m_inRate.den;
    const int64_t b = int64_t(m_outRate.den) * m_inRate.num;
    return {ceilDiv((2 * n - 1) * a, 2 * b), ceilDiv((2 * n + 1) * a, 2 * b) - 1};
}

bool Encoding::goOn(int64_t segmentFrame)
{
    if (m_cancel && m_cancel->load())
        return false;
    if (m_frameCount <= 0 || !m_progress)
        return true;
    const int percent = int(std::clamp<int64_t>((segmentFrame + 1) * 100 / m_frameCount, 0, 100));
    if (percent == m_lastPercent)
        return true;
    m_lastPercent = percent;
    return m_progress(percent);
}

int Encoding::videoFrame(AVFrame* frame)
{
    const int64_t n = frameIndex(frame->best_effort_timestamp) - m_source.firstFrame;
    if (n < 0 || (m_frameCount >= 0 && n >= m_frameCount))
        return 0;
    const auto [first, last] = outputFrames(n);
    if (last < first)
        return 0;
    if (!m_scaler) {
        m_scaler.reset(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format),
                                      m_size.width(), m_size.height(), AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                                      nullptr, nullptr, nullptr));
        m_scaled->format = AV_PIX_FMT_YUV420P;
        m_scaled->width = m_size.width();
        m_scaled->height = m_size.height();
        if (!m_scaler || av_frame_get_buffer(m_scaled.get(), 0) < 0)
            return AVERROR(ENOMEM);
    }
    int err = av_frame_make_writable(m_scaled.get());
    if (err < 0)
        return err;
    sws_scale(m_scaler.get(), frame->data, frame->linesize, 0, frame->height, m_scaled->data,
              m_scaled->linesize);
    for (int64_t k = first; k <= last; ++k) {
        if ((err = m_writer.writeVideo(m_scaled.get(), k)) < 0)
            return err;
        ++m_framesWritten;
    }
    return 0;
}

int Encoding::audioFrame(AVFrame* frame, bool& past)
{
    if (frame->pts == AV_NOPTS_VALUE)
        return 0;
    const double origin = av_q2d(m_videoStream->time_base) * m_startTimestamp;
    const double start = double(m_source.firstFrame) / av_q2d(m_inRate);
    const double time = av_q2d(m_audioStream->time_base) * frame->pts - origin - start;
    const int rate = frame->sample_rate;
    const int64_t firstSample = std::llround(time * rate);
    const int64_t end = m_frameCount < 0 ? std::numeric_limits<int64_t>::max()
                                         : std::llround(double(m_frameCount) / av_q2d(m_inRate) * rate);
    if (firstSample >= end) {
        past = true;
        return 0;
    }
    const int64_t skip = std::max<int64_t>(0, -firstSample);
    const int64_t take = std::min<int64_t>(frame->nb_samples - skip, end - std::max<int64_t>(0, firstSample));
    if (take <= 0)
        return 0;
    const AVSampleFormat format = AVSampleFormat(frame->format);
    const int bytes = av_get_bytes_per_sample(format);
    const int channels = frame->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(format);
    std::vector<const uint8_t*> planes(planar ? channels : 1);
    for (size_t i = 0; i < planes.size(); ++i)
        planes[i] = frame->extended_data[i] + skip * bytes * (planar ? 1 : channels);
    return m_writer.writeAudio(planes.data(), int(take));
}

int Encoding::receive(AVCodecContext* decoder, bool video, bool& past)
{
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    for (;;) {
        int err = avcodec_receive_frame(decoder, frame.get());
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
            return 0;
        if (err < 0)
            return err;
        err = video ? videoFrame(frame.get()) : audioFrame(frame.get(), past);
        av_frame_unref(frame.get());
        if (err < 0)
            return err;
    }
}

int Encoding::writeTo(const QString& path, const char* formatName)
{
    PreviewMovieWriter::Video video;
    video.size = m_size;
    video.frameRate = m_outRate;
    if (m_options.size.isEmpty() && m_options.fitBox.isEmpty()) {
        // The source's own size keeps the source's pixel shape.
        const double aspect = m_source.anamorphic ? 16.0 / 9.0 : 4.0 / 3.0;
        video.sampleAspectRatio = av_d2q(aspect * m_size.height() / m_size.width(), 1000);
    }
    std::optional<PreviewMovieWriter::Audio> audio;
    if (m_audioStream) {
        audio.emplace();
        audio->sampleRate = m_audio->sample_rate;
        audio->format = m_audio->sample_fmt;
        av_channel_layout_copy(&audio->layout, &m_audio->ch_layout);
    }
    int err = m_writer.open(path, formatName, m_options, video, audio, m_detail);
    if (audio)
        av_channel_layout_uninit(&audio->layout);
    if (err < 0)
        return err;

    if (m_source.firstFrame > 0) {
        const int64_t target = m_startTimestamp + av_rescale_q(m_source.firstFrame, av_inv_q(m_inRate),
                                                               m_videoStream->time_base);
        if (av_seek_frame(m_input.get(), m_videoStream->index, target, AVSEEK_FLAG_BACKWARD) < 0)
            av_seek_frame(m_input.get(), -1, 0, AVSEEK_FLAG_BACKWARD);
    }

    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    bool videoPast = false;
    bool audioPast = !m_audioStream;
    while (!(videoPast && audioPast)) {
        err = av_read_frame(m_input.get(), packet.get());
        if (err == AVERROR_EOF)
            break;
        if (err < 0)
            return fail(err, m_detail, QStringLiteral("cannot read %1").arg(m_source.path));
        if (packet->stream_index == m_videoStream->index && !videoPast) {
            const int64_t n =
                frameIndex(packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts) - m_source.firstFrame;
            if (m_frameCount >= 0 && n >= m_frameCount) {
                videoPast = true;
            } else if (n >= 0 || !m_intraOnly) {
                if (n >= 0 && !goOn(n)) {
                    av_packet_unref(packet.get());
                    return PreviewEncoder::kCancelled;
                }
                const auto [first, last] = outputFrames(n);
                // Pictures that stand for no output frame need no decoding when
                // each one decodes on its own.
                if (!m_intraOnly || (n >= 0 && last >= first)) {
                    err = avcodec_send_packet(m_video.get(), packet.get());
                    if (err >= 0 || err == AVERROR_INVALIDDATA)
                        err = receive(m_video.get(), true, videoPast);
                }
            }
        } else if (m_audioStream && packet->stream_index == m_audioStream->index && !audioPast) {
            err = avcodec_send_packet(m_audio.get(), packet.get());
            if (err >= 0 || err == AVERROR_INVALIDDATA)
                err = receive(m_audio.get(), false, audioPast);
        }
        av_packet_unref(packet.get());
        if (err < 0)
            return fail(err, m_detail, QStringLiteral("cannot convert %1").arg(m_source.path));
    }
    bool ignored = false;
    avcodec_send_packet(m_video.get(), nullptr);
    if ((err = receive(m_video.get(), true, ignored)) < 0)
        return fail(err, m_detail, QStringLiteral("cannot convert %1").arg(m_source.path));
    if (m_audioStream) {
        avcodec_send_packet(m_audio.get(), nullptr);
        if ((err = receive(m_audio.get(), false, ignored)) < 0)
            return fail(err, m_detail, QStringLiteral("cannot convert the sound"));
    }
    if (m_framesWritten == 0)
        return fail(AVERROR_INVALIDDATA, m_detail,
                    QStringLiteral("no picture to compress in %1").arg(m_source.path));
    if (m_cancel && m_cancel->load())
        return PreviewEncoder::kCancelled;
    if ((err = m_writer.finish()) < 0)
        return fail(err, m_detail, QStringLiteral("cannot finish the movie"));
    return 0;
}

int Encoding::run(const QString& destination)
{
    if (m_options.codec == PreviewEncoder::Codec::Unsupported)
        return fail(AVERROR_ENCODER_NOT_FOUND, m_detail,
                    QStringLiteral("the settings name a codec without encoder"));
    int err = openInput();
    if (err < 0)
        return err;

    const QFileInfo target(destination);
    const char* formatName =
        target.suffix().compare(QLatin1String("mp4"), Qt::CaseInsensitive) == 0 ? "mp4" : "mov";
    // Hidden and without the preview's extension, so that nothing takes it for a preview.
    QTemporaryFile partial(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                           QStringLiteral(".XXXXXX"));
    if (!partial.open())
        return fail(
            AVERROR(EACCES), m_detail,
            QStringLiteral("cannot write in %1: %2").arg(target.absolutePath(), partial.errorString()));
    partial.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                           QFileDevice::ReadOther);
    partial.close();
    if ((err = writeTo(partial.fileName(), formatName)) < 0)
        return err;
    if (std::rename(QFile::encodeName(partial.fileName()).constData(),
                    QFile::encodeName(destination).constData()) != 0)
        return fail(AVERROR(errno), m_detail, QStringLiteral("cannot put the movie at %1").arg(destination));
    partial.setAutoRemove(false);
    return 0;
}

} // namespace

int PreviewEncoder::encode(const Source& source, const Options& options, const QString& destination,
                           const Progress& progress, const std::atomic_bool* cancel, QString* detail)
{
    Encoding encoding(source, options, progress, cancel, detail);
    return encoding.run(destination);
}

QSize PreviewEncoder::outputSize(const Options& options, const QSize& codedSize, double displayAspectRatio)
{
    QSize size;
    if (!options.fitBox.isEmpty()) {
        double w = options.fitBox.width();
        double h = w / displayAspectRatio;
        if (h > options.fitBox.height()) {
            h = options.fitBox.height();
            w = h * displayAspectRatio;
        }
        size = QSize(int(w), int(h));
    } else if (options.size.width() > 0 && options.size.height() > 0) {
        size = options.size;
    } else {
        size = codedSize;
    }
    // 4:2:0 pictures need even sides.
    return {size.width() / 2 * 2, size.height() / 2 * 2};
}

/*
 * Decodes one file's best audio stream on demand into a byte queue that callers empty in blocks of
 * their own size. Opening sets up the demuxer and decoder; a seek only records its target, and the
 * next decoding step carries it out before reading packets. Reading runs decoding steps until the
 * queue holds enough or the stream ends. The packet, frame, resampler and queue carry over from
 * call to call.
 */
#include "media/RQPlaybackAudio.h"

#include <QFile>

#include <cmath>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

RQPlaybackAudio::~RQPlaybackAudio() = default;

std::unique_ptr<RQPlaybackAudio> RQPlaybackAudio::open(const QString& path)
{
    AVFormatContext* format = nullptr;
    AVDictionary* options = nullptr;
    // Both options let the QuickTime demuxer follow data references, also by absolute path, so
    // that a reference movie finds its samples in the other file.
    av_dict_set(&options, "enable_drefs", "1", 0);
    av_dict_set(&options, "use_absolute_path", "1", 0);
    const int opened = avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return nullptr;
    std::unique_ptr<RQPlaybackAudio> audio(new RQPlaybackAudio);
    audio->m_format.reset(format);
    avformat_find_stream_info(format, nullptr);
    const AVCodec* codec = nullptr;
    audio->m_stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (audio->m_stream < 0 || !codec)
        return nullptr;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == audio->m_stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    audio->m_decoder.reset(avcodec_alloc_context3(codec));
    if (!audio->m_decoder)
        return nullptr;
    avcodec_parameters_to_context(audio->m_decoder.get(), format->streams[audio->m_stream]->codecpar);
    if (avcodec_open2(audio->m_decoder.get(), codec, nullptr) < 0)
        return nullptr;
    audio->m_packet.reset(av_packet_alloc());
    audio->m_frame.reset(av_frame_alloc());
    return audio;
}

void RQPlaybackAudio::seek(double seconds)
{
    // The file is not touched here, so several seeks in a row cost one real seek at the next read.
    // Negative times count as 0.
    m_seekSeconds = std::max(seconds, 0.0);
    m_needsStart = true;
    m_pending.clear();
}

bool RQPlaybackAudio::decodeMore()
{
    if (m_needsStart) {
        m_needsStart = false;
        m_ended = false;
        m_pending.clear();
        // Stream -1 means the target is in AV_TIME_BASE units: 2.5 s is 2500000. The backward flag
        // lands at or before it, and the surplus is cut off below.
        const qint64 target = qint64(m_seekSeconds * AV_TIME_BASE);
        av_seek_frame(m_format.get(), -1, target, AVSEEK_FLAG_BACKWARD);
        // Drops sound from the old position and lets a decoder that was drained at the end take
        // input again.
        avcodec_flush_buffers(m_decoder.get());
        m_skipFrames = -1; // set from the first decoded frame's time
    }
    AVPacket* packet = m_packet.get();
    AVFrame* frame = m_frame.get();
    while (!m_ended) {
        int result = avcodec_receive_frame(m_decoder.get(), frame);
        if (result == AVERROR_EOF) {
            m_ended = true;
            break;
        }
        if (result == AVERROR(EAGAIN)) {
            result = av_read_frame(m_format.get(), packet);
            if (result < 0) {
                // The null packet starts draining: the decoder gives out what it still holds, then
                // AVERROR_EOF ends the loop. A read error ends the sound the same way.
                avcodec_send_packet(m_decoder.get(), nullptr);
            } else {
                if (packet->stream_index == m_stream)
                    avcodec_send_packet(m_decoder.get(), packet);
                av_packet_unref(packet);
            }
            continue;
        }
        if (result < 0) {
            m_ended = true;
            break;
        }
        // Built from the first decoded frame, which states its real layout, format and rate, and
        // then kept across seeks.
        if (!m_resampler) {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            SwrContext* swr = nullptr;
            if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, SampleRate, &frame->ch_layout,
                                    AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
                swr_init(swr) < 0) {
                swr_free(&swr);
                m_ended = true;
                break;
            }
            m_resampler.reset(swr);
        }
        if (m_skipFrames < 0) {
            const AVRational base = m_format->streams[m_stream]->time_base;
            const qint64 ts = frame->best_effort_timestamp;
            const double start = ts == AV_NOPTS_VALUE ? m_seekSeconds : ts * av_q2d(base);
            // Sought 2.0 s with a first frame at 1.99 s gives 0.01 * 48000 = 480 output frames to
            // drop. A frame that starts late gives 0.
            m_skipFrames = std::max<qint64>(0, std::llround((m_seekSeconds - start) * SampleRate));
        }
        // This is an upper bound, so the buffer is cut to what was really made.
        const int capacity = swr_get_out_samples(m_resampler.get(), frame->nb_samples);
        QByteArray out(capacity * BytesPerFrame, Qt::Uninitialized);
        uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.data())};
        const int made = swr_convert(m_resampler.get(), planes, capacity,
                                     const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        av_frame_unref(frame);
        if (made <= 0)
            continue;
        out.truncate(made * BytesPerFrame);
        // The skip can span blocks: with 1500 to drop and blocks of 1024, the first goes whole and
        // the second loses 476.
        const qint64 skip = std::min<qint64>(m_skipFrames, made);
        m_skipFrames -= skip;
        if (skip < made) {
            m_pending.append(out.mid(int(skip * BytesPerFrame)));
            return true;
        }
    }
    return false;
}

QByteArray RQPlaybackAudio::read(int maxFrames)
{
    // A step may decode more than was asked for; the rest waits in m_pending for the next call. A
    // short result means the sound has ended.
    while (m_pending.size() < qsizetype(maxFrames) * BytesPerFrame && decodeMore()) {
    }
    const qsizetype bytes = std::min(m_pending.size(), qsizetype(maxFrames) * BytesPerFrame);
    QByteArray out = m_pending.left(bytes);
    m_pending.remove(0, bytes);
    return out;
}

/*
 * Turns a sample's time or byte position into an RGB image, by one of three routes chosen when the
 * file is opened. Raw DV frames are copied straight from the file, intra-coded samples are found
 * through the demuxer and decoded alone, and predicted pictures are decoded forward from a key
 * frame through a cache. All routes share one decoder, packet, frame and scaler, and the demuxed
 * ones also rely on where the last call left the demuxer. Opening must settle the route before the
 * decoder is set up, since the route decides where the codec comes from.
 */
#include "media/RQPlaybackSource.h"

#include <algorithm>
#include <cstring>

namespace {
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString ffmpegText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_make_error_string(text, sizeof text, code);
    return QString::fromLocal8Bit(text);
}

} // namespace

RQPlaybackSource::~RQPlaybackSource()
{
    if (m_map)
        m_file.unmap(m_map);
}

std::unique_ptr<RQPlaybackSource> RQPlaybackSource::open(const QString& path, QString* error)
{
    std::unique_ptr<RQPlaybackSource> source(new RQPlaybackSource);
    source->m_path = path;
    // Allocated before openDemuxed, because readPresentationTimes already reads into this packet.
    source->m_packet.reset(av_packet_alloc());
    source->m_frame.reset(av_frame_alloc());
    if (!source->openDemuxed(error))
        return nullptr;
    if (!source->openDecoder(error))
        return nullptr;
    return source;
}

bool RQPlaybackSource::openDemuxed(QString* error)
{
    AVFormatContext* format = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "enable_drefs", "1", 0);
    av_dict_set(&options, "use_absolute_path", "1", 0);
    const int result = avformat_open_input(&format, QFile::encodeName(m_path).constData(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) {
        setError(error, QStringLiteral("%1: %2").arg(m_path, ffmpegText(result)));
        return false;
    }
    if (std::strcmp(format->iformat->name, "dv") == 0) {
        // A raw DV file: frame n lies at a fixed offset, no demuxer needed.
        avformat_close_input(&format);
        // m_format stays null from here on, so code for raw files must not touch it. m_intra keeps
        // its default of true.
        m_raw = true;
        m_file.setFileName(m_path);
        if (!m_file.open(QIODevice::ReadOnly)) {
            setError(error, QStringLiteral("%1: %2").arg(m_path, m_file.errorString()));
            return false;
        }
        // A failed mapping is no error: rawPicture then seeks and reads instead.
        m_map = m_file.map(0, m_file.size());
        return true;
    }
    m_format.reset(format);
    avformat_find_stream_info(format, nullptr);
    m_stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_stream < 0) {
        setError(error, QStringLiteral("%1: no video track").arg(m_path));
        return false;
    }
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == m_stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    AVStream* stream = format->streams[m_stream];
    // DV is intra by its codec. Other codecs count as intra only when the index has entries and
    // each one is a key frame; an empty index leads to the predicted route.
    m_intra = stream->codecpar->codec_id == AV_CODEC_ID_DVVIDEO;
    if (!m_intra) {
        const int entries = avformat_index_get_entries_count(stream);
        m_intra = entries > 0;
        for (int i = 0; i < entries && m_intra; ++i)
            m_intra = avformat_index_get_entry(stream, i)->flags & AVINDEX_KEYFRAME;
    }
    return m_intra || readPresentationTimes(error);
}

bool RQPlaybackSource::readPresentationTimes(QString* error)
{
    // One pass over the packets (no decoding): previews are small.
    AVPacket* packet = m_packet.get();
    while (av_read_frame(m_format.get(), packet) >= 0) {
        // Pictures the edit list leaves out are no samples of the movie.
        const bool shown = !(packet->flags & AV_PKT_FLAG_DISCARD);
        // A packet without a dts is left out, since samples are looked up by that time.
        if (packet->stream_index == m_stream && packet->dts != AV_NOPTS_VALUE && shown) {
            const qint64 pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            m_dts.push_back(packet->dts);
            m_pts.push_back(pts);
            if (packet->flags & AV_PKT_FLAG_KEY)
                m_keys.push_back({packet->dts, pts});
        }
        av_packet_unref(packet);
    }
    if (m_dts.empty() || m_keys.empty()) {
        setError(error, QStringLiteral("%1: the video track has no key frames").arg(m_path));
        return false;
    }
    // Each list is sorted by itself, which pairs them by rank and not by packet. Packets with dts
    // 0, 1, 2, 3 and pts 1, 4, 2, 3 give sorted pts 1, 2, 3, 4, so source time 1 means the picture
    // at 2, although its packet carried 4.
    std::sort(m_dts.begin(), m_dts.end());
    std::sort(m_pts.begin(), m_pts.end());
    std::sort(m_keys.begin(), m_keys.end(), [](const Key& a, const Key& b) { return a.pts < b.pts; });
    m_nextDts = AV_NOPTS_VALUE;
    // The pass has left the demuxer at the end of the file; this makes the first predictedPicture
    // seek.
    m_drained = true;
    return true;
}

bool RQPlaybackSource::openDecoder(QString* error)
{
    const AVCodecID id = m_raw ? AV_CODEC_ID_DVVIDEO : m_format->streams[m_stream]->codecpar->codec_id;
    const AVCodec* codec = avcodec_find_decoder(id);
    if (codec)
        m_decoder.reset(avcodec_alloc_context3(codec));
    // Covers both a missing decoder and a failed allocation, as m_decoder is null in either case.
    if (!m_decoder) {
        setError(error, QStringLiteral("%1: no decoder for its pictures").arg(m_path));
        return false;
    }
    if (!m_raw)
        avcodec_parameters_to_context(m_decoder.get(), m_format->streams[m_stream]->codecpar);
    // Slices on several cores; frame threads would hold pictures back.
    m_decoder->thread_count = 0;
    // rawPicture and intraPicture send one packet and expect its picture from the very next
    // receive call, so a decoder that delays its output would make them return null images.
    m_decoder->thread_type = FF_THREAD_SLICE;
    const int result = avcodec_open2(m_decoder.get(), codec, nullptr);
    if (result < 0) {
        setError(error, QStringLiteral("%1: %2").arg(m_path, ffmpegText(result)));
        return false;
    }
    return true;
}

QImage RQPlaybackSource::picture(qint64 sourceTime, qint64 position, int size)
{
    if (m_raw)
        return rawPicture(position, size);
    return m_intra ? intraPicture(sourceTime) : predictedPicture(sourceTime);
}

double RQPlaybackSource::presentationSeconds(qint64 sourceTime, qint64 position, int size,
                                             double frameSeconds) const
{
    // The division gives the frame number: position 288000 with size 144000 is frame 2, which at
    // 0.04 s a frame is shown at 0.08 s.
    if (m_raw)
        return size > 0 ? double(position / size) * frameSeconds : 0.0;
    qint64 pts = sourceTime;
    if (!m_intra) {
        // A time between two samples takes the later one; a time past the last sample is used as
        // it stands.
        const auto at = std::lower_bound(m_dts.begin(), m_dts.end(), sourceTime);
        if (at != m_dts.end())
            pts = m_pts[size_t(at - m_dts.begin())];
    }
    return pts * av_q2d(m_format->streams[m_stream]->time_base);
}

bool RQPlaybackSource::sendPacket(AVPacket* packet)
{
    if (avcodec_send_packet(m_decoder.get(), packet) < 0)
        return false;
    return true;
}

QImage RQPlaybackSource::rawPicture(qint64 position, int size)
{
    QByteArray copy;
    // The limit is written as a subtraction so that a huge position cannot overflow a sum. A size
    // larger than the file makes the right side negative, and the test fails.
    if (m_map && position >= 0 && size > 0 && position <= m_file.size() - size) {
        copy = QByteArray(reinterpret_cast<const char*>(m_map + position), size);
    } else if (m_file.seek(position)) {
        copy = m_file.read(size);
    }
    // A frame cut short by the end of the file is refused and not decoded in part.
    if (copy.size() != size || size <= 0)
        return {};
    AVPacket* packet = m_packet.get();
    // av_new_packet adds the zeroed padding that FFmpeg decoders may read past the data, which the
    // mapped file cannot promise.
    if (av_new_packet(packet, size) < 0)
        return {};
    std::memcpy(packet->data, copy.constData(), size_t(size));
    const bool sent = sendPacket(packet);
    av_packet_unref(packet);
    if (!sent || avcodec_receive_frame(m_decoder.get(), m_frame.get()) < 0)
        return {};
    ++m_decoded;
    QImage image = toImage(m_frame.get());
    av_frame_unref(m_frame.get());
    return image;
}

QImage RQPlaybackSource::intraPicture(qint64 sourceTime)
{
    AVPacket* packet = m_packet.get();
    // Samples asked for in order need no seek, as the demuxer already stands at the wanted packet.
    if (m_nextDts == AV_NOPTS_VALUE || m_nextDts != sourceTime) {
        if (av_seek_frame(m_format.get(), m_stream, sourceTime, AVSEEK_FLAG_BACKWARD) < 0)
            return {};
    }
    // Cleared before reading, so that each early return below makes the next call seek afresh.
    m_nextDts = AV_NOPTS_VALUE;
    // Only packets of the video stream count as tries, which bounds the walk from the seek point
    // to the sample.
    for (int tries = 0; tries < 16;) {
        if (av_read_frame(m_format.get(), packet) < 0)
            return {};
        if (packet->stream_index != m_stream) {
            av_packet_unref(packet);
            continue;
        }
        ++tries;
        const qint64 dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (dts < sourceTime) {
            av_packet_unref(packet);
            continue;
        }
        // The reader has gone past the time, so no sample starts exactly there. The packet is
        // released after the loop.
        if (dts > sourceTime)
            break;
        // A packet at 3 lasting 1 lets a following request for 4 go without a seek. Without a
        // duration the next position is unknown.
        m_nextDts = packet->duration > 0 ? dts + packet->duration : AV_NOPTS_VALUE;
        const bool sent = sendPacket(packet);
        av_packet_unref(packet);
        if (!sent || avcodec_receive_frame(m_decoder.get(), m_frame.get()) < 0)
            return {};
        ++m_decoded;
        QImage image = toImage(m_frame.get());
        av_frame_unref(m_frame.get());
        return image;
    }
    av_packet_unref(packet);
    return {};
}

QImage RQPlaybackSource::predictedPicture(qint64 sourceTime)
{
    // The n-th sample in decoding order is the n-th picture shown.
    const auto at = std::lower_bound(m_dts.begin(), m_dts.end(), sourceTime);
    // An exact match is required here, unlike in presentationSeconds.
    if (at == m_dts.end() || *at != sourceTime)
        return {};
    const qint64 pts = m_pts[size_t(at - m_dts.begin())];
    if (QImage image = cached(pts); !image.isNull())
        return image;
    // Finds the first key frame after the target, so the one before it is the last at or before
    // it. With keys at 0, 12 and 24, a target of 12 stops at 24 and uses 12.
    const auto after =
        std::upper_bound(m_keys.begin(), m_keys.end(), pts, [](qint64 t, const Key& k) { return t < k.pts; });
    if (after == m_keys.begin())
        return {};
    const Key& key = *(after - 1);
    // Go on from the last picture when the key frame before the target is
    // the one the decoder is working from, or lies behind the last picture.
    const bool goOn = !m_drained && m_lastOutputPts != AV_NOPTS_VALUE && m_lastOutputPts < pts &&
                      (key.pts == m_decoderKeyPts || key.pts <= m_lastOutputPts);
    // With keys at 0 and 12, a decoder started from 0 and last output 5, a target of 8 goes on,
    // while 14 seeks to 12 to save decoding 6 to 11. Once 12 itself has come out, 14 goes on
    // again. A target at or before the last output seeks too.
    if (!goOn) {
        if (av_seek_frame(m_format.get(), m_stream, key.pts, AVSEEK_FLAG_BACKWARD) < 0)
            return {};
        // The decoder must forget the old position before it gets packets from the new one; the
        // fields below record the new start for the next call's decision.
        avcodec_flush_buffers(m_decoder.get());
        m_lastOutputPts = AV_NOPTS_VALUE;
        m_decoderKeyPts = key.pts;
        m_drained = false;
    }
    // The result is not needed, as the cache holds the picture only if it was decoded. Eviction
    // spares the newest entry, so even a tiny cache limit leaves the target in place.
    decodeUntil(pts);
    return cached(pts);
}

bool RQPlaybackSource::decodeUntil(qint64 pts)
{
    AVPacket* packet = m_packet.get();
    AVFrame* frame = m_frame.get();
    for (;;) {
        int result = avcodec_receive_frame(m_decoder.get(), frame);
        if (result >= 0) {
            ++m_decoded;
            const qint64 shown =
                frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
            m_lastOutputPts = shown;
            // Pictures shown before the key frame may be predicted from ones the seek skipped, so
            // they are not cached.
            if (shown >= m_decoderKeyPts)
                remember(shown, toImage(frame));
            av_frame_unref(frame);
            // Pictures come out in the order shown, so once one is past the target, the target
            // will not come.
            if (shown >= pts)
                return shown == pts;
            continue;
        }
        if (result == AVERROR_EOF) {
            // A drained decoder takes no more packets until it is flushed, so the next picture
            // outside the cache has to seek.
            m_drained = true;
            return false;
        }
        // The decoder wants more input.
        result = av_read_frame(m_format.get(), packet);
        if (result < 0) {
            sendPacket(nullptr);
            continue;
        }
        if (packet->stream_index == m_stream)
            sendPacket(packet);
        av_packet_unref(packet);
    }
}

QImage RQPlaybackSource::toImage(const AVFrame* frame)
{
    // sws_getCachedContext returns the old context if it still fits, or frees it and makes
    // another. Ownership is therefore released to it first and its result taken back.
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), frame->width, frame->height,
                                        AVPixelFormat(frame->format), frame->width, frame->height,
                                        AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr));
    QImage image(frame->width, frame->height, QImage::Format_RGB32);
    if (!m_scaler || image.isNull())
        return {};
    std::uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(m_scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
    return image;
}

void RQPlaybackSource::remember(qint64 pts, const QImage& image)
{
    // A second entry for the same time would leave a list node that no map entry points to and
    // count its bytes twice.
    if (image.isNull() || m_cache.count(pts))
        return;
    m_cacheOrder.push_back(pts);
    // The map keeps the picture's place in the list, so a hit can move it without a search.
    m_cache.emplace(pts, std::make_pair(image, std::prev(m_cacheOrder.end())));
    m_cacheBytes += image.sizeInBytes();
    // A 720 x 576 picture takes 1658880 bytes, so the default limit of 96 MiB holds 60 of them.
    while (m_cacheBytes > m_cacheLimit && m_cacheOrder.size() > 1) {
        const auto oldest = m_cache.find(m_cacheOrder.front());
        m_cacheBytes -= oldest->second.first.sizeInBytes();
        m_cache.erase(oldest);
        m_cacheOrder.pop_front();
    }
}

QImage RQPlaybackSource::cached(qint64 pts)
{
    const auto found = m_cache.find(pts);
    if (found == m_cache.end())
        return {};
    // Splicing moves the node to the most recent end without copying it, and the iterator stored
    // in the map stays valid.
    m_cacheOrder.splice(m_cacheOrder.end(), m_cacheOrder, found->second.second);
    return found->second.first;
}

/*
 * Turns one DV frame into pixels of the caller's image: the first decode() opens the codec, the
 * frame goes in as one packet, and the picture that comes out is scaled straight into the image's
 * memory.
 */
#include "KQ/KQDVPreviewDecoder.h"

#include "media/FFmpegHandles.h"

KQDVPreviewDecoder::KQDVPreviewDecoder() = default;

KQDVPreviewDecoder::~KQDVPreviewDecoder()
{
    sws_freeContext(m_scaler);
    av_packet_free(&m_packet);
    av_frame_free(&m_picture);
    avcodec_free_context(&m_codec);
}

bool KQDVPreviewDecoder::openCodec()
{
    if (m_codec)
        return true;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DVVIDEO);
    if (!codec)
        return false;
    m_codec = avcodec_alloc_context3(codec);
    m_picture = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_codec || !m_picture || !m_packet || avcodec_open2(m_codec, codec, nullptr) < 0) {
        // Freeing also sets m_codec to null, so a non-null m_codec stands for an opened decoder.
        avcodec_free_context(&m_codec);
        return false;
    }
    return true;
}

bool KQDVPreviewDecoder::decode(const QByteArray& frame, QImage& image)
{
    if (image.isNull() || !openCodec())
        return false;
    av_packet_unref(m_packet);
    m_packet->data = reinterpret_cast<uint8_t*>(const_cast<char*>(frame.constData()));
    m_packet->size = static_cast<int>(frame.size());
    if (avcodec_send_packet(m_codec, m_packet) < 0)
        return false;
    // The bytes belong to the caller's frame, so the packet must not point at them after this
    // call.
    m_packet->data = nullptr;
    m_packet->size = 0;
    if (avcodec_receive_frame(m_codec, m_picture) < 0)
        return false;
    // A change of size or format frees the old scaler and returns a new one, so the result has to
    // replace m_scaler.
    m_scaler = sws_getCachedContext(
        m_scaler, m_picture->width, m_picture->height, static_cast<AVPixelFormat>(m_picture->format),
        image.width(), image.height(), AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return false;
    uint8_t* target[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int stride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(m_scaler, m_picture->data, m_picture->linesize, 0, m_picture->height, target, stride);
    av_frame_unref(m_picture);
    return true;
}

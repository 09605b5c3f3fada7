#pragma once

#include <QByteArray>
#include <QImage>

#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// Decodes DV frames with libavcodec and scales the picture into a 32-bit
// preview image of any size with swscale. The decoder and the scaler are made
// once and kept while frame and image sizes stay the same.
class KQDVPreviewDecoder {
public:
    KQDVPreviewDecoder();
    ~KQDVPreviewDecoder();
    KQDVPreviewDecoder(const KQDVPreviewDecoder&) = delete;
    KQDVPreviewDecoder& operator=(const KQDVPreviewDecoder&) = delete;

    // Draws the frame into the image (Format_ARGB32 or Format_RGB32), scaled
    // to its size; false when the frame does not decode.
    bool decode(const QByteArray& frame, QImage& image);

private:
    bool openCodec();

    AVCodecContext* m_codec = nullptr;
    AVFrame* m_picture = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scaler = nullptr;
};

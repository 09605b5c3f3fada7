#pragma once

#include "media/FFmpegHandles.h"

#include <QFile>
#include <QImage>
#include <QString>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

// One file the player shows pictures from, opened by the player itself so
// that it never shares a demuxer or a decoder with the movie that named it.
// Pictures are asked for by the sample's demuxer time (a QuickTime movie) or
// byte position (a raw DV file) as the movie's sample table gives them.
//
// Intra-coded sources (DV, in a raw file or a QuickTime movie, also through a
// data reference) decode each sample alone. Sources with predicted pictures
// (the H.264 and MPEG-4 previews) are read once at opening to learn every
// picture's presentation time and the key frames; a picture is then decoded
// from the key frame before it, and the pictures decoded on the way are kept
// in a small cache, so that stepping backward through a group of pictures
// decodes it once. Going on forward from the last picture decoded needs no
// seek. One thread at a time.
class RQPlaybackSource {
public:
    static std::unique_ptr<RQPlaybackSource> open(const QString& path, QString* error = nullptr);
    ~RQPlaybackSource();
    RQPlaybackSource(const RQPlaybackSource&) = delete;
    RQPlaybackSource& operator=(const RQPlaybackSource&) = delete;

    QString path() const { return m_path; }
    bool isIntra() const { return m_intra; }
    // A null image when the sample cannot be read or decoded.
    QImage picture(qint64 sourceTime, qint64 position, int size);
    // Where a sample is shown in the file's own time, in seconds; frameSeconds
    // is a sample's length (a raw DV file counts its frames).
    double presentationSeconds(qint64 sourceTime, qint64 position, int size, double frameSeconds) const;
    // Pictures the decoder produced so far (the cache's hits are not counted).
    int decodedPictureCount() const { return m_decoded; }
    // At most this many bytes of pictures are cached.
    void setCacheLimit(qint64 bytes) { m_cacheLimit = bytes; }

private:
    struct Key {
        qint64 dts;
        qint64 pts;
    };

    RQPlaybackSource() = default;
    bool openDemuxed(QString* error);
    bool readPresentationTimes(QString* error);
    bool openDecoder(QString* error);
    QImage rawPicture(qint64 position, int size);
    QImage intraPicture(qint64 sourceTime);
    QImage predictedPicture(qint64 sourceTime);
    bool decodeUntil(qint64 pts);
    bool sendPacket(AVPacket* packet);
    QImage toImage(const AVFrame* frame);
    void remember(qint64 pts, const QImage& image);
    QImage cached(qint64 pts);

    QString m_path;
    bool m_raw = false;
    bool m_intra = true;
    QFile m_file;
    uchar* m_map = nullptr;
    std::unique_ptr<AVFormatContext, ffmpeg::InputClose> m_format;
    int m_stream = -1;
    std::unique_ptr<AVCodecContext, ffmpeg::CodecContextFree> m_decoder;
    std::unique_ptr<AVPacket, ffmpeg::PacketFree> m_packet;
    std::unique_ptr<AVFrame, ffmpeg::FrameFree> m_frame;
    std::unique_ptr<SwsContext, ffmpeg::ScaleFree> m_scaler;

    // Intra sources read through the demuxer: the demuxer time of the packet
    // that the next av_read_frame returns, when known.
    qint64 m_nextDts = AV_NOPTS_VALUE;

    // Predicted sources: the demuxer times in order and the presentation times
    // in order (the n-th sample in decoding order is shown n-th), key frames.
    std::vector<qint64> m_dts;
    std::vector<qint64> m_pts;
    std::vector<Key> m_keys; // by pts
    qint64 m_lastOutputPts = AV_NOPTS_VALUE;
    qint64 m_decoderKeyPts = AV_NOPTS_VALUE; // the key frame the decoder started from
    bool m_drained = false;

    std::map<qint64, std::pair<QImage, std::list<qint64>::iterator>> m_cache;
    std::list<qint64> m_cacheOrder; // least recently used first
    qint64 m_cacheBytes = 0;
    qint64 m_cacheLimit = 96ll << 20;
    int m_decoded = 0;
};

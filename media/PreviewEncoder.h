#pragma once

#include <QSize>
#include <QString>

#include <atomic>
#include <functional>

// Decodes a segment of a movie (DV in practice) and encodes it into a movie
// file: H.264 (libx264) or MPEG-4 part 2 video, AAC sound, a QuickTime movie
// (".mov") or an MPEG-4 file (".mp4") by the destination's extension.
//
// The movie is written into a temporary file beside the destination and
// renamed over it only when complete, so a cancelled or failed run leaves
// neither a partial movie nor the temporary file, and any earlier file at the
// destination stays until the new one replaces it.
//
// Thread-agnostic: the work and the progress callback run on the calling
// thread, only the sound encoder on a helper thread of the writer's own.
class PreviewEncoder {
public:
    enum class Codec { H264, Mpeg4, Unsupported };

    struct Options {
        Codec codec = Codec::H264;
        QSize size;               // picture size; 0 x 0: the source's coded size
        QSize fitBox;             // not empty: the largest size of the picture's shape inside it
        double frameRate = 0;     // frames per second; 0: the source's rate
        int keyFrameInterval = 0; // frames between key frames; 0: ten seconds
        qint64 videoBitRate = 0;  // bits per second; 0: constant quality
        int quality = 0x200;      // 0 (lowest) to 0x3FF (highest), without a bit rate
        qint64 audioBitRate = 128'000;
        int threads = 0; // encoder threads; 0: chosen for the machine
    };

    struct Source {
        QString path;
        qint64 firstFrame = 0;   // index of the first decoded frame of the segment
        qint64 frameCount = -1;  // -1: to the end of the movie
        bool anamorphic = false; // 16:9 picture (else 4:3)
    };

    // Percent done (0 to 100); answer false to stop.
    using Progress = std::function<bool(int percent)>;

    static constexpr int kCancelled = -1;

    // 0 when the movie is complete at destination, kCancelled when progress
    // answered false or cancel became true, else a negative FFmpeg error code
    // (detail then says what failed).
    static int encode(const Source& source, const Options& options, const QString& destination,
                      const Progress& progress = {}, const std::atomic_bool* cancel = nullptr,
                      QString* detail = nullptr);

    // The picture size options give for a source picture of codedSize shown
    // at the display aspect ratio; even in both directions.
    static QSize outputSize(const Options& options, const QSize& codedSize, double displayAspectRatio);
};

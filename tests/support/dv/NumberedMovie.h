#pragma once

#include <QImage>
#include <QString>

namespace rqtest {

// Movies whose every picture shows its own number as a 4 x 4 grid of large
// black and white blocks (bit 0 top left, row by row), so that the number
// survives any encoder and can be read back from a decoded picture.
struct NumberedMovie {
    int frames = 25;
    int firstNumber = 0;
    bool pal = true;      // DV: 720x576 at 25 fps, else 720x480 at 30000/1001
    int fps = 15;         // H.264
    int keyInterval = 12; // H.264 key frame every so many pictures
    bool sound = false;   // H.264: a 48 kHz stereo tone beside the pictures

    // A raw DV file (no packs beyond the encoder's own).
    void writeRawDV(const QString& path) const;
    // A QuickTime movie of 320x240 H.264 pictures with B-frames.
    void writeH264(const QString& path) const;

    // The number shown, or -1 when the picture shows none.
    static int numberIn(const QImage& image);
};

} // namespace rqtest

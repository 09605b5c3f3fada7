#pragma once

#include "media/QTAtomContainer.h"

#include <QSize>

// The video part of a movie exporter's settings, as the atom container of a
// compression setting holds it. All atoms have ID 1, numbers are big-endian:
//
//   'vide'                      video settings
//     'tprl' 12 bytes           temporal quality (32), frame rate (16.16 fixed), key frame rate (32)
//     'sptl' 14 bytes           codec type (four-character code), codec component (32),
//                               depth (16), spatial quality (32)
//     'drat' 16 bytes           data rate in bytes per second (32), frame duration (32),
//                               minimum spatial quality (32), minimum temporal quality (32)
//     'wdth', 'hegt' 4 bytes    picture width and height (16.16 fixed)
//   'soun'                      sound settings
//     'rqsb' 4 bytes            our own: sound bit rate in bits per second (32); readers
//                               that do not know it skip it, and sound settings the
//                               container held before stay beside it
//
// A value of 0 (or a missing atom) means "as the source has it" for the
// frame rate and the size, and "the encoder's own choice" for the rest.
struct ExportSettings {
    static constexpr quint32 kVideo = QTAtomContainer::fourCC("vide");
    static constexpr quint32 kTemporal = QTAtomContainer::fourCC("tprl");
    static constexpr quint32 kSpatial = QTAtomContainer::fourCC("sptl");
    static constexpr quint32 kDataRate = QTAtomContainer::fourCC("drat");
    static constexpr quint32 kWidth = QTAtomContainer::fourCC("wdth");
    static constexpr quint32 kHeight = QTAtomContainer::fourCC("hegt");
    static constexpr quint32 kSound = QTAtomContainer::fourCC("soun");
    static constexpr quint32 kSoundBitRate = QTAtomContainer::fourCC("rqsb");

    static constexpr quint32 kH264 = QTAtomContainer::fourCC("avc1");
    static constexpr quint32 kMpeg4 = QTAtomContainer::fourCC("mp4v");

    // Codec quality scale of the settings: 0 lowest, 0x200 normal, 0x3FF highest.
    static constexpr int kNormalQuality = 0x200;
    static constexpr int kMaximumQuality = 0x3FF;

    quint32 codecType = 0;
    int width = 0;
    int height = 0;
    double frameRate = 0;
    int keyFrameRate = 0;
    int spatialQuality = kNormalQuality;
    int temporalQuality = kNormalQuality;
    qint64 dataRate = 0;     // bytes per second
    qint64 soundBitRate = 0; // bits per second; 0: the encoder's default

    // Whatever of the atoms above is present and readable.
    static ExportSettings fromContainer(const QTAtomContainer& container);
    QTAtomContainer toContainer() const;
    // Writes these values into a container that may hold other atoms: the
    // video atom is replaced, the sound bit rate set (or removed when 0)
    // beside whatever else the sound atom holds; other atoms stay.
    void storeInto(QTAtomContainer& container) const;

    // The platform's name of a codec type ("H.264"); empty when unknown.
    static QString codecName(quint32 codecType);
};

// Width and height in whole pixels from 'vide'/'wdth' and 'hegt' (16.16 values
// rounded). Both outputs are set to 0 first. Answers 0 when they were read and
// also when the container or its 'vide' atom is missing (nothing read, 0 x 0);
// -1 when an output is null or 'vide' lacks a readable 'wdth' or 'hegt'.
int getExportSettingsDimensions(const QTAtomContainer* container, int* width, int* height);

// Finds or inserts 'vide' and sets (or inserts) its 'hegt' and 'wdth' to the size
// in whole pixels. Answers -50 without a container, else 0.
int setExportSettingsDimensions(QTAtomContainer* container, int width, int height);

// The picture size of a 16:9 clip for a stored size w x h:
// 0 stands for 720 (width) and 480 (height); a 16:9 size stays; above 405
// lines the width drops to a multiple of 16 and the height follows at 9/16;
// otherwise the height drops to a multiple of 9 and the width follows at 16/9.
QSize widescreenExportSize(int width, int height);

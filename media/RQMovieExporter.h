#pragma once

#include "media/PreviewEncoder.h"
#include "media/QTAtomContainer.h"

#include <memory>

// An open movie exporter: one of the encoder set-ups a compression setting can
// ask for, holding its settings as an atom container (ExportSettings.h).
//   Mpeg4       MPEG-4 part 2 video unless the settings name another codec
//   Movie       H.264 (libx264) unless the settings name another codec
//   FittedH264  H.264 fitted into the box of a preset: a top-level 'TPst' atom
//               (ID 1) holds the preset's four-character code, big-endian;
//               "ApTV" 800 x 600, "IpdB" 640 x 480, "IpdS" 320 x 240
// Every kind writes AAC sound.
class RQMovieExporter {
public:
    enum class Kind { Mpeg4, Movie, FittedH264 };
    static constexpr quint32 kPresetAtom = QTAtomContainer::fourCC("TPst");

    // Whether libavcodec has the encoder the kind needs.
    static bool isAvailable(Kind kind);
    // Null when the kind is not available.
    static std::unique_ptr<RQMovieExporter> open(Kind kind);

    Kind kind() const { return m_kind; }
    const QTAtomContainer& exportSettings() const { return m_settings; }
    void setExportSettings(QTAtomContainer settings) { m_settings = std::move(settings); }

    // The encoder options the settings stand for; a codec the encoders cannot
    // make leaves codec Unsupported.
    PreviewEncoder::Options encodingOptions() const;

private:
    explicit RQMovieExporter(Kind kind);

    Kind m_kind;
    QTAtomContainer m_settings;
};

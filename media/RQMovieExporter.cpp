#include "media/RQMovieExporter.h"

#include "media/ExportSettings.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

struct FittedPreset {
    quint32 code;
    QSize box;
    qint64 bitRate;
};

const FittedPreset kFittedPresets[] = {
    {QTAtomContainer::fourCC("ApTV"), {800, 600}, 2'500'000},
    {QTAtomContainer::fourCC("IpdB"), {640, 480}, 1'500'000},
    {QTAtomContainer::fourCC("IpdS"), {320, 240}, 768'000},
};

// What the fitted exporter uses until it is configured with a preset.
constexpr quint32 kDefaultFittedPreset = QTAtomContainer::fourCC("IpdB");

} // namespace

bool RQMovieExporter::isAvailable(Kind kind)
{
    if (!avcodec_find_encoder(AV_CODEC_ID_AAC))
        return false;
    if (kind == Kind::Mpeg4)
        return avcodec_find_encoder(AV_CODEC_ID_MPEG4) != nullptr;
    return avcodec_find_encoder_by_name("libx264") != nullptr;
}

std::unique_ptr<RQMovieExporter> RQMovieExporter::open(Kind kind)
{
    if (!isAvailable(kind))
        return nullptr;
    return std::unique_ptr<RQMovieExporter>(new RQMovieExporter(kind));
}

RQMovieExporter::RQMovieExporter(Kind kind) : m_kind(kind)
{
    if (kind == Kind::FittedH264) {
        QTAtomContainer::Atom preset;
        preset.type = kPresetAtom;
        preset.data = QTAtomContainer::bigEndian32(kDefaultFittedPreset);
        m_settings.atoms().push_back(std::move(preset));
    }
}

PreviewEncoder::Options RQMovieExporter::encodingOptions() const
{
    using Codec = PreviewEncoder::Codec;
    PreviewEncoder::Options options;
    if (m_kind == Kind::FittedH264) {
        options.codec = Codec::H264;
        const auto code =
            QTAtomContainer::read32(m_settings.find(kPresetAtom)).value_or(kDefaultFittedPreset);
        const FittedPreset* preset = &kFittedPresets[1];
        for (const auto& candidate : kFittedPresets) {
            if (candidate.code == code)
                preset = &candidate;
        }
        options.fitBox = preset->box;
        options.videoBitRate = preset->bitRate;
        return options;
    }

    const ExportSettings settings = ExportSettings::fromContainer(m_settings);
    switch (settings.codecType) {
    case 0:
        options.codec = m_kind == Kind::Mpeg4 ? Codec::Mpeg4 : Codec::H264;
        break;
    case ExportSettings::kH264:
        options.codec = Codec::H264;
        break;
    case ExportSettings::kMpeg4:
        options.codec = Codec::Mpeg4;
        break;
    default:
        options.codec = Codec::Unsupported;
        break;
    }
    options.size = QSize(settings.width, settings.height);
    options.frameRate = settings.frameRate;
    options.keyFrameInterval = settings.keyFrameRate;
    options.videoBitRate = settings.dataRate * 8;
    options.quality = settings.spatialQuality;
    if (settings.soundBitRate > 0)
        options.audioBitRate = settings.soundBitRate;
    return options;
}

#include "KQ/KQDVAudioDecoder.h"

#include "KQ/KQDVFrameRules.h"

extern "C" {
#include <libavcodec/dv_profile.h>
}

#include <array>

namespace {

constexpr int SequenceSize = 12000;
constexpr int BlockSize = 80;
constexpr int FirstAudioBlock = 6;   // header, two subcode and three VAUX blocks come first
constexpr int AudioBlockStride = 16; // one audio block, then fifteen video blocks
constexpr int SampleStart = 8;       // block ID (3 bytes) and the AAUX pack (5 bytes)
constexpr std::array<int, 3> Rates{48000, 44100, 32000};

const std::uint8_t* sourcePack(const std::uint8_t* frame)
{
    // The pack sits in one of the first sequence's audio blocks, as the capture
    // rules read the sampling code.
    for (int k = 0; k < 9; ++k) {
        const std::uint8_t* pack = frame + (FirstAudioBlock + AudioBlockStride * k) * BlockSize + 3;
        if (pack[0] == 0x50)
            return pack;
    }
    return nullptr;
}

const AVDVProfile* profileOf(const std::uint8_t* frame, int size)
{
    if (const AVDVProfile* profile = av_dv_frame_profile(nullptr, frame, unsigned(size)))
        return profile;
    const bool ntsc = size == 120000;
    return av_dv_codec_profile(720, ntsc ? 480 : 576, ntsc ? AV_PIX_FMT_YUV411P : AV_PIX_FMT_YUV420P);
}

} // namespace

std::int16_t KQDVAudioDecoder::expand12(std::uint16_t sample)
{
    // Sign-extend the 12 bits; the top nibble then names the segment: the
    // two segments nearest zero on either side are linear, each further one
    // doubles the step.
    int value = sample & 0x0FFF;
    if (value & 0x0800)
        value -= 0x1000;
    const int segment = (value >> 8) & 0x0F; // of the two's complement byte
    if (segment >= 2 && segment <= 7) {
        const int shift = segment - 1;
        return std::int16_t((value - 256 * shift) * (1 << shift));
    }
    if (segment >= 8 && segment <= 13) {
        const int shift = 14 - segment;
        return std::int16_t((value + 256 * shift + 1) * (1 << shift) - 1);
    }
    return std::int16_t(value);
}

std::optional<KQDVAudioDecoder::Sound> KQDVAudioDecoder::decode(const QByteArray& frame)
{
    if (!KQDVFrameRules::isWholeFrame(frame))
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.constData());
    const std::uint8_t* pack = sourcePack(bytes);
    const AVDVProfile* profile = pack ? profileOf(bytes, int(frame.size())) : nullptr;
    if (!profile || profile->frame_size != frame.size())
        return std::nullopt;
    const int rate = (pack[4] >> 3) & 0x07;
    const int quantization = pack[4] & 0x07;
    if (rate >= int(Rates.size()) || quantization > 1)
        return std::nullopt;
    const int count = profile->audio_min_samples[rate] + (pack[1] & 0x3F);
    std::vector<std::int16_t> samples(size_t(count) * 2, 0); // interleaved: index 2n + channel
    auto put = [&](int at, std::int16_t value) {
        if (at >= 0 && size_t(at) < samples.size())
            samples[size_t(at)] = value;
    };
    const int sequences = profile->difseg_size;
    const int half = sequences / 2;
    // In 12-bit mode the second half of the sequences holds the second pair,
    // which is not played.
    const int read = quantization == 0 ? sequences : half;
    for (int i = 0; i < read; ++i) {
        for (int j = 0; j < 9; ++j) {
            const std::uint8_t* block =
                bytes + i * SequenceSize + (FirstAudioBlock + AudioBlockStride * j) * BlockSize;
            if (quantization == 0) {
                for (int d = SampleStart; d < BlockSize; d += 2) {
                    // Big-endian; 0x8000 marks a sample that was not recorded.
                    std::uint16_t raw = std::uint16_t(block[d] << 8 | block[d + 1]);
                    if (raw == 0x8000)
                        raw = 0;
                    put(profile->audio_shuffle[i][j] + (d - SampleStart) / 2 * profile->audio_stride,
                        std::int16_t(raw));
                }
            } else {
                // Three bytes carry a left and a right 12-bit sample.
                for (int d = SampleStart; d + 2 < BlockSize; d += 3) {
                    const std::uint16_t left = std::uint16_t(block[d] << 4 | block[d + 2] >> 4);
                    const std::uint16_t right = std::uint16_t(block[d + 1] << 4 | (block[d + 2] & 0x0F));
                    const int offset = (d - SampleStart) / 3 * profile->audio_stride;
                    put(profile->audio_shuffle[i][j] + offset, left == 0x800 ? 0 : expand12(left));
                    put(profile->audio_shuffle[i + half][j] + offset, right == 0x800 ? 0 : expand12(right));
                }
            }
        }
    }
    Sound sound;
    sound.sampleRate = Rates[size_t(rate)];
    sound.samples = QByteArray(reinterpret_cast<const char*>(samples.data()),
                               qsizetype(samples.size() * sizeof(std::int16_t)));
    return sound;
}

#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

// The sound a DV frame carries in its audio DIF blocks, as 16-bit stereo.
// Each DIF sequence holds nine audio blocks (at 480 + 1280k within the
// sequence), 72 bytes of samples each after an 8-byte header whose bytes 3-7
// are an AAUX pack. The AAUX source pack (0x50) of the frame gives the number
// of samples (PC1 bits 0-5 added to the minimum of the standard and rate), the
// rate (PC4 SMP bits 3-5: 48, 44.1 or 32 kHz) and the quantization (PC4 QU
// bits 0-2: 16-bit linear, or 12-bit nonlinear, which packs two channels of
// four). The samples are spread over the blocks in the standard's shuffle
// order; the first half of the sequences carries the first channel (the
// first stereo pair in 12-bit mode), the second half the other.
class KQDVAudioDecoder {
public:
    struct Sound {
        int sampleRate = 0;
        QByteArray samples; // interleaved left/right, native-endian int16
    };

    // None when the frame is no whole DV frame, has no audio source pack, or
    // names a rate or quantization DV does not have.
    static std::optional<Sound> decode(const QByteArray& frame);

    // A 12-bit nonlinear sample as the 16-bit value it stands for.
    static std::int16_t expand12(std::uint16_t sample);
};

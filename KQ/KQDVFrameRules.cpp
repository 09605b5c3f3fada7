/*
 * Judges a frame by its size, audio header bytes and recording date without keeping any state, so
 * the caller remembers the previous frame's values and passes them in.
 */
#include "KQ/KQDVFrameRules.h"

#include "media/RQDVFrameParser.h"

namespace KQDVFrameRules {

bool isWholeFrame(const QByteArray& frame)
{
    return frame.size() == RQDVFrameParser::NTSCFrameSize || frame.size() == RQDVFrameParser::PALFrameSize;
}

int sampleType(const QByteArray& frame)
{
    for (int k = 0; k < 9; ++k) {
        const qsizetype block = 480 + 1280 * k;
        if (block + 8 > frame.size())
            break;
        // The mask leaves 0 to 7, so no pack can look like NoSourcePack: a byte of 0xD0 gives
        // 0x10, shifted down to 2.
        if (static_cast<std::uint8_t>(frame[block + 3]) == 0x50)
            return (static_cast<std::uint8_t>(frame[block + 7]) & 0x38) >> 3;
    }
    return NoSourcePack;
}

bool dateBreakDue(const std::optional<QDateTime>& previous, const std::optional<QDateTime>& current)
{
    if (!previous || !current || !previous->isValid() || !current->isValid())
        return false;
    const qint64 difference = previous->msecsTo(*current);
    // A gap of exactly 2000 ms is no jump.
    return difference > DateJumpLimitMs || difference < -DateJumpLimitMs;
}

bool soundBreakDue(int lastSampleType, int sampleType)
{
    return lastSampleType >= 0 && lastSampleType < NoSourcePack && sampleType >= 0 &&
           sampleType < NoSourcePack && lastSampleType != sampleType;
}

} // namespace KQDVFrameRules

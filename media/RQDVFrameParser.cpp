#include "media/RQDVFrameParser.h"

namespace RQDVFrameParser {

namespace {
constexpr int SubcodePacksPerBlock = 6;
constexpr int VAUXPacksPerBlock = 15;

const std::uint8_t* subcodePack(Bytes frame, int sequence, int block, int index)
{
    return frame.data() + sequence * SequenceSize + block * BlockSize + 6 + 8 * index;
}

bool hasInvalidSubcode(Bytes frame, int sequence)
{
    return frame[sequence * SequenceSize + 7] & 0x80;
}

std::optional<RQDVFrameInfo> frameInfo(Bytes frame, RQDVSystem system, bool movieForm)
{
    const SubcodePacks packs = subcodePacks(frame, system, movieForm);
    RQDVFrameInfo info;
    info.timecode = packs.timecode;
    if (packs.date && packs.time)
        info.date = dateTime(*packs.date, *packs.time);
    if (!info.date && !info.timecode)
        return std::nullopt;
    info.anamorphic = isAnamorphic(frame);
    if (movieForm)
        info.clipType = system == RQDVSystem::NTSC ? 1 : 2;
    return info;
}
} // namespace

std::optional<RQDVSystem> systemForFrameSize(qsizetype size)
{
    if (size == NTSCFrameSize)
        return RQDVSystem::NTSC;
    if (size == PALFrameSize)
        return RQDVSystem::PAL;
    return std::nullopt;
}

qsizetype frameSize(RQDVSystem system)
{
    return system == RQDVSystem::NTSC ? NTSCFrameSize : PALFrameSize;
}

int sequenceCount(RQDVSystem system)
{
    return system == RQDVSystem::NTSC ? 10 : 12;
}

int bcd(std::uint8_t byte, std::uint8_t tensMask)
{
    return ((byte & tensMask) >> 4) * 10 + (byte & 0x0F);
}

std::optional<RQTimecode> timecode(const std::uint8_t* pack)
{
    if (pack[0] != TimecodePackID)
        return std::nullopt;
    RQTimecode value;
    value.setFrames(bcd(pack[1], 0x30));
    value.setSeconds(bcd(pack[2], 0x70));
    value.setMinutes(bcd(pack[3], 0x70));
    value.setHours(bcd(pack[4], 0x30));
    return value;
}

std::optional<RecordingDate> recordingDate(const std::uint8_t* pack)
{
    if (pack[0] != RecordingDatePackID)
        return std::nullopt;
    return RecordingDate{bcd(pack[4], 0xF0), bcd(pack[3], 0x10), bcd(pack[2], 0x30)};
}

std::optional<RecordingTime> recordingTime(const std::uint8_t* pack)
{
    if (pack[0] != RecordingTimePackID)
        return std::nullopt;
    return RecordingTime{bcd(pack[4], 0x30), bcd(pack[3], 0x70), bcd(pack[2], 0x70)};
}

std::optional<bool> anamorphic(const std::uint8_t* pack)
{
    if (pack[0] != SourceControlPackID)
        return std::nullopt;
    return (pack[2] & 0x02) != 0;
}

int fullYear(int twoDigitYear)
{
    return twoDigitYear < 50 ? 2000 + twoDigitYear : 1900 + twoDigitYear;
}

std::optional<QDateTime> dateTime(const RecordingDate& date, const RecordingTime& time)
{
    const QDate day(fullYear(date.year), date.month, date.day);
    const QTime clock(time.hour, time.minute, time.second);
    if (!day.isValid() || !clock.isValid())
        return std::nullopt;
    return QDateTime(day, clock, Qt::LocalTime);
}

SubcodePacks subcodePacks(Bytes frame, RQDVSystem system, bool skipInvalidSubcode, bool wantTimecode)
{
    SubcodePacks found;
    // Every sequence of the system's frame must be there.
    if (qsizetype(frame.size()) < frameSize(system))
        return found;
    const int sequences = sequenceCount(system);
    for (int sequence = 0; sequence < sequences; ++sequence) {
        if (skipInvalidSubcode && hasInvalidSubcode(frame, sequence))
            continue;
        for (int block = 1; block <= 2; ++block) {
            for (int index = 0; index < SubcodePacksPerBlock; ++index) {
                const std::uint8_t* pack = subcodePack(frame, sequence, block, index);
                if (!found.date)
                    found.date = recordingDate(pack);
                if (!found.time)
                    found.time = recordingTime(pack);
                if (wantTimecode && !found.timecode)
                    found.timecode = timecode(pack);
            }
        }
        if (found.date && found.time && (found.timecode || !wantTimecode))
            break;
    }
    return found;
}

bool isAnamorphic(Bytes frame)
{
    // The VAUX blocks 3 to 5 of the first sequence must be there.
    if (frame.size() < std::size_t(6 * BlockSize))
        return false;
    bool wide = false;
    for (int block = 3; block <= 5; ++block) {
        for (int index = 0; index < VAUXPacksPerBlock; ++index) {
            if (const auto flag = anamorphic(frame.data() + block * BlockSize + 3 + 5 * index))
                wide = *flag;
        }
    }
    return wide;
}

std::optional<RQDVFrameInfo> captureFrameInfo(Bytes frame, bool isNTSC)
{
    const RQDVSystem system = isNTSC ? RQDVSystem::NTSC : RQDVSystem::PAL;
    if (qsizetype(frame.size()) != frameSize(system))
        return std::nullopt;
    return frameInfo(frame, system, false);
}

std::optional<RQDVFrameInfo> movieFrameInfo(Bytes frame, int clipType)
{
    if (clipType != 1 && clipType != 2)
        return std::nullopt;
    const RQDVSystem system = clipType == 1 ? RQDVSystem::NTSC : RQDVSystem::PAL;
    if (qsizetype(frame.size()) != frameSize(system))
        return std::nullopt;
    return frameInfo(frame, system, true);
}

std::optional<QDateTime> recordingDateTime(Bytes frame)
{
    const auto system = systemForFrameSize(frame.size());
    if (!system)
        return std::nullopt;
    const SubcodePacks packs = subcodePacks(frame, *system, true, false);
    if (!packs.date || !packs.time)
        return std::nullopt;
    return dateTime(*packs.date, *packs.time);
}

} // namespace RQDVFrameParser

QVariantMap RQDVFrameInfo::toDictionary() const
{
    QVariantMap dictionary;
    if (date)
        dictionary.insert(QStringLiteral("date"), *date);
    if (timecode)
        dictionary.insert(QStringLiteral("timecode"), QVariant::fromValue(*timecode));
    dictionary.insert(QStringLiteral("anamorphic"), anamorphic);
    if (clipType)
        dictionary.insert(QStringLiteral("clipType"), *clipType);
    return dictionary;
}

#pragma once

#include "catalog/model/RQTimecode.h"

#include <QDateTime>
#include <QMetaType>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <span>

enum class RQDVSystem { NTSC, PAL };

// What one DV frame records about itself. "clipType" (1 NTSC, 2 PAL) is set
// only by the movie form of the parser; the capture form leaves it empty.
struct RQDVFrameInfo {
    std::optional<QDateTime> date; // local time zone
    std::optional<RQTimecode> timecode;
    bool anamorphic = false;
    std::optional<int> clipType;

    // The frame info dictionary: "date", "timecode", "anamorphic", "clipType".
    QVariantMap toDictionary() const;
};

// Reader of the packs of one consumer DV (DIF) frame. Frame layout, byte
// positions from the frame's first byte:
//   frame      10 (NTSC, 120000 bytes) or 12 (PAL, 144000 bytes) DIF sequences
//   sequence   12000 bytes = 150 DIF blocks of 80 bytes
//   block 0    header; byte 7 bit 7 is TF3 (set: the subcode is not valid)
//   blocks 1-2 subcode: 3-byte block ID, then 6 sync blocks of 8 bytes; pack i
//              of block b in sequence s starts at s*12000 + b*80 + 6 + 8*i
//   blocks 3-5 VAUX: 3-byte block ID, then 15 packs of 5 bytes; pack k of
//              block b starts at b*80 + 3 + 5*k (only sequence 0 is read)
// A pack is its ID byte followed by PC1-PC4. Only the header, subcode and VAUX
// bytes are touched, so a frame mapped from a file costs a few pages.
namespace RQDVFrameParser {

using Bytes = std::span<const std::uint8_t>;

inline constexpr qsizetype NTSCFrameSize = 120000;
inline constexpr qsizetype PALFrameSize = 144000;
inline constexpr qsizetype SequenceSize = 12000;
inline constexpr qsizetype BlockSize = 80;
inline constexpr std::uint8_t TimecodePackID = 0x13;
inline constexpr std::uint8_t SourceControlPackID = 0x61;
inline constexpr std::uint8_t RecordingDatePackID = 0x62;
inline constexpr std::uint8_t RecordingTimePackID = 0x63;

std::optional<RQDVSystem> systemForFrameSize(qsizetype size);
qsizetype frameSize(RQDVSystem system);
int sequenceCount(RQDVSystem system);

// Two BCD digits: the tens digit is the bits under the mask shifted down by 4,
// the units digit the low nibble, taken as 0-15 without checking.
int bcd(std::uint8_t byte, std::uint8_t tensMask);

struct RecordingDate {
    int year, month, day;
};
struct RecordingTime {
    int hour, minute, second;
};

// Each query reads one 5-byte pack and answers only when its ID matches.
std::optional<RQTimecode> timecode(const std::uint8_t* pack);
std::optional<RecordingDate> recordingDate(const std::uint8_t* pack);
std::optional<RecordingTime> recordingTime(const std::uint8_t* pack);
std::optional<bool> anamorphic(const std::uint8_t* pack);

// Two-digit years: below 50 are 20xx, 50 and above 19xx.
int fullYear(int twoDigitYear);
// A local date and time, when the values form one.
std::optional<QDateTime> dateTime(const RecordingDate& date, const RecordingTime& time);

struct SubcodePacks {
    std::optional<RQTimecode> timecode;
    std::optional<RecordingDate> date;
    std::optional<RecordingTime> time;
};
// The first pack of each kind over every sequence's subcode blocks; with
// skipInvalidSubcode a sequence whose header has TF3 set is passed over. The
// scan ends once every kind asked for is found (the timecode only if wanted).
// A frame shorter than the system's frame size gives nothing.
SubcodePacks subcodePacks(Bytes frame, RQDVSystem system, bool skipInvalidSubcode, bool wantTimecode = true);
// The 16:9 flag of the last VAUX source control pack of sequence 0; NO without
// one, and NO for a frame too short to hold the VAUX blocks.
bool isAnamorphic(Bytes frame);

// Capture form: every sequence is read; the frame must have the size of its
// system, any other frame gives nothing.
std::optional<RQDVFrameInfo> captureFrameInfo(Bytes frame, bool isNTSC);
// Movie form: clip type 1 (NTSC) or 2 (PAL), checked against the frame size;
// sequences with TF3 set are skipped and "clipType" is set.
std::optional<RQDVFrameInfo> movieFrameInfo(Bytes frame, int clipType);
// The recording date and time of one frame read the movie way, without the
// timecode or 16:9 flag; nothing for a frame of another size.
std::optional<QDateTime> recordingDateTime(Bytes frame);

} // namespace RQDVFrameParser

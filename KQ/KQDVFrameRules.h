#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>

// The capture decisions about single DV frames, apart from any writing.
namespace KQDVFrameRules {

inline constexpr int NoSourcePack = 8;
inline constexpr qint64 DateJumpLimitMs = 2000;

// Only whole NTSC (120000 bytes) and PAL (144000 bytes) frames are read.
bool isWholeFrame(const QByteArray& frame);

// The audio sampling code (SMP: 0 = 48 kHz, 1 = 44.1 kHz, 2 = 32 kHz) of the
// first AAUX source pack among the nine audio blocks of the first DIF
// sequence: block k starts at 480 + 1280k, its pack header is byte 3 (0x50
// for the source pack) and SMP is bits 3-5 of byte 7. NoSourcePack without one.
int sampleType(const QByteArray& frame);

// A recording-date jump: both dates exist and lie more than 2 s apart either way.
bool dateBreakDue(const std::optional<QDateTime>& previous, const std::optional<QDateTime>& current);

// A change of sampling rate between the last written frame and this one, both known.
bool soundBreakDue(int lastSampleType, int sampleType);

} // namespace KQDVFrameRules

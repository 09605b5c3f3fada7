#pragma once

#include <QtGlobal>

// The clip type codes a clip stores ("clipType" in archives and DV frame
// info): the video system of its footage. The DV reader reports only NTSC and
// PAL; the codes 11 and 13 come from catalogs of other footage and are kept
// as they are, with a time base of 60.
namespace RQClipType {
constexpr qint32 NotSet = 0;
constexpr qint32 NTSC = 1;
constexpr qint32 PAL = 2;
constexpr qint32 HD = 3;
constexpr qint32 Sixty11 = 11;
constexpr qint32 Sixty13 = 13;
} // namespace RQClipType

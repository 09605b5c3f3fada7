#pragma once

// Names and numbers of the keyed-archive layout shared by KeyedArchiver and
// KeyedUnarchiver.

#include <QString>

namespace platform::keyedarchive {

inline constexpr const char* Archiver = "NSKeyedArchiver";
inline constexpr quint64 Version = 100000;
inline constexpr const char* NullObject = "$null";

// Objects nest through references (an object holding a list holding an
// object ...); both sides refuse graphs deeper than this, so the recursion of
// encoding and decoding stays far inside a thread's stack.
inline constexpr int MaxObjectDepth = 400;

// Archives larger than this are refused before they are read.
inline constexpr qint64 MaxArchiveBytes = 512LL * 1024 * 1024;

// NSDate and NSCalendarDate store seconds since 2001-01-01 00:00:00 UTC.
inline constexpr qint64 ReferenceDateMSecs = 978307200000LL;
// Larger magnitudes (about 30 000 years) are refused as corrupt.
inline constexpr double MaxReferenceSeconds = 1e12;

// A key the caller gives that starts with "$" is stored with one more "$"
// so that it never collides with the layout's own keys.
inline QByteArray storedKey(const QString& key)
{
    QByteArray utf8 = key.toUtf8();
    if (utf8.startsWith('$'))
        utf8.prepend('$');
    return utf8;
}

} // namespace platform::keyedarchive

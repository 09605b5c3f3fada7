/*
 * Compares, tests and formats timecodes field by field, without converting them to a frame count.
 * Fields are not checked for range, so values such as 85 minutes are kept and printed as they are.
 */
#include "catalog/model/RQTimecode.h"

namespace {

// At least two digits. The pattern for negative values is the same one,
// with no minus sign, so an unset field (-1) reads "01".
QString twoDigits(qint32 value)
{
    // Widened to 64 bits first, because the smallest 32-bit number has no positive counterpart in
    // 32 bits. 5 gives "05" and 123 gives "123".
    const qint64 magnitude = value < 0 ? -qint64(value) : qint64(value);
    return QStringLiteral("%1").arg(magnitude, 2, 10, QLatin1Char('0'));
}

int compareInts(qint32 a, qint32 b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

RQTimecode::RQTimecode(qint32 hours, qint32 minutes, qint32 seconds, qint32 frames)
    : m_frames(frames), m_hours(hours), m_minutes(minutes), m_seconds(seconds)
{
}

bool RQTimecode::isEqual(const RQTimecode& other) const
{
    return m_frames == other.m_frames && m_hours == other.m_hours && m_minutes == other.m_minutes &&
           m_seconds == other.m_seconds;
}

// The first field that differs decides: 01:00:00;00 comes after 00:59:59;29 because of the hours
// alone. An unset field (-1) sorts before 0.
int RQTimecode::compare(const RQTimecode& other) const
{
    if (int order = compareInts(m_hours, other.m_hours))
        return order;
    if (int order = compareInts(m_minutes, other.m_minutes))
        return order;
    if (int order = compareInts(m_seconds, other.m_seconds))
        return order;
    return compareInts(m_frames, other.m_frames);
}

bool RQTimecode::hasTimecode() const
{
    // This test comes first since these fields are not negative and would pass the sign test
    // below.
    if (m_hours == 45 && m_minutes == 85 && m_seconds == 85)
        return false;
    return m_hours >= 0 && m_minutes >= 0 && m_seconds >= 0 && m_frames >= 0;
}

bool RQTimecode::isAllZeroes() const
{
    return m_hours == 0 && m_minutes == 0 && m_seconds == 0 && m_frames == 0;
}

void RQTimecode::reset()
{
    *this = RQTimecode();
}

QString RQTimecode::timecodeString() const
{
    return QStringLiteral("%1:%2:%3;%4")
        .arg(twoDigits(m_hours), twoDigits(m_minutes), twoDigits(m_seconds), twoDigits(m_frames));
}

QString RQTimecode::timecodeStringNoFrames() const
{
    return QStringLiteral("%1:%2:%3").arg(twoDigits(m_hours), twoDigits(m_minutes), twoDigits(m_seconds));
}

#include "platform/LocalTimeConverter.h"

namespace platform {

namespace {

constexpr qint64 kDayMSecs = 24LL * 3600 * 1000;
constexpr qint64 kMargin = 2 * kDayMSecs; // more than any zone's offset
constexpr qint64 kUnixEpochJulianDay = 2440588;

} // namespace

qint64 LocalTimeConverter::msecsSinceEpoch(const QDateTime& dateTime)
{
    if (dateTime.timeSpec() != Qt::LocalTime || !dateTime.isValid())
        return dateTime.toMSecsSinceEpoch();
    const qint64 wallClock = (dateTime.date().toJulianDay() - kUnixEpochJulianDay) * kDayMSecs +
                             dateTime.time().msecsSinceStartOfDay();
    if (!m_loaded) {
        // Qt's idea of the system zone should be the C library's; the first
        // date checks that, and on any doubt every date goes to Qt.
        m_loaded = true;
        m_zone = QTimeZone::systemTimeZone();
        qint64 reckoned = 0;
        const qint64 expected = dateTime.toMSecsSinceEpoch();
        m_usable = m_zone.isValid() && (!reckon(wallClock, &reckoned) || reckoned == expected);
        return expected;
    }
    qint64 msecs = 0;
    return m_usable && reckon(wallClock, &msecs) ? msecs : dateTime.toMSecsSinceEpoch();
}

// False near a transition.
bool LocalTimeConverter::reckon(qint64 wallClock, qint64* msecs)
{
    if (wallClock < m_stretch.from || wallClock > m_stretch.to) {
        const qint64 from = wallClock - kMargin;
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(from, Qt::UTC);
        qint64 end = std::numeric_limits<qint64>::max();
        if (m_zone.hasTransitions()) {
            const QTimeZone::OffsetData next = m_zone.nextTransition(start);
            if (next.atUtc.isValid())
                end = next.atUtc.toMSecsSinceEpoch();
        }
        // No transition from `from` on until `end`; the stretch is what
        // keeps the margin on both sides.
        if (end - kMargin < wallClock)
            return false;
        const qint64 offset = qint64(m_zone.offsetFromUtc(start)) * 1000;
        const bool sameStretch = m_stretch.to >= m_stretch.from && m_stretch.offsetMSecs == offset &&
                                 m_stretch.to == end - kMargin;
        m_stretch = {sameStretch ? std::min(m_stretch.from, wallClock) : wallClock, end - kMargin, offset};
    }
    *msecs = wallClock - m_stretch.offsetMSecs;
    return true;
}

} // namespace platform

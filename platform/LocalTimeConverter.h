#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <limits>

namespace platform {

// Milliseconds since the epoch of many dates, with the answers
// QDateTime::toMSecsSinceEpoch gives. Dates in local time are the costly
// case: Qt asks the C library, which looks at /etc/localtime again for every
// date. Here they are reckoned with the system time zone read once: between
// two of its transitions the offset is one number, remembered for the
// stretch; within two days of a transition Qt answers as before (that is
// where gaps and repeated hours are decided). Meant for one batch of work
// (an archive), not to outlive a change of the system time zone.
class LocalTimeConverter {
public:
    qint64 msecsSinceEpoch(const QDateTime& dateTime);

private:
    // The stretch of wall-clock times (local time read as UTC) known to be
    // at least two days from any transition, and its offset.
    struct Stretch {
        qint64 from = 0;
        qint64 to = -1; // empty
        qint64 offsetMSecs = 0;
    };
    bool reckon(qint64 wallClock, qint64* msecs);

    bool m_loaded = false;
    bool m_usable = false;
    QTimeZone m_zone;
    Stretch m_stretch;
};

} // namespace platform

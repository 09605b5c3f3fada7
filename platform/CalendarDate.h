#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

namespace platform {

// A point in time together with the time zone it is shown in and its display
// format: stored in archives as an NSCalendarDate (a plain QDateTime is an
// NSDate, which keeps only the instant). dateTime keeps its QTimeZone.
struct CalendarDate {
    QDateTime dateTime;
    QString format;

    bool operator==(const CalendarDate& other) const = default;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::CalendarDate)

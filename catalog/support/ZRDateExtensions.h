#pragma once

#include <QDateTime>

// Date helpers.
class ZRDateExtensions {
public:
    // The moment that many seconds after 1904-01-01 00:00:00 UTC (in UTC).
    static QDateTime dateWithTimeIntervalSince1904(double seconds);
    // False when either date is invalid; otherwise whether day, month and year
    // agree, each date read in its own time zone.
    static bool isOnSameDayAsDate(const QDateTime& date, const QDateTime& other);
};

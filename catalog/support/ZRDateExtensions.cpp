#include "catalog/support/ZRDateExtensions.h"

#include <QTimeZone>

#include <cmath>

QDateTime ZRDateExtensions::dateWithTimeIntervalSince1904(double seconds)
{
    static const QDateTime reference(QDate(1904, 1, 1), QTime(0, 0), QTimeZone::utc());
    if (!std::isfinite(seconds))
        return {};
    return reference.addMSecs(qint64(std::llround(seconds * 1000.0)));
}

bool ZRDateExtensions::isOnSameDayAsDate(const QDateTime& date, const QDateTime& other)
{
    if (!date.isValid() || !other.isValid())
        return false;
    return date.date() == other.date();
}

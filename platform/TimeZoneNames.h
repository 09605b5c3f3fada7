#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace platform {

// Time-zone names as archives store them (NSTimeZone "NS.name"): IANA ids
// such as "America/New_York", "GMT" for UTC and "GMT+0130" / "GMT-0500" for
// fixed offsets.
class TimeZoneNames {
public:
    static QString name(const QDateTime& dateTime);
    // Unknown names fall back to UTC, which keeps the instant.
    static QTimeZone zone(const QString& name);
    // The instant shown in the zone; UTC and fixed offsets get their own
    // time specs so that they are written back under the same names.
    static QDateTime dateTime(qint64 msecsSinceEpoch, const QTimeZone& zone);
    // The system's compiled zone file for an IANA name (NSTimeZone "NS.data"),
    // empty when there is none.
    static QByteArray zoneData(const QString& name);
};

} // namespace platform

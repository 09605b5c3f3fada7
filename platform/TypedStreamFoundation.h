#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace platform {

class TypedStreamReader;

// The Foundation classes as NSArchiver stores them, read into Qt values:
// - NSString, NSMutableString: "+" UTF-8 bytes -> QString.
// - NSArray, NSMutableArray: "i" count, then that many "@" -> QVariantList.
// - NSDictionary, NSMutableDictionary: "i" count, then key and value "@" per
//   entry -> QVariantMap (keys must be strings).
// - NSNumber, NSValue: "*" a type string, then one value of that type -> the
//   value (numbers; a struct as QVariantList).
// - NSData, NSMutableData: "i" length, then "[<length>c]" -> QByteArray.
// - NSDate: "d" seconds since 2001-01-01 00:00:00 UTC -> QDateTime in UTC.
// - NSCalendarDate: "d" seconds as for NSDate, then its time zone and its
//   format string ("@" each) -> QDateTime in that QTimeZone (the format is
//   not kept).
// - NSTimeZone: "@" name, then "@" the zone's rules as data -> QTimeZone,
//   looked up by name in the system's zone database.
// - NSObject: nothing; an object of that very class reads as an empty object.
class TypedStreamFoundation {
public:
    static void registerDecoders(TypedStreamReader& reader);

    // Seconds since the reference date as a date in `zone`; invalid when the
    // value is not a finite number within a few thousand years.
    static QDateTime dateFromReferenceSeconds(double seconds, const QTimeZone& zone);
    // The zone of that name; fixed offsets written as "GMT+0100" or "UTC-05:30"
    // become offset zones; an unknown name gives the system's zone.
    static QTimeZone timeZoneForName(const QString& name);
};

} // namespace platform

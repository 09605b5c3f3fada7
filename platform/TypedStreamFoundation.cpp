#include "platform/TypedStreamFoundation.h"

#include "platform/TypedStreamReader.h"

#include <QRegularExpression>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>

namespace platform {

namespace {

// Seconds from the Unix epoch to 2001-01-01 00:00:00 UTC.
constexpr double kReferenceDateOffset = 978307200.0;

bool isString(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<QString>();
}

// Counts come from the archive: each element takes at least `bytesEach` bytes,
// so a count beyond what is left is refused before anything is allocated.
bool checkCount(TypedStreamReader& reader, qint64 count, int bytesEach, const TypedStreamObject& object)
{
    if (reader.hasError())
        return false;
    if (count < 0 || count > reader.bytesLeft() / bytesEach) {
        reader.setError(QStringLiteral("%1 of %2 elements, more than the archive holds")
                            .arg(object.className())
                            .arg(count));
        return false;
    }
    return true;
}

void decodeString(TypedStreamReader& reader, TypedStreamObject& object)
{
    const QByteArray bytes = reader.decodeValueOfObjCType("+").toByteArray();
    object.setValue(QString::fromUtf8(bytes));
}

void decodeArray(TypedStreamReader& reader, TypedStreamObject& object)
{
    const qint32 count = reader.decodeInt32();
    if (!checkCount(reader, count, 1, object))
        return;
    QVariantList values;
    for (qint32 i = 0; i < count && !reader.hasError(); ++i)
        values.append(reader.decodeObject());
    object.setValue(values);
}

void decodeDictionary(TypedStreamReader& reader, TypedStreamObject& object)
{
    const qint32 count = reader.decodeInt32();
    if (!checkCount(reader, count, 2, object))
        return;
    QVariantMap entries;
    for (qint32 i = 0; i < count && !reader.hasError(); ++i) {
        const QVariant key = reader.decodeObject();
        const QVariant value = reader.decodeObject();
        if (reader.hasError())
            return;
        if (!isString(key)) {
            reader.setError(QStringLiteral("%1 with a key that is not a string").arg(object.className()));
            return;
        }
        entries.insert(key.toString(), value);
    }
    object.setValue(entries);
}

void decodeValue(TypedStreamReader& reader, TypedStreamObject& object)
{
    const QByteArray type = reader.decodeValueOfObjCType("*").toByteArray();
    if (reader.hasError())
        return;
    QList<QByteArray> types;
    if (!TypedStreamReader::splitTypes(type, &types) || types.size() != 1) {
        reader.setError(
            QStringLiteral("%1 of type \"%2\"").arg(object.className(), QString::fromLatin1(type)));
        return;
    }
    object.setValue(reader.decodeValueOfObjCType(type));
}

void decodeData(TypedStreamReader& reader, TypedStreamObject& object)
{
    const qint32 length = reader.decodeInt32();
    if (!checkCount(reader, length, 1, object))
        return;
    if (length == 0 && reader.atEndOfObject()) {
        object.setValue(QByteArray(""));
        return;
    }
    const QByteArray type = "[" + QByteArray::number(length) + "c]";
    object.setValue(reader.decodeValueOfObjCType(type).toByteArray());
}

void decodeDate(TypedStreamReader& reader, TypedStreamObject& object, const QTimeZone& zone)
{
    const double seconds = reader.decodeDouble();
    if (reader.hasError())
        return;
    const QDateTime date = TypedStreamFoundation::dateFromReferenceSeconds(seconds, zone);
    if (!date.isValid()) {
        reader.setError(QStringLiteral("%1 %2 seconds from 2001 is out of range")
                            .arg(object.className(), QString::number(seconds)));
        return;
    }
    object.setValue(date);
}

void decodeCalendarDate(TypedStreamReader& reader, TypedStreamObject& object)
{
    decodeDate(reader, object, QTimeZone::utc());
    QTimeZone zone = QTimeZone::systemTimeZone();
    // The time zone and the format follow; each is told apart by its class, so
    // their order does not matter, and a missing one keeps its default.
    for (int i = 0; i < 2 && !reader.atEndOfObject(); ++i) {
        const QVariant value = reader.decodeObject();
        if (value.metaType() == QMetaType::fromType<QTimeZone>())
            zone = value.value<QTimeZone>();
        else if (value.isValid() && !isString(value))
            reader.setError(QStringLiteral("NSCalendarDate holds a value of type %1").arg(value.typeName()));
    }
    if (!reader.hasError())
        object.setValue(object.value().toDateTime().toTimeZone(zone));
}

void decodeTimeZone(TypedStreamReader& reader, TypedStreamObject& object)
{
    const QVariant name = reader.decodeObject();
    if (reader.hasError())
        return;
    if (!isString(name)) {
        reader.setError(QStringLiteral("NSTimeZone without a name"));
        return;
    }
    // The zone's rules follow as data; the system's database has them too.
    if (!reader.atEndOfObject())
        reader.decodeObject();
    object.setValue(QVariant::fromValue(TypedStreamFoundation::timeZoneForName(name.toString())));
}

} // namespace

void TypedStreamFoundation::registerDecoders(TypedStreamReader& reader)
{
    for (const char* name : {"NSString", "NSMutableString"})
        reader.registerValueClass(QLatin1String(name), decodeString);
    for (const char* name : {"NSArray", "NSMutableArray"})
        reader.registerValueClass(QLatin1String(name), decodeArray);
    for (const char* name : {"NSDictionary", "NSMutableDictionary"})
        reader.registerValueClass(QLatin1String(name), decodeDictionary);
    for (const char* name : {"NSNumber", "NSValue"})
        reader.registerValueClass(QLatin1String(name), decodeValue);
    for (const char* name : {"NSData", "NSMutableData"})
        reader.registerValueClass(QLatin1String(name), decodeData);
    reader.registerValueClass(QStringLiteral("NSDate"), [](TypedStreamReader& r, TypedStreamObject& o) {
        decodeDate(r, o, QTimeZone::utc());
    });
    reader.registerValueClass(QStringLiteral("NSCalendarDate"), decodeCalendarDate);
    reader.registerValueClass(QStringLiteral("NSTimeZone"), decodeTimeZone);
    reader.registerClass(QStringLiteral("NSObject"), [](TypedStreamReader&, TypedStreamObject&) {});
}

QDateTime TypedStreamFoundation::dateFromReferenceSeconds(double seconds, const QTimeZone& zone)
{
    // About 3000 years either way: far beyond any recording date.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e11)
        return {};
    const auto msecs = qint64(std::llround((seconds + kReferenceDateOffset) * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(msecs, zone);
}

QTimeZone TypedStreamFoundation::timeZoneForName(const QString& name)
{
    const QTimeZone named(name.toUtf8());
    if (named.isValid())
        return named;
    static const QRegularExpression offset(QStringLiteral("^(?:GMT|UTC)([+-])(\\d{1,2}):?(\\d{2})?$"));
    const QRegularExpressionMatch match = offset.match(name);
    if (match.hasMatch()) {
        const int seconds = match.captured(2).toInt() * 3600 + match.captured(3).toInt() * 60;
        const QTimeZone fixed(match.captured(1) == QLatin1String("-") ? -seconds : seconds);
        if (fixed.isValid())
            return fixed;
    }
    if (name == QLatin1String("GMT") || name == QLatin1String("UTC"))
        return QTimeZone::utc();
    return QTimeZone::systemTimeZone();
}

} // namespace platform

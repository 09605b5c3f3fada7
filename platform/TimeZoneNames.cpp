#include "platform/TimeZoneNames.h"

#include <QFile>
#include <QRegularExpression>

#include <cstdlib>

namespace platform {

namespace {

QString offsetName(int offsetSeconds)
{
    const int minutes = std::abs(offsetSeconds) / 60;
    return QStringLiteral("GMT%1%2%3")
        .arg(offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Qt names its fixed-offset zones "UTC+01:00".
bool isQtOffsetId(const QByteArray& id)
{
    return id == "UTC" || id.startsWith("UTC+") || id.startsWith("UTC-");
}

} // namespace

QString TimeZoneNames::name(const QDateTime& dateTime)
{
    switch (dateTime.timeSpec()) {
    case Qt::UTC:
        return QStringLiteral("GMT");
    case Qt::OffsetFromUTC:
        return dateTime.offsetFromUtc() == 0 ? QStringLiteral("GMT") : offsetName(dateTime.offsetFromUtc());
    case Qt::LocalTime:
        return QString::fromUtf8(QTimeZone::systemTimeZoneId());
    case Qt::TimeZone:
        break;
    }
    const QByteArray id = dateTime.timeZone().id();
    if (isQtOffsetId(id))
        return dateTime.offsetFromUtc() == 0 ? QStringLiteral("GMT") : offsetName(dateTime.offsetFromUtc());
    return QString::fromUtf8(id);
}

QTimeZone TimeZoneNames::zone(const QString& name)
{
    if (name == QLatin1String("GMT") || name == QLatin1String("UTC"))
        return QTimeZone::utc();
    static const QRegularExpression offset(QStringLiteral("^GMT([+-])(\\d\\d)(\\d\\d)?$"));
    const QRegularExpressionMatch m = offset.match(name);
    if (m.hasMatch()) {
        const int seconds = (m.captured(2).toInt() * 60 + m.captured(3).toInt()) * 60;
        const QTimeZone zone(m.captured(1) == QLatin1String("-") ? -seconds : seconds);
        return zone.isValid() ? zone : QTimeZone::utc();
    }
    const QTimeZone zone(name.toUtf8());
    return zone.isValid() ? zone : QTimeZone::utc();
}

QDateTime TimeZoneNames::dateTime(qint64 msecsSinceEpoch, const QTimeZone& zone)
{
    const QByteArray id = zone.id();
    if (id == "UTC")
        return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC);
    if (isQtOffsetId(id))
        return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::OffsetFromUTC,
                                              zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)));
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, zone);
}

QByteArray TimeZoneNames::zoneData(const QString& name)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_+-]+(/[A-Za-z0-9_+-]+)*$"));
    if (!safe.match(name).hasMatch())
        return {};
    QFile file(QStringLiteral("/usr/share/zoneinfo/") + name);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        return {};
    const QByteArray data = file.readAll();
    return data.startsWith("TZif") ? data : QByteArray();
}

} // namespace platform

#include "catalog/display/RQUserDisplayValues.h"

#include "catalog/display/RQDateFormat.h"
#include "platform/Localization.h"

#include <QDebug>
#include <QLocale>

#include <cstring>
#include <limits>

#include <optional>

namespace {

struct DateState {
    QString shortDateFormat; // set by setUserDateFormats; empty: the locale's
    QString shortDateTimeFormat;
    std::optional<QStringList> dateFormats;
    std::function<void(const QString&)> consoleWriter;
};

DateState& dateState()
{
    static DateState state;
    return state;
}

void writeToConsole(const QString& line)
{
    const auto& writer = dateState().consoleWriter;
    if (writer)
        writer(line);
    else
        qInfo().noquote() << line;
}

// "#,#0.0": thousands separators, at least one integer digit, a fixed number
// of decimals, with the separators of the default locale.
QString groupedNumber(double value, int decimals)
{
    const QLocale locale;
    QString digits = QString::number(value, 'f', decimals);
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString integer = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
        integer.insert(i, locale.groupSeparator());
    QString out = negative ? locale.negativeSign() + integer : integer;
    if (decimals > 0)
        out += locale.decimalPoint() + fraction;
    return out;
}

QString durationPiece(QString text, int value)
{
    return platform::fill(text, {QString::number(value)});
}

QString paddedNumber(int value, const char* marker)
{
    return (value < 10 ? QStringLiteral("0") : QString()) + QString::number(value) + QLatin1String(marker);
}

struct Duration {
    int hours = 0, minutes = 0, seconds = 0;
};

Duration splitDuration(qint32 total)
{
    Duration d;
    if (total <= 0)
        return d;
    d.hours = total / 3600;
    d.minutes = total % 3600 / 60;
    d.seconds = total % 60;
    return d;
}

QStringList buildDateFormats(bool monthFirst)
{
    const QString numericYear = monthFirst ? QStringLiteral("%m/%e/%Y") : QStringLiteral("%e/%m/%Y");
    const QString numericShortYear = monthFirst ? QStringLiteral("%m/%e/%y") : QStringLiteral("%e/%m/%y");
    const QStringList bases = {
        QStringLiteral("%d.%m.%Y"),
        QStringLiteral("%d.%m.%y"),
        QStringLiteral("%B %e,%Y"),
        QStringLiteral("%B %e, %Y"),
        QStringLiteral("%B %e/%Y"),
        QStringLiteral("%B/%e/%Y"),
        QStringLiteral("%b %e,%Y"),
        QStringLiteral("%b %e, %Y"),
        QStringLiteral("%b %e/%Y"),
        QStringLiteral("%b/%e/%Y"),
        numericYear,
        QStringLiteral("%B %e,%y"),
        QStringLiteral("%B %e, %y"),
        QStringLiteral("%B %e/%y"),
        QStringLiteral("%B/%e/%y"),
        QStringLiteral("%b %e,%y"),
        QStringLiteral("%b %e, %y"),
        QStringLiteral("%b %e/%y"),
        QStringLiteral("%b/%e/%y"),
        numericShortYear,
        QStringLiteral("%e %B %Y"),
        QStringLiteral("%e %B %y"),
        QStringLiteral("%e %b %Y"),
        QStringLiteral("%e %b %y"),
    };
    QStringList formats;
    for (const QString& base : bases)
        formats << base + QStringLiteral(" %I:%M%p") << base + QStringLiteral(" %I:%M %p") << base;
    return formats;
}

// Position of the first of the given directives in a %-format, or -1.
qsizetype firstDirective(const QString& format, const char* directives)
{
    for (qsizetype i = 0; i + 1 < format.size(); ++i) {
        if (format.at(i) != QLatin1Char('%'))
            continue;
        const QChar directive = format.at(i + 1);
        if (directive.unicode() < 128 && directive != QLatin1Char('%') &&
            std::strchr(directives, directive.toLatin1()))
            return i;
        ++i;
    }
    return -1;
}

} // namespace

QString RQUserDisplayValues::longFormatStringForDuration(qint32 seconds)
{
    const Duration d = splitDuration(seconds);
    QString text;
    if (d.hours)
        text += durationPiece(d.hours == 1 ? platform::tr("%d hour ") : platform::tr("%d hours "), d.hours);
    if (d.minutes)
        text += durationPiece(d.minutes == 1 ? platform::tr("%d minute ") : platform::tr("%d minutes "),
                              d.minutes);
    if (d.seconds)
        text += durationPiece(d.seconds == 1 ? platform::tr("%d second ") : platform::tr("%d seconds "),
                              d.seconds);
    return text;
}

QString RQUserDisplayValues::shortFormatStringForDuration(qint32 seconds)
{
    return _shortFormatStringForDuration(seconds, false);
}

QString RQUserDisplayValues::shortFormatStringWithMarkersForDuration(qint32 seconds)
{
    return _shortFormatStringForDuration(seconds, true);
}

QString RQUserDisplayValues::_shortFormatStringForDuration(qint32 seconds, bool addMarkers)
{
    const Duration d = splitDuration(seconds);
    QString text;
    if (d.hours)
        text += paddedNumber(d.hours, addMarkers ? "h" : "") + QLatin1Char(':');
    text += paddedNumber(d.minutes, addMarkers ? "m" : "") + QLatin1Char(':');
    text += paddedNumber(d.seconds, addMarkers ? "s" : "");
    return text;
}

namespace {
// The localized unit, looked up by its own key ("GB", "MB", "KB"), after a blank.
QString unit(const char* key)
{
    return QLatin1Char(' ') + platform::tr(key);
}
} // namespace

qint32 RQUserDisplayValues::wholeSeconds(double seconds)
{
    if (!(seconds > 0))
        return 0;
    if (seconds >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    return qint32(seconds);
}

QString RQUserDisplayValues::sizeText(qint64 bytes, int decimals)
{
    if (bytes > bytesPerGBDecimalNumber())
        return groupedNumber(double(bytes) / double(bytesPerGBDecimalNumber()), decimals) + unit("GB");
    if (bytes > bytesPerMBDecimalNumber())
        return groupedNumber(double(bytes) / double(bytesPerMBDecimalNumber()), decimals) + unit("MB");
    return groupedNumber(float(bytes) * 0.0009765625f, decimals) + unit("KB");
}

QString RQUserDisplayValues::userReadableStringForSizeInBytes(qint64 bytes)
{
    return sizeText(bytes, 1);
}

QString RQUserDisplayValues::userReadableStringForSpaceRemainingInBytes(qint64 bytes)
{
    return sizeText(bytes, 2);
}

bool RQUserDisplayValues::_dateHasTime(const QDateTime& date)
{
    if (!date.isValid())
        return false;
    const QTime time = date.toLocalTime().time();
    return time.hour() != 0 || time.minute() != 0 || time.second() != 0;
}

QString RQUserDisplayValues::longDateStringForDate(const QDateTime& date)
{
    return shortDateTimeStringForDate(date);
}

QString RQUserDisplayValues::shortDateTimeStringForDate(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    const QString format = _dateHasTime(date) ? userShortDateTimeFormat() : userShortDateFormat();
    return RQDateFormat::toString(date.toLocalTime(), format);
}

QString RQUserDisplayValues::shortDateStringForDate(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    return RQDateFormat::toString(date.toLocalTime(), userShortDateFormat());
}

QString RQUserDisplayValues::shortTimeStringForDate(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    return RQDateFormat::toString(date.toLocalTime(), QStringLiteral("%I:%M %p"));
}

QDateTime RQUserDisplayValues::dateForString(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const QString& format : dateFormats()) {
        const QDateTime date = RQDateFormat::fromString(trimmed, format);
        if (date.isValid()) {
            writeToConsole(QStringLiteral("Matched date string %1 with format %2").arg(trimmed, format));
            return date;
        }
    }
    return {};
}

bool RQUserDisplayValues::isMonthFirst(const QString& shortDateFormat)
{
    const qsizetype day = firstDirective(shortDateFormat, "de");
    const qsizetype month = firstDirective(shortDateFormat, "mbB");
    return day >= 0 && month >= 0 && month < day;
}

const QStringList& RQUserDisplayValues::dateFormats()
{
    DateState& state = dateState();
    if (!state.dateFormats) {
        const bool monthFirst = isMonthFirst(userShortDateFormat());
        writeToConsole(QStringLiteral("Date parsing is using US date format: %1")
                           .arg(monthFirst ? QStringLiteral("YES") : QStringLiteral("NO")));
        QStringList formats = buildDateFormats(monthFirst);
        formats << userShortDateTimeFormat() << userShortDateFormat();
        state.dateFormats = formats;
    }
    return *state.dateFormats;
}

QString RQUserDisplayValues::userShortDateFormat()
{
    const QString& format = dateState().shortDateFormat;
    return format.isEmpty() ? RQDateFormat::fromLocalePattern(QLocale().dateFormat(QLocale::ShortFormat))
                            : format;
}

QString RQUserDisplayValues::userShortDateTimeFormat()
{
    const QString& format = dateState().shortDateTimeFormat;
    return format.isEmpty() ? RQDateFormat::fromLocalePattern(QLocale().dateTimeFormat(QLocale::ShortFormat))
                            : format;
}

void RQUserDisplayValues::setUserDateFormats(const QString& shortDateFormat,
                                             const QString& shortDateTimeFormat)
{
    DateState& state = dateState();
    state.shortDateFormat = shortDateFormat;
    state.shortDateTimeFormat = shortDateTimeFormat;
    state.dateFormats.reset();
}

void RQUserDisplayValues::setConsoleWriter(std::function<void(const QString&)> writer)
{
    dateState().consoleWriter = std::move(writer);
}

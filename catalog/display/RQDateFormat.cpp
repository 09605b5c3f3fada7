#include "catalog/display/RQDateFormat.h"

#include <QStringList>

#include <optional>

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString formatDirective(QChar directive, const QDateTime& date, const QLocale& locale, bool* known)
{
    const QDate day = date.date();
    const QTime time = date.time();
    *known = true;
    switch (directive.unicode()) {
    case 'd':
        return twoDigits(day.day());
    case 'e':
        return QString::number(day.day());
    case 'm':
        return twoDigits(day.month());
    case 'B':
        return locale.monthName(day.month(), QLocale::LongFormat);
    case 'b':
        return locale.monthName(day.month(), QLocale::ShortFormat);
    case 'Y':
        return QStringLiteral("%1").arg(day.year(), 4, 10, QLatin1Char('0'));
    case 'y':
        return twoDigits(((day.year() % 100) + 100) % 100);
    case 'I':
        return twoDigits(time.hour() % 12 == 0 ? 12 : time.hour() % 12);
    case 'H':
        return twoDigits(time.hour());
    case 'M':
        return twoDigits(time.minute());
    case 'S':
        return twoDigits(time.second());
    case 'p':
        return time.hour() < 12 ? locale.amText() : locale.pmText();
    case 'A':
        return locale.dayName(day.dayOfWeek(), QLocale::LongFormat);
    case 'a':
        return locale.dayName(day.dayOfWeek(), QLocale::ShortFormat);
    case 'Z':
        return date.timeZoneAbbreviation();
    case '%':
        return QStringLiteral("%");
    default:
        *known = false;
        return {};
    }
}

// Walks one text against one format, collecting the fields it reads.
class Matcher {
public:
    Matcher(const QString& text, const QLocale& locale) : m_text(text), m_locale(locale) {}

    bool match(const QString& format);
    QDateTime result() const;

private:
    bool matchDirective(QChar directive);
    bool matchBlanks();
    std::optional<int> readNumber(int minDigits, int maxDigits, int low, int high);
    std::optional<int> readName(const QStringList& names); // index of the longest name that matches
    bool skipName(const QStringList& names) { return readName(names).has_value(); }
    QStringList monthNames(QLocale::FormatType type) const;
    QStringList dayNames(QLocale::FormatType type) const;

    const QString& m_text;
    const QLocale& m_locale;
    qsizetype m_pos = 0;
    int m_day = -1, m_month = -1, m_year = -1;
    int m_hour = 0, m_minute = 0, m_second = 0;
    bool m_twelveHour = false;
    std::optional<bool> m_pm;
};

bool Matcher::match(const QString& format)
{
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('%')) {
            if (++i == format.size() || !matchDirective(format.at(i)))
                return false;
        } else if (c.isSpace()) {
            while (i + 1 < format.size() && format.at(i + 1).isSpace())
                ++i;
            if (!matchBlanks())
                return false;
        } else {
            if (m_pos >= m_text.size() || m_text.at(m_pos).toCaseFolded() != c.toCaseFolded())
                return false;
            ++m_pos;
        }
    }
    return m_pos == m_text.size();
}

bool Matcher::matchDirective(QChar directive)
{
    std::optional<int> value;
    switch (directive.unicode()) {
    case 'd':
    case 'e':
        value = readNumber(1, 2, 1, 31);
        m_day = value.value_or(-1);
        break;
    case 'm':
        value = readNumber(1, 2, 1, 12);
        m_month = value.value_or(-1);
        break;
    case 'B':
    case 'b':
        value =
            readName(monthNames(directive == QLatin1Char('B') ? QLocale::LongFormat : QLocale::ShortFormat));
        m_month = value ? *value % 12 + 1 : -1;
        break;
    case 'Y':
        value = readNumber(4, 4, 0, 9999);
        m_year = value.value_or(-1);
        break;
    case 'y':
        value = readNumber(2, 2, 0, 99);
        // The rule of the DV reader's two-digit years: below 50 is 20xx.
        m_year = value ? (*value < 50 ? 2000 + *value : 1900 + *value) : -1;
        break;
    case 'I':
        value = readNumber(1, 2, 1, 12);
        m_hour = value.value_or(0);
        m_twelveHour = true;
        break;
    case 'H':
        value = readNumber(1, 2, 0, 23);
        m_hour = value.value_or(0);
        break;
    case 'M':
        value = readNumber(1, 2, 0, 59);
        m_minute = value.value_or(0);
        break;
    case 'S':
        value = readNumber(1, 2, 0, 59);
        m_second = value.value_or(0);
        break;
    case 'p':
        value = readName({m_locale.amText(), m_locale.pmText()});
        if (value)
            m_pm = *value == 1;
        break;
    case 'A':
        return skipName(dayNames(QLocale::LongFormat));
    case 'a':
        return skipName(dayNames(QLocale::ShortFormat));
    case 'Z': {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && !m_text.at(m_pos).isSpace())
            ++m_pos;
        return m_pos > start;
    }
    case '%':
        if (m_pos >= m_text.size() || m_text.at(m_pos) != QLatin1Char('%'))
            return false;
        ++m_pos;
        return true;
    default:
        return false;
    }
    return value.has_value();
}

bool Matcher::matchBlanks()
{
    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
        ++m_pos;
    return m_pos > start;
}

std::optional<int> Matcher::readNumber(int minDigits, int maxDigits, int low, int high)
{
    int value = 0;
    int digits = 0;
    while (digits < maxDigits && m_pos < m_text.size() && m_text.at(m_pos).isDigit()) {
        value = value * 10 + m_text.at(m_pos).digitValue();
        ++digits;
        ++m_pos;
    }
    if (digits < minDigits || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<int> Matcher::readName(const QStringList& names)
{
    std::optional<int> best;
    qsizetype bestLength = 0;
    const QStringView rest = QStringView(m_text).mid(m_pos);
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        if (name.size() > bestLength && rest.startsWith(name, Qt::CaseInsensitive)) {
            best = i;
            bestLength = name.size();
        }
    }
    m_pos += bestLength;
    return best;
}

// Twelve names in the formatting form followed by twelve in the standalone
// form; the index modulo 12 is the month.
QStringList Matcher::monthNames(QLocale::FormatType type) const
{
    QStringList names;
    for (int month = 1; month <= 12; ++month)
        names << m_locale.monthName(month, type);
    for (int month = 1; month <= 12; ++month)
        names << m_locale.standaloneMonthName(month, type);
    return names;
}

QStringList Matcher::dayNames(QLocale::FormatType type) const
{
    QStringList names;
    for (int day = 1; day <= 7; ++day)
        names << m_locale.dayName(day, type) << m_locale.standaloneDayName(day, type);
    return names;
}

QDateTime Matcher::result() const
{
    if (m_day < 0 || m_month < 0 || m_year < 0)
        return {};
    const QDate date(m_year, m_month, m_day);
    if (!date.isValid())
        return {};
    int hour = m_hour;
    if (m_twelveHour && m_pm)
        hour = m_hour % 12 + (*m_pm ? 12 : 0);
    return QDateTime(date, QTime(hour, m_minute, m_second), Qt::LocalTime);
}

bool hasAmPmMarker(const QString& pattern)
{
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A')))
            return true;
    }
    return false;
}

} // namespace

QString RQDateFormat::toString(const QDateTime& date, const QString& format, const QLocale& locale)
{
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format.at(i) != QLatin1Char('%') || i + 1 == format.size()) {
            out += format.at(i);
            continue;
        }
        const QChar directive = format.at(++i);
        bool known = false;
        const QString piece = formatDirective(directive, date, locale, &known);
        out += known ? piece : QStringLiteral("%") + directive;
    }
    return out;
}

QDateTime RQDateFormat::fromString(const QString& text, const QString& format, const QLocale& locale)
{
    Matcher matcher(text, locale);
    if (!matcher.match(format))
        return {};
    return matcher.result();
}

QString RQDateFormat::fromLocalePattern(const QString& pattern)
{
    const bool hasMarker = hasAmPmMarker(pattern);
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            // Quoted literal text; two quotes stand for one.
            qsizetype j = i + 1;
            if (j < pattern.size() && pattern.at(j) == QLatin1Char('\'')) {
                out += c;
                i = j + 1;
                continue;
            }
            for (; j < pattern.size(); ++j) {
                if (pattern.at(j) != QLatin1Char('\''))
                    out += pattern.at(j) == QLatin1Char('%') ? QStringLiteral("%%") : QString(pattern.at(j));
                else if (j + 1 < pattern.size() && pattern.at(j + 1) == QLatin1Char('\''))
                    out += pattern.at(++j);
                else
                    break;
            }
            i = j + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == c)
            ++run;
        switch (c.unicode()) {
        case 'd':
            out += run == 1 ? "%e" : run == 2 ? "%d" : run == 3 ? "%a" : "%A";
            break;
        case 'M':
            out += run <= 2 ? "%m" : run == 3 ? "%b" : "%B";
            break;
        case 'y':
            out += run == 2 ? "%y" : "%Y";
            break;
        case 'h':
            out += hasMarker ? "%I" : "%H";
            break;
        case 'H':
            out += "%H";
            break;
        case 'm':
            out += "%M";
            break;
        case 's':
            out += "%S";
            break;
        case 'z':
            break;
        case 't':
            out += "%Z";
            break;
        case 'A':
        case 'a':
            out += "%p";
            // "AP" and "ap" are one marker.
            if (run == 1 && i + 1 < pattern.size() && pattern.at(i + 1).toLower() == QLatin1Char('p'))
                ++run;
            break;
        case '%':
            out += QString(run * 2, QLatin1Char('%'));
            break;
        default:
            out += QString(run, c);
            break;
        }
        i += run;
    }
    return out;
}

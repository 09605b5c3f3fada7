#pragma once

#include "catalog/display/RQUserDisplayValues.h"

#include <QLocale>
#include <QStringList>

#include <ctime>

// For the length of a test: a time zone (a POSIX TZ text), the C locale for
// names and separators, the user's date formats, and the console lines the
// date reading writes. Everything is put back afterwards.
class DateTestScope {
public:
    explicit DateTestScope(const char* timeZone, const QString& shortDate = {},
                           const QString& shortDateTime = {})
        : m_hadTimeZone(qEnvironmentVariableIsSet("TZ")), m_timeZone(qgetenv("TZ"))
    {
        qputenv("TZ", timeZone);
        tzset();
        QLocale::setDefault(QLocale::c());
        RQUserDisplayValues::setUserDateFormats(shortDate, shortDateTime);
        RQUserDisplayValues::setConsoleWriter([this](const QString& line) { m_console << line; });
    }

    ~DateTestScope()
    {
        RQUserDisplayValues::setConsoleWriter(nullptr);
        RQUserDisplayValues::setUserDateFormats({}, {});
        QLocale::setDefault(m_locale);
        if (m_hadTimeZone)
            qputenv("TZ", m_timeZone);
        else
            qunsetenv("TZ");
        tzset();
    }

    DateTestScope(const DateTestScope&) = delete;
    DateTestScope& operator=(const DateTestScope&) = delete;

    const QStringList& console() const { return m_console; }

private:
    bool m_hadTimeZone;
    QByteArray m_timeZone;
    QLocale m_locale;
    QStringList m_console;
};

// The converter must answer what QDateTime::toMSecsSinceEpoch answers for
// every local date, in zones with and without daylight saving, around their
// transitions (gaps, repeated hours, half-hour shifts) and far from them.

#include "platform/LocalTimeConverter.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Each test process runs one test, but the zone is put back all the same.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

TEST(LocalTimeConverter, AnswersAsQtDoesInEveryZone)
{
    const QList<QDate> transitionDays{QDate(2008, 3, 30), QDate(2008, 10, 26), QDate(2008, 3, 9),
                                      QDate(2008, 11, 2), QDate(2008, 4, 6),   QDate(2008, 10, 5)};
    for (const char* zone : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Etc/UTC"}) {
        SCOPED_TRACE(zone);
        const ScopedTimeZone scoped(zone);
        platform::LocalTimeConverter converter;
        // Every quarter hour of three days around each transition day.
        for (const QDate& day : transitionDays) {
            for (int quarter = 0; quarter < 3 * 96; ++quarter) {
                const QDateTime local(day.addDays(quarter / 96 - 1),
                                      QTime(0, 0).addSecs((quarter % 96) * 900));
                ASSERT_EQ(converter.msecsSinceEpoch(local), local.toMSecsSinceEpoch())
                    << local.toString(Qt::ISODate).toStdString();
            }
        }
        // Dates over two centuries, at odd times of day, latest first (so
        // that what is remembered of one stretch is tested on earlier dates).
        for (int step = 2000; step-- > 0;) {
            const QDateTime local(QDate(1905, 1, 1).addDays(step * 37),
                                  QTime(0, 0).addSecs(step * 7919 % 86400));
            ASSERT_EQ(converter.msecsSinceEpoch(local), local.toMSecsSinceEpoch())
                << local.toString(Qt::ISODate).toStdString();
        }
        // Other time specs pass through.
        const QDateTime utc(QDate(2008, 7, 1), QTime(9, 0), QTimeZone::utc());
        EXPECT_EQ(converter.msecsSinceEpoch(utc), utc.toMSecsSinceEpoch());
        const QDateTime offset(QDate(2008, 7, 1), QTime(9, 0), QTimeZone(5400));
        EXPECT_EQ(converter.msecsSinceEpoch(offset), offset.toMSecsSinceEpoch());
    }
}

} // namespace

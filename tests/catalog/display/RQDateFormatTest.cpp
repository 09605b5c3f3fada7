/*
 * Checks RQDateFormat in both directions: locale patterns are turned into percent directives,
 * dates are written with them, and texts are read back. Writing and reading share one directive
 * syntax, so a written text must give the same date again. Reading accepts a text only if the
 * whole of it fits the whole format.
 */
#include "catalog/display/RQDateFormat.h"

#include "tests/catalog/DateTestScope.h"

#include <gtest/gtest.h>

TEST(RQDateFormat, LocalePatternsBecomeDirectives)
{
    struct Case {
        const char* pattern;
        const char* format;
    };
    const Case cases[] = {
        {"M/d/yy", "%m/%e/%y"},
        {"M/d/yy h:mm AP", "%m/%e/%y %I:%M %p"},
        {"dd.MM.yy HH:mm", "%d.%m.%y %H:%M"},
        {"d MMM yyyy HH:mm:ss", "%e %b %Y %H:%M:%S"},
        {"dddd, d MMMM yyyy", "%A, %e %B %Y"},
        {"yyyy/MM/dd H:mm", "%Y/%m/%d %H:%M"},
        {"d 'de' MMMM 'de' yyyy", "%e de %B de %Y"}, // quoted letters are text, not a marker
        {"h 'o''clock' a", "%I o'clock %p"},
        {"h:mm", "%H:%M"},
        {"HH:mm:ss.zzz t", "%H:%M:%S. %Z"},
        {"d'%'M", "%e%%%m"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RQDateFormat::fromLocalePattern(c.pattern), c.format) << c.pattern;
}

TEST(RQDateFormat, WritesEveryDirective)
{
    DateTestScope scope("UTC0");
    // Single-digit parts and an afternoon hour bring out the padding: day 3 gives "03" for %d but
    // "3" for %e, and 15 hours give "03" for %I. The unknown %Q stays as it is.
    const QDateTime date(QDate(2004, 5, 3), QTime(15, 4, 9), Qt::LocalTime);
    EXPECT_EQ(RQDateFormat::toString(date, "%d|%e|%m|%B|%b|%Y|%y|%I|%H|%M|%S|%p|%A|%a|%%|%Q"),
              "03|3|05|May|May|2004|04|03|15|04|09|PM|Monday|Mon|%|%Q");
    EXPECT_EQ(
        RQDateFormat::toString(QDateTime(QDate(2009, 12, 31), QTime(0, 0), Qt::LocalTime), "%I %p %y %b"),
        "12 AM 09 Dec");
}

TEST(RQDateFormat, WrittenTextReadsBack)
{
    DateTestScope scope("UTC0");
    // The seconds are zero because three of the formats below do not write them and would
    // otherwise lose them.
    const QDateTime date(QDate(1999, 11, 28), QTime(23, 7), Qt::LocalTime);
    for (const char* format :
         {"%d.%m.%Y %I:%M%p", "%A %e %B %Y %H:%M", "%b/%e/%y %I:%M %p", "%Y-%m-%d %H:%M:%S %Z"})
        EXPECT_EQ(RQDateFormat::fromString(RQDateFormat::toString(date, format), format), date) << format;
}

TEST(RQDateFormat, ReadingIsStrict)
{
    DateTestScope scope("UTC0");
    struct Case {
        const char* text;
        const char* format;
        bool reads;
    };
    // Ranges are strict as well: hour 0 does not exist beside AM, and %H ends before 24. %b takes
    // only the short month name and %B only the full one; "May" fits both.
    const Case cases[] = {
        {"12.05.2004", "%d.%m.%Y", true},
        {"12.05.04", "%d.%m.%Y", false},    // %Y wants four digits
        {"12.05.2004", "%d.%m.%y", false},  // %y wants two
        {"12.05.2004 ", "%d.%m.%Y", false}, // nothing left over
        {"12.05.2004", "%d.%m.%Y %I:%M%p", false},
        {"May  3,   2004", "%B %e, %Y", true}, // a blank matches a run of blanks
        {"May3, 2004", "%B %e, %Y", false},
        {"MAY 3, 2004", "%b %e, %Y", true},
        {"June 3, 2004", "%b %e, %Y", false},
        {"Jun 3, 2004", "%B %e, %Y", false},
        {"0.05.2004", "%d.%m.%Y", false},
        {"00.00.2004", "%d.%m.%Y", false},
        {"12.05.2004 0:15 AM", "%d.%m.%Y %I:%M %p", false},
        {"12.05.2004 24:00", "%d.%m.%Y %H:%M", false},
        {"12.05.2004 3:04 XM", "%d.%m.%Y %I:%M %p", false},
        {"Friday 12.05.2004", "%A %d.%m.%Y", true}, // the weekday is read, not checked
        {"12.05.2004", "%d.%m.%Y %", false},
        {"12.05", "%d.%m", false}, // no year
    };
    // Only validity is compared, so a case that reads says nothing about which date came out.
    for (const Case& c : cases)
        EXPECT_EQ(RQDateFormat::fromString(c.text, c.format).isValid(), c.reads)
            << c.text << " / " << c.format;
}

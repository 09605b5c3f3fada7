/*
 * Checks the texts shown to users for durations, sizes and dates, and the reading of dates typed
 * by them. DateTestScope sets the time zone and, where given, the user's short date formats. Those
 * formats decide more than the output: they settle whether slashed dates have the day or the month
 * first, and they close the list of formats tried on typed text. The expected dates are built in
 * local time, so each scope must exist before its dates are made.
 */
#include "catalog/display/RQUserDisplayValues.h"

#include "tests/catalog/DateTestScope.h"

#include <QCoreApplication>
#include <QTranslator>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include <memory>
#include <vector>

namespace {

// The time defaults to midnight, which the long date text treats as having no time of day.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

// Provides just sizeInBytes(), which is what the size total needs from its elements.
struct SizedClip {
    qint64 size;
    qint64 sizeInBytes() const { return size; }
};

} // namespace

TEST(RQUserDisplayValues, DurationTexts)
{
    struct Case {
        qint32 seconds;
        const char* shortText;
        const char* markedText;
        const char* longText;
    };
    // Hours appear in the short texts only from 3600 seconds on and never roll over into days:
    // 90061 is 25 * 3600 + 60 + 1, hence "25:01:01". The long text leaves out parts that are zero
    // and ends each part with a blank, so zero seconds give an empty text. A negative duration
    // reads like zero.
    const Case cases[] = {
        {3600, "01:00:00", "01h:00m:00s", "1 hour "},
        {60, "01:00", "01m:00s", "1 minute "},
        {59, "00:59", "00m:59s", "59 seconds "},
        {1, "00:01", "00m:01s", "1 second "},
        {3725, "01:02:05", "01h:02m:05s", "1 hour 2 minutes 5 seconds "},
        {7322, "02:02:02", "02h:02m:02s", "2 hours 2 minutes 2 seconds "},
        {7200, "02:00:00", "02h:00m:00s", "2 hours "},
        {90061, "25:01:01", "25h:01m:01s", "25 hours 1 minute 1 second "},
        {0, "00:00", "00m:00s", ""},
        {-75, "00:00", "00m:00s", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(RQUserDisplayValues::shortFormatStringForDuration(c.seconds), c.shortText);
        EXPECT_EQ(RQUserDisplayValues::shortFormatStringWithMarkersForDuration(c.seconds), c.markedText);
        EXPECT_EQ(RQUserDisplayValues::longFormatStringForDuration(c.seconds), c.longText);
    }
}

TEST(RQUserDisplayValues, SizeTextsSwitchUnitOnlyAboveTheUnit)
{
    DateTestScope scope("UTC0");
    struct Case {
        qint64 bytes;
        const char* size;
        const char* space;
    };
    // A unit is left only when its limit is exceeded: 1048576 bytes still read "1,024.0 KB", and
    // one byte more reads "1.0 MB". Beyond GB the number just grows, with grouped thousands. The
    // LL suffix makes the large product a 64-bit one, as it would overflow an int.
    const Case cases[] = {
        {1536, "1.5 KB", "1.50 KB"},
        {1572864, "1.5 MB", "1.50 MB"},
        {1610612736, "1.5 GB", "1.50 GB"},
        {1048576, "1,024.0 KB", "1,024.00 KB"},
        {1048577, "1.0 MB", "1.00 MB"},
        {1073741824, "1,024.0 MB", "1,024.00 MB"},
        {5497558138880, "5,120.0 GB", "5,120.00 GB"},
        {1234567LL * 1073741824, "1,234,567.0 GB", "1,234,567.00 GB"},
        {0, "0.0 KB", "0.00 KB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(RQUserDisplayValues::userReadableStringForSizeInBytes(c.bytes), c.size);
        EXPECT_EQ(RQUserDisplayValues::userReadableStringForSpaceRemainingInBytes(c.bytes), c.space);
    }
    {
        // A translation keyed by the unit itself applies.
        struct Units : QTranslator {
            QString translate(const char*, const char* text, const char*, int) const override
            {
                // A null string means that there is no translation, so other texts keep their
                // source wording.
                return QByteArray(text) == "GB" ? QStringLiteral("Go") : QString();
            }
            // No translation file is loaded, but the answers come from translate(), so the
            // translator must not report itself empty.
            bool isEmpty() const override { return false; }
        } units;
        QCoreApplication::installTranslator(&units);
        EXPECT_EQ(RQUserDisplayValues::userReadableStringForSizeInBytes(1610612736), "1.5 Go");
        QCoreApplication::removeTranslator(&units);
    }

    // The sizes are summed before the unit is chosen: 1048576 + 524288 = 1572864 bytes, or 1.5 MB.
    const std::vector<std::shared_ptr<SizedClip>> clips = {std::make_shared<SizedClip>(SizedClip{1048576}),
                                                           std::make_shared<SizedClip>(SizedClip{524288})};
    EXPECT_EQ(RQUserDisplayValues::userReadableStringForSizeOfClips(clips), "1.5 MB");
    EXPECT_EQ(
        RQUserDisplayValues::userReadableStringForSizeOfClips(std::vector<std::shared_ptr<SizedClip>>{}),
        "0.0 KB");
}

TEST(RQUserDisplayValues, DatesShowInLocalTimeInTheUsersFormats)
{
    DateTestScope scope("JST-9", "%d.%m.%y", "%d.%m.%y %H:%M");
    // "JST-9" is nine hours ahead of UTC, so 22:30 on the 12th is 07:30 on the 13th. A text made
    // without conversion would show the wrong day as well as the wrong time.
    const QDateTime lateEveningUtc(QDate(2004, 5, 12), QTime(22, 30), Qt::UTC);

    EXPECT_EQ(RQUserDisplayValues::shortDateStringForDate(lateEveningUtc), "13.05.04");
    EXPECT_EQ(RQUserDisplayValues::shortDateTimeStringForDate(lateEveningUtc), "13.05.04 07:30");
    EXPECT_EQ(RQUserDisplayValues::longDateStringForDate(lateEveningUtc), "13.05.04 07:30");
    // The time alone is on the 12-hour clock, even though the user's own format has 24 hours.
    EXPECT_EQ(RQUserDisplayValues::shortTimeStringForDate(lateEveningUtc), "07:30 AM");

    // A date without a time of day is shown without one.
    EXPECT_EQ(RQUserDisplayValues::longDateStringForDate(local(2004, 5, 12)), "12.05.04");
    EXPECT_EQ(RQUserDisplayValues::shortTimeStringForDate(local(2004, 5, 12, 0, 30)), "12:30 AM");
    EXPECT_EQ(RQUserDisplayValues::shortTimeStringForDate(local(2004, 5, 12, 12, 5)), "12:05 PM");
    EXPECT_EQ(RQUserDisplayValues::shortTimeStringForDate(local(2004, 5, 12, 23, 59)), "11:59 PM");

    // A time without a date is as absent as a null date, and gives empty texts and not a lone
    // "01:00 AM".
    for (const QDateTime& absent : {QDateTime(), QDateTime(QDate(), QTime(1, 0))}) {
        EXPECT_EQ(RQUserDisplayValues::longDateStringForDate(absent), "");
        EXPECT_EQ(RQUserDisplayValues::shortDateTimeStringForDate(absent), "");
        EXPECT_EQ(RQUserDisplayValues::shortDateStringForDate(absent), "");
        EXPECT_EQ(RQUserDisplayValues::shortTimeStringForDate(absent), "");
    }
}

TEST(RQUserDisplayValues, DayMonthOrderComparesDirectivePositions)
{
    struct Case {
        const char* format;
        bool monthFirst;
    };
    // In "%%m %d.%m" a plain search would find "%m" at 1, ahead of "%d" at 4. Skipping the escaped
    // pair puts the real month at 7, so the day comes first.
    const Case cases[] = {
        {"%d.%m.%y", false},
        {"%m/%d/%y", true}, // the US short format: month at 0, day at 3
        {"%m/%e/%Y", true},
        {"%e/%m/%Y", false},
        {"%B %e, %Y", true},
        {"%e %b %Y", false},
        {"%Y-%m-%d", true},
        {"%y/%d/%m", false},
        {"%%m %d.%m", false}, // an escaped percent sign is no
                              // directive
        {"%m %Y", false},     // no day: day first
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RQUserDisplayValues::isMonthFirst(c.format), c.monthFirst) << c.format;
}

TEST(RQUserDisplayValues, DateFormatListFollowsTheUsersOrder)
{
    // Both orders run in one process, so the second round fails if the list built for the first is
    // kept unchanged.
    for (const bool us : {false, true}) {
        DateTestScope scope("UTC0", us ? "%m/%d/%y" : "%d.%m.%y",
                            us ? "%m/%d/%y %I:%M %p" : "%d.%m.%y %H:%M");
        const QStringList& formats = RQUserDisplayValues::dateFormats();
        ASSERT_EQ(formats.size(), 74);
        // The dotted formats lead the list and stay day first under either setting; the slashed
        // ones at 32 and 59 change places.
        EXPECT_EQ(formats.mid(0, 3), QStringList({"%d.%m.%Y %I:%M%p", "%d.%m.%Y %I:%M %p", "%d.%m.%Y"}));
        EXPECT_EQ(formats.at(32), us ? "%m/%e/%Y" : "%e/%m/%Y");
        EXPECT_EQ(formats.at(59), us ? "%m/%e/%y" : "%e/%m/%y");
        EXPECT_EQ(formats.at(71), "%e %b %y");
        // The user's own two formats come last, date with time before date alone, and are thus
        // tried after the fixed ones.
        EXPECT_EQ(formats.at(72), us ? "%m/%d/%y %I:%M %p" : "%d.%m.%y %H:%M");
        EXPECT_EQ(formats.at(73), us ? "%m/%d/%y" : "%d.%m.%y");
        // The whole console is compared, so fetching the list must log this line exactly once.
        EXPECT_EQ(
            scope.console(),
            QStringList({QStringLiteral("Date parsing is using US date format: %1").arg(us ? "YES" : "NO")}));
    }
}

TEST(RQUserDisplayValues, TypedDatesDayFirst)
{
    DateTestScope scope("UTC0", "%d.%m.%y", "%d.%m.%y %H:%M");
    struct Case {
        const char* text;
        QDateTime expected; // invalid: not a date
    };
    // Formats are tried in turn, and the strict reading makes the right one win: "12.05.04" fails
    // %Y, which wants four digits, and is read by a %y format as 2004. Two-digit years 70 and 99
    // belong to the 1900s, 04 to the 2000s. Blanks around the text are accepted here, although
    // RQDateFormat::fromString() refuses a trailing one. Days that the month does not have are
    // refused and not carried into the next month.
    const Case cases[] = {
        {"12.05.2004", local(2004, 5, 12)},
        {"12.05.04", local(2004, 5, 12)}, // not the year 4
        {"1.5.1999", local(1999, 5, 1)},
        {"12.05.70", local(1970, 5, 12)},
        {"5/12/2004", local(2004, 12, 5)},
        {"5/12/04 9:15PM", local(2004, 12, 5, 21, 15)},
        {"May 12, 2004", local(2004, 5, 12)},
        {"may 12,2004 3:04pm", local(2004, 5, 12, 15, 4)},
        {"September/3/2004 12:30 AM", local(2004, 9, 3, 0, 30)},
        {"Dec 1/04", local(2004, 12, 1)},
        {"12 May 2004 12:01 PM", local(2004, 5, 12, 12, 1)},
        {"3 Jun 99", local(1999, 6, 3)},
        {"  12.05.2004  ", local(2004, 5, 12)},
        {"12.05.04 17:45", local(2004, 5, 12, 17, 45)}, // only the user's own format reads this
        {"29.02.2004", local(2004, 2, 29)},
        {"29.02.2003", {}},
        {"31.04.2004", {}},
        {"12.13.2004", {}},
        {"12.05.20045", {}},
        {"12.05.2004 extra", {}},
        {"12.05.2004 13:04PM", {}},
        {"12.05.2004 11:60 AM", {}},
        {"Mai 12, 2004", {}},
        {"12/05", {}},
        {"hello", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Two invalid dates compare equal, so the cases marked {} pass only when nothing was read.
        EXPECT_EQ(RQUserDisplayValues::dateForString(c.text), c.expected);
    }
}

TEST(RQUserDisplayValues, TypedDatesMonthFirstForUsFormat)
{
    DateTestScope scope("UTC0", "%m/%d/%y", "%m/%d/%y %I:%M %p");
    EXPECT_EQ(RQUserDisplayValues::dateForString("5/12/2004"), local(2004, 5, 12));
    EXPECT_EQ(RQUserDisplayValues::dateForString("05/12/04 9:15 PM"), local(2004, 5, 12, 21, 15));
    EXPECT_EQ(RQUserDisplayValues::dateForString("12.05.2004"), local(2004, 5, 12)); // dotted stays day first
    // There is no month 13, and the text is not tried again with the day first.
    EXPECT_EQ(RQUserDisplayValues::dateForString("13/12/2004"), QDateTime());
}

TEST(RQUserDisplayValues, TypedDateIsReadInLocalTimeAndReported)
{
    DateTestScope scope("JST-9", "%d.%m.%y", "%d.%m.%y %H:%M");
    const QDateTime date = RQUserDisplayValues::dateForString("12.05.2004 3:04 PM");
    // 15:04 in a zone nine hours ahead is 06:04 UTC on the same day.
    EXPECT_EQ(date.toUTC(), QDateTime(QDate(2004, 5, 12), QTime(6, 4), Qt::UTC));
    // The first format, "%d.%m.%Y %I:%M%p", has no blank before the marker and fails on this text,
    // so the second one is reported.
    EXPECT_EQ(scope.console().last(), "Matched date string 12.05.2004 3:04 PM with format %d.%m.%Y %I:%M %p");

    // The count is taken after a successful read, so the failing one may add neither a match line
    // nor another line about the date order.
    const qsizetype lines = scope.console().size();
    EXPECT_FALSE(RQUserDisplayValues::dateForString("not a date").isValid());
    EXPECT_EQ(scope.console().size(), lines);
}

TEST(RQUserDisplayValues, FormatsComeFromTheLocaleWhenNotSet)
{
    // No formats are passed, so they have to come from the default locale set next.
    DateTestScope scope("UTC0");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(RQUserDisplayValues::userShortDateFormat(), "%m/%e/%y");
    EXPECT_EQ(RQUserDisplayValues::userShortDateTimeFormat(), "%m/%e/%y %I:%M %p");
    EXPECT_EQ(RQUserDisplayValues::dateForString("5/12/04"), local(2004, 5, 12));
    EXPECT_EQ(RQUserDisplayValues::shortDateTimeStringForDate(local(2004, 5, 12, 15, 4)),
              "05/12/04 03:04 PM");
}

TEST(RQUserDisplayValues, DurationsBeyondACountOfSecondsAreClampedForTheirTexts)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The fraction is cut off, negative values and NaN become 0, and anything above 2147483647
    // stops there: 2.1e9 still fits, 3e9 does not. The limits must be applied before the
    // conversion, because converting a double outside the range of an integer type is undefined in
    // C++.
    const std::vector<std::pair<double, qint32>> cases = {
        {12.9, 12},          {-3, 0},           {std::nan(""), 0},
        {inf, 2147483647},   {-inf, 0},         {2.49e20, 2147483647},
        {2.1e9, 2100000000}, {3e9, 2147483647},
    };
    for (const auto& [seconds, whole] : cases)
        EXPECT_EQ(RQUserDisplayValues::wholeSeconds(seconds), whole) << seconds;
    EXPECT_FALSE(
        RQUserDisplayValues::shortFormatStringForDuration(RQUserDisplayValues::wholeSeconds(inf)).isEmpty());
}

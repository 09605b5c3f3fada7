#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The texts the user sees for sizes, durations and dates, and the reading of
// dates the user types. Class operations only; everything kept is made on
// first use on the main thread.
//
// Dates are shown in local time. The user's short date and short date-and-time
// formats are %-directive formats (see RQDateFormat) taken from the default
// QLocale unless set with setUserDateFormats.
class RQUserDisplayValues {
public:
    RQUserDisplayValues() = delete;

    static constexpr qint64 bytesPerMBDecimalNumber() { return 1048576; }
    static constexpr qint64 bytesPerGBDecimalNumber() { return 1073741824; }

    // Whole seconds of a duration for the texts below: not a number or less
    // than 0 is 0, more than a 32-bit count holds is that count's largest.
    static qint32 wholeSeconds(double seconds);
    // "1 hour 2 minutes 5 seconds " (each piece ends with a blank, zero pieces
    // are left out); zero or negative seconds give the empty text.
    static QString longFormatStringForDuration(qint32 seconds);
    // "01:02:05", or "02:05" without hours; negative seconds read as zero.
    static QString shortFormatStringForDuration(qint32 seconds);
    // "01h:02m:05s".
    static QString shortFormatStringWithMarkersForDuration(qint32 seconds);

    // One decimal with thousands separators and a GB, MB or KB unit; a unit
    // is used only above (never at) its size, so 1048576 bytes are 1,024.0 KB.
    static QString userReadableStringForSizeInBytes(qint64 bytes);
    // The same for the sum of sizeInBytes() over a list of clip pointers.
    template <typename Clips> static QString userReadableStringForSizeOfClips(const Clips& clips)
    {
        qint64 total = 0;
        for (const auto& clip : clips)
            total += clip->sizeInBytes();
        return userReadableStringForSizeInBytes(total);
    }
    // Free disk space: as the size text, with two decimals.
    static QString userReadableStringForSpaceRemainingInBytes(qint64 bytes);

    // The user's short date-and-time format, or the short date format when
    // the date has no time of day; the empty text for an invalid date.
    static QString longDateStringForDate(const QDateTime& date);
    static QString shortDateTimeStringForDate(const QDateTime& date);
    // The user's short date format; the empty text for an invalid date.
    static QString shortDateStringForDate(const QDateTime& date);
    // "%I:%M %p"; the empty text for an invalid date.
    static QString shortTimeStringForDate(const QDateTime& date);

    // The first format of dateFormats() that reads the whole (trimmed) text
    // gives a local date; an invalid QDateTime when none does.
    static QDateTime dateForString(const QString& text);
    // 72 fixed formats in an order that depends on the user's day-month
    // order, then the user's short date-and-time and short date formats.
    static const QStringList& dateFormats();
    // Month-first numeric order: the format's first month directive (%m, %b,
    // %B) comes before its first day directive (%d, %e).
    static bool isMonthFirst(const QString& shortDateFormat);

    static QString userShortDateFormat();
    static QString userShortDateTimeFormat();
    // Replaces the user's formats (%-directives) and rebuilds dateFormats();
    // empty texts go back to the default QLocale's formats.
    static void setUserDateFormats(const QString& shortDateFormat, const QString& shortDateTimeFormat);

    // Where the console lines of the date reading go; null restores stderr.
    static void setConsoleWriter(std::function<void(const QString&)> writer);

private:
    static QString _shortFormatStringForDuration(qint32 seconds, bool addMarkers);
    static bool _dateHasTime(const QDateTime& date);
    static QString sizeText(qint64 bytes, int decimals);
};

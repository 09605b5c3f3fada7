#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Calendar formats written with %-directives, the form in which the catalog
// keeps the user's date formats and its list of formats for typed dates:
//   %d day of month (two digits)   %e day of month (no leading zero)
//   %m month number (two digits)   %B full month name   %b abbreviated month name
//   %Y year with century           %y year without century
//   %I hour 01-12   %H hour 00-23  %M minute   %S second   %p AM or PM
//   %A full weekday name   %a abbreviated weekday name   %Z time zone   %% a percent sign
// Names come from the given locale. Dates are shown and read in local time.
class RQDateFormat {
public:
    // An unknown directive is copied through unchanged.
    static QString toString(const QDateTime& date, const QString& format, const QLocale& locale = QLocale());

    // Reads the whole text with the format, or answers an invalid QDateTime.
    // Stricter than strptime on purpose: %Y takes exactly four digits and %y
    // exactly two, numbers are range-checked, the date must exist in the
    // calendar, and nothing may be left over. A blank in the format matches
    // one or more blanks; letters compare without regard to case. Two-digit
    // years 69-99 are 1969-1999, 00-68 are 2000-2068. Parts the format lacks
    // are midnight for the time; without a day, month and year nothing is read.
    static QDateTime fromString(const QString& text, const QString& format,
                                const QLocale& locale = QLocale());

    // Turns a QLocale date or time pattern ("M/d/yy h:mm AP") into
    // %-directives ("%m/%e/%y %I:%M %p"). Milliseconds are dropped; an hour is
    // %I when the pattern has an AM/PM marker, else %H.
    static QString fromLocalePattern(const QString& pattern);
};

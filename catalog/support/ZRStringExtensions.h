#pragma once

#include <QString>

// Text helpers shared by the exporters and the interface.
class ZRStringExtensions {
public:
    // A null text counts as empty.
    static bool zr_isNotEmptyString(const QString& text) { return !text.isEmpty(); }
    static bool zr_isEmptyString(const QString& text) { return text.isEmpty(); }

    // The five XML entities escapes (&amp; &lt; &gt; &quot; &apos;); characters that
    // XML 1.0 does not allow at all (control characters other than tab, line feed
    // and carriage return, U+FFFE, U+FFFF, unpaired surrogates) are left out, so
    // the result always makes a well-formed document.
    static QString stringByEscapingXMLEntities(const QString& text);

    // Percent escapes for a URL, over UTF-8: letters, digits and the characters
    // legal in a URL ("-_.!~*'()" and ";/?:@&=+$,") stay, everything else becomes
    // %XX. "%" and "#" are escaped too, so a file name holding them still names the file.
    static QString stringByAddingPercentEscapes(const QString& text);
};

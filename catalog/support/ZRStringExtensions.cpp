#include "catalog/support/ZRStringExtensions.h"

namespace {

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

QString ZRStringExtensions::stringByEscapingXMLEntities(const QString& text)
{
    QString result;
    result.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            result += c;
            result += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || !isXmlChar(c.unicode()))
            continue;
        switch (c.unicode()) {
        case '&':
            result += QLatin1String("&amp;");
            break;
        case '<':
            result += QLatin1String("&lt;");
            break;
        case '>':
            result += QLatin1String("&gt;");
            break;
        case '"':
            result += QLatin1String("&quot;");
            break;
        case '\'':
            result += QLatin1String("&apos;");
            break;
        default:
            result += c;
        }
    }
    return result;
}

QString ZRStringExtensions::stringByAddingPercentEscapes(const QString& text)
{
    static const QByteArray kept = "-_.!~*'();/?:@&=+$,";
    static const char hex[] = "0123456789ABCDEF";
    QString result;
    const QByteArray utf8 = text.toUtf8();
    result.reserve(utf8.size());
    for (const char ch : utf8) {
        const auto byte = static_cast<unsigned char>(ch);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || (byte < 0x80 && kept.contains(char(byte)));
        if (plain) {
            result += QLatin1Char(char(byte));
        } else {
            result += QLatin1Char('%');
            result += QLatin1Char(hex[byte >> 4]);
            result += QLatin1Char(hex[byte & 0x0F]);
        }
    }
    return result;
}

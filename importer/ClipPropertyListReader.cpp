#include "ClipPropertyListReader.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>

namespace {

// Recursive descent over the elements of one document. Every parse function
// is entered with the reader on the value's start element and leaves it on
// the matching end element; an empty optional means the document is invalid.
class Parser {
public:
    explicit Parser(const QByteArray& xml) : m_xml(xml) {}

    std::optional<QVariant> parseDocument()
    {
        if (!m_xml.readNextStartElement() || m_xml.name() != QLatin1String("plist"))
            return std::nullopt;
        if (!m_xml.readNextStartElement())
            return std::nullopt;
        std::optional<QVariant> root = parseValue(0);
        // Exactly one value in the plist element, then a clean end.
        if (!root || m_xml.readNextStartElement())
            return std::nullopt;
        while (!m_xml.atEnd())
            m_xml.readNext();
        if (m_xml.hasError())
            return std::nullopt;
        return root;
    }

private:
    std::optional<QVariant> parseValue(int depth)
    {
        if (depth > ClipPropertyListReader::maximumDepth)
            return std::nullopt;
        const QStringRef name = m_xml.name();
        if (name == QLatin1String("dict"))
            return parseDict(depth);
        if (name == QLatin1String("array"))
            return parseArray(depth);

        const std::optional<QString> text = elementText();
        if (!text)
            return std::nullopt;
        if (name == QLatin1String("string"))
            return QVariant(*text);
        if (name == QLatin1String("real"))
            return parseReal(text->trimmed());
        if (name == QLatin1String("integer"))
            return parseInteger(text->trimmed());
        if (name == QLatin1String("true") || name == QLatin1String("false"))
            return QVariant(name == QLatin1String("true"));
        if (name == QLatin1String("date")) {
            const QDateTime date = QDateTime::fromString(text->trimmed(), Qt::ISODate);
            return date.isValid() ? std::optional<QVariant>(date) : std::nullopt;
        }
        if (name == QLatin1String("data"))
            return QVariant(QByteArray::fromBase64(text->toLatin1()));
        return std::nullopt;
    }

    std::optional<QVariant> parseDict(int depth)
    {
        QVariantMap dict;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("key"))
                return std::nullopt;
            const std::optional<QString> key = elementText();
            if (!key || !m_xml.readNextStartElement())
                return std::nullopt;
            std::optional<QVariant> value = parseValue(depth + 1);
            if (!value)
                return std::nullopt;
            dict.insert(*key, *value);
        }
        if (m_xml.hasError())
            return std::nullopt;
        return QVariant(dict);
    }

    std::optional<QVariant> parseArray(int depth)
    {
        QVariantList array;
        while (m_xml.readNextStartElement()) {
            std::optional<QVariant> value = parseValue(depth + 1);
            if (!value)
                return std::nullopt;
            array.append(*value);
        }
        if (m_xml.hasError())
            return std::nullopt;
        return QVariant(array);
    }

    std::optional<QString> elementText()
    {
        QString text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            return std::nullopt;
        return text;
    }

    // Writers spell non-finite reals "nan", "inf" or "+infinity"; they are
    // valid property-list values, so they parse here and the caller decides.
    static std::optional<QVariant> parseReal(const QString& text)
    {
        const QString lower = text.toLower();
        if (lower == QLatin1String("+infinity") || lower == QLatin1String("infinity"))
            return QVariant(std::numeric_limits<double>::infinity());
        if (lower == QLatin1String("-infinity"))
            return QVariant(-std::numeric_limits<double>::infinity());
        bool ok = false;
        const double value = text.toDouble(&ok);
        return ok ? std::optional<QVariant>(value) : std::nullopt;
    }

    static std::optional<QVariant> parseInteger(const QString& text)
    {
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        if (ok)
            return QVariant(value);
        const qulonglong large = text.toULongLong(&ok);
        return ok ? std::optional<QVariant>(large) : std::nullopt;
    }

    QXmlStreamReader m_xml;
};

bool isForbiddenInXml(qulonglong c)
{
    return (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE ||
           c == 0xFFFF || c > 0x10FFFF;
}

// Older writers let control characters through, raw or as character
// references, and a strict XML reader refuses the whole file for one of
// them: they are dropped, so the rest of the file can be read.
QByteArray withoutForbiddenCharacters(const QByteArray& xml)
{
    QByteArray clean;
    clean.reserve(xml.size());
    for (int i = 0; i < xml.size(); ++i) {
        const auto byte = static_cast<unsigned char>(xml[i]);
        if (byte < 0x20 && isForbiddenInXml(byte))
            continue;
        if (byte == '&' && i + 2 < xml.size() && xml[i + 1] == '#') {
            const int end = xml.indexOf(';', i + 2);
            if (end > i + 2 && end - i <= 12) {
                const bool hex = xml[i + 2] == 'x';
                bool ok = false;
                const qulonglong c =
                    xml.mid(i + (hex ? 3 : 2), end - i - (hex ? 3 : 2)).toULongLong(&ok, hex ? 16 : 10);
                if (ok && isForbiddenInXml(c)) {
                    i = end;
                    continue;
                }
            }
        }
        clean.append(char(byte));
    }
    return clean;
}

} // namespace

std::optional<QVariantMap> ClipPropertyListReader::readDictionary(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read one byte past the cap rather than trusting the reported size.
    const QByteArray xml = file.read(maximumFileSize + 1);
    if (xml.size() > maximumFileSize)
        return std::nullopt;
    return parseDictionary(xml);
}

std::optional<QVariantMap> ClipPropertyListReader::parseDictionary(const QByteArray& xml)
{
    const std::optional<QVariant> root = Parser(withoutForbiddenCharacters(xml)).parseDocument();
    if (!root || root->userType() != QMetaType::QVariantMap)
        return std::nullopt;
    return root->toMap();
}

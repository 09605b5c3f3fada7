#include "platform/BinaryPlistWriter.h"

#include "platform/BinaryPlistReader.h"
#include "platform/PropertyList.h"

#include <QDateTime>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace platform {

namespace {

constexpr qint64 kEpoch2001Ms = 978307200LL * 1000;

void appendBigEndian(QByteArray& out, quint64 value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

int widthFor(quint64 value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFFULL)
        return 4;
    return 8;
}

int log2Width(int width)
{
    return width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
}

// One object of the file: its encoded bytes up to the references, and the
// object indices it references (written once the reference size is known).
struct Node {
    QByteArray head;
    std::vector<quint64> refs;
};

class Writer {
public:
    bool add(const QVariant& value, int depth, quint64* index);
    QByteArray finish() const;
    QString error;

private:
    quint64 newNode(QByteArray head)
    {
        m_nodes.push_back({std::move(head), {}});
        return m_nodes.size() - 1;
    }
    static QByteArray marker(unsigned char type, quint64 count);
    bool addString(const QString& text, quint64* index);
    bool addDate(const QDateTime& date, quint64* index);

    std::vector<Node> m_nodes;
};

// A type nibble with a count: in the low nibble when below 15, else 0xF and an integer.
QByteArray Writer::marker(unsigned char type, quint64 count)
{
    QByteArray head;
    if (count < 15) {
        head.append(char(type | count));
    } else {
        head.append(char(type | 0x0F));
        const int width = widthFor(count);
        head.append(char(0x10 | log2Width(width)));
        appendBigEndian(head, count, width);
    }
    return head;
}

bool Writer::addString(const QString& text, quint64* index)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    QByteArray head = marker(ascii ? 0x50 : 0x60, quint64(text.size()));
    if (ascii) {
        head += text.toLatin1();
    } else {
        for (QChar c : text)
            appendBigEndian(head, c.unicode(), 2);
    }
    *index = newNode(std::move(head));
    return true;
}

bool Writer::addDate(const QDateTime& date, quint64* index)
{
    if (!date.isValid()) {
        error = QStringLiteral("Cannot store an invalid date in a property list");
        return false;
    }
    const double seconds = double(date.toMSecsSinceEpoch() - kEpoch2001Ms) / 1000.0;
    // The range the reader accepts.
    if (std::fabs(seconds) > 1e11) {
        error = QStringLiteral("Date %1 is outside the range a property list can hold")
                    .arg(date.toString(Qt::ISODate));
        return false;
    }
    QByteArray head(1, char(0x33));
    quint64 bits = 0;
    std::memcpy(&bits, &seconds, sizeof bits);
    appendBigEndian(head, bits, 8);
    *index = newNode(std::move(head));
    return true;
}

bool Writer::add(const QVariant& value, int depth, quint64* index)
{
    if (depth > BinaryPlistReader::kMaxDepth) {
        error = QStringLiteral("Property list nested too deeply");
        return false;
    }
    if (value.metaType() == QMetaType::fromType<PropertyListUid>()) {
        const quint64 uid = value.value<PropertyListUid>().value;
        const int width = widthFor(uid);
        QByteArray head(1, char(0x80 | (width - 1)));
        appendBigEndian(head, uid, width);
        *index = newNode(std::move(head));
        return true;
    }
    switch (value.metaType().id()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QVariantMap map;
        if (value.metaType().id() == QMetaType::QVariantMap) {
            map = value.toMap();
        } else {
            const QVariantHash hash = value.toHash();
            for (auto it = hash.cbegin(); it != hash.cend(); ++it)
                map.insert(it.key(), it.value());
        }
        const quint64 self = newNode(marker(0xD0, quint64(map.size())));
        std::vector<quint64> keys, values;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            quint64 key = 0, item = 0;
            if (!addString(it.key(), &key) || !add(it.value(), depth + 1, &item))
                return false;
            keys.push_back(key);
            values.push_back(item);
        }
        keys.insert(keys.end(), values.begin(), values.end());
        m_nodes[self].refs = std::move(keys);
        *index = self;
        return true;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        const quint64 self = newNode(marker(0xA0, quint64(list.size())));
        std::vector<quint64> items;
        for (const QVariant& element : list) {
            quint64 item = 0;
            if (!add(element, depth + 1, &item))
                return false;
            items.push_back(item);
        }
        m_nodes[self].refs = std::move(items);
        *index = self;
        return true;
    }
    case QMetaType::QString:
        return addString(value.toString(), index);
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        *index = newNode(marker(0x40, quint64(bytes.size())) + bytes);
        return true;
    }
    case QMetaType::Bool:
        *index = newNode(QByteArray(1, value.toBool() ? char(0x09) : char(0x08)));
        return true;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        QByteArray head;
        const bool isUnsigned =
            value.metaType().id() == QMetaType::ULongLong || value.metaType().id() == QMetaType::ULong;
        if (isUnsigned && value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
            // Above the signed range: the 16-byte form.
            head.append(char(0x14));
            appendBigEndian(head, 0, 8);
            appendBigEndian(head, value.toULongLong(), 8);
        } else {
            const qint64 number = value.toLongLong();
            // Negative numbers always take eight bytes (two's complement).
            const int width = number < 0 ? 8 : widthFor(quint64(number));
            head.append(char(0x10 | log2Width(width)));
            appendBigEndian(head, quint64(number), width);
        }
        *index = newNode(std::move(head));
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double real = value.toDouble();
        QByteArray head(1, char(0x23));
        quint64 bits = 0;
        std::memcpy(&bits, &real, sizeof bits);
        appendBigEndian(head, bits, 8);
        *index = newNode(std::move(head));
        return true;
    }
    case QMetaType::QDateTime:
        return addDate(value.toDateTime(), index);
    default:
        error = QStringLiteral("A property list cannot hold a value of type %1")
                    .arg(QString::fromLatin1(value.metaType().name() ? value.metaType().name() : "invalid"));
        return false;
    }
}

QByteArray Writer::finish() const
{
    const int refSize = widthFor(m_nodes.size());
    QByteArray out("bplist00");
    std::vector<quint64> offsets;
    offsets.reserve(m_nodes.size());
    for (const Node& node : m_nodes) {
        offsets.push_back(quint64(out.size()));
        out += node.head;
        for (quint64 ref : node.refs)
            appendBigEndian(out, ref, refSize);
    }
    const quint64 tableOffset = quint64(out.size());
    const int offsetSize = widthFor(tableOffset);
    for (quint64 offset : offsets)
        appendBigEndian(out, offset, offsetSize);
    // Trailer: 6 unused bytes, offset size, reference size, object count, top object, table offset.
    out += QByteArray(6, '\0');
    out.append(char(offsetSize));
    out.append(char(refSize));
    appendBigEndian(out, m_nodes.size(), 8);
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, tableOffset, 8);
    return out;
}

} // namespace

QByteArray BinaryPlistWriter::write(const QVariant& value, QString* error)
{
    Writer writer;
    quint64 top = 0;
    if (!writer.add(value, 0, &top)) {
        if (error)
            *error = writer.error;
        return {};
    }
    return writer.finish();
}

} // namespace platform

#include "tests/support/TypedStreamWriter.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <bit>

namespace rqtest {

namespace {

constexpr int kTagInteger2 = 0x81;
constexpr int kTagInteger4 = 0x82;
constexpr int kTagFloatingPoint = 0x83;
constexpr int kTagNew = 0x84;
constexpr int kTagNil = 0x85;
constexpr int kTagEndOfObject = 0x86;
constexpr int kFirstReference = -110; // 0x92

// The end of the single type starting at `start` (fixtures are well formed).
qsizetype typeEnd(const QByteArray& types, qsizetype start)
{
    const char open = types.at(start);
    if (open != '[' && open != '{')
        return start + 1;
    int depth = 0;
    for (qsizetype i = start; i < types.size(); ++i) {
        const char c = types.at(i);
        if (c == '[' || c == '{')
            ++depth;
        else if ((c == ']' || c == '}') && --depth == 0)
            return i + 1;
    }
    return types.size();
}

QList<QByteArray> splitTypes(const QByteArray& types)
{
    QList<QByteArray> out;
    for (qsizetype start = 0; start < types.size();) {
        const qsizetype end = typeEnd(types, start);
        out.append(types.mid(start, end - start));
        start = end;
    }
    return out;
}

} // namespace

TypedStreamWriter::TypedStreamWriter(ByteOrder order, int systemVersion)
    : m_bigEndian(order == ByteOrder::BigEndian)
{
    writeByte(4);
    writeByte(11);
    m_data.append(m_bigEndian ? "typedstream" : "streamtyped");
    writeUnsigned(quint64(systemVersion));
}

double TypedStreamWriter::referenceSeconds(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0 - 978307200.0;
}

void TypedStreamWriter::writeFixed(quint64 value, int size)
{
    for (int i = 0; i < size; ++i) {
        const int shift = 8 * (m_bigEndian ? size - 1 - i : i);
        writeByte(int((value >> shift) & 0xff));
    }
}

void TypedStreamWriter::writeInteger(qint64 value)
{
    if (value >= kFirstReference && value <= 127) {
        writeByte(int(value));
    } else if (value >= -32768 && value <= 32767) {
        writeByte(kTagInteger2);
        writeFixed(quint64(value), 2);
    } else if (value >= INT32_MIN && value <= INT32_MAX) {
        writeByte(kTagInteger4);
        writeFixed(quint64(value), 4);
    } else {
        ADD_FAILURE() << "a typed stream integer holds 32 bits at most: " << value;
    }
}

void TypedStreamWriter::writeUnsigned(quint64 value)
{
    if (value <= 127) {
        writeByte(int(value));
    } else if (value <= 0xffff) {
        writeByte(kTagInteger2);
        writeFixed(value, 2);
    } else if (value <= 0xffffffffu) {
        writeByte(kTagInteger4);
        writeFixed(value, 4);
    } else {
        ADD_FAILURE() << "a typed stream integer holds 32 bits at most: " << value;
    }
}

void TypedStreamWriter::writeUnsharedString(const QByteArray& text)
{
    writeUnsigned(quint64(text.size()));
    m_data.append(text);
}

void TypedStreamWriter::writeSharedString(const QByteArray& text)
{
    const auto found = m_sharedStrings.constFind(text);
    if (found != m_sharedStrings.constEnd()) {
        writeInteger(*found + kFirstReference);
        return;
    }
    writeByte(kTagNew);
    writeUnsharedString(text);
    m_sharedStrings.insert(text, int(m_sharedStrings.size()));
}

void TypedStreamWriter::writeValue(const QByteArray& type, const QVariant& value)
{
    switch (type.at(0)) {
    case 'c':
    case 'C':
    case 'B':
        writeByte(value.toInt());
        return;
    case 's':
    case 'i':
    case 'l':
    case 'q':
        writeInteger(value.toLongLong());
        return;
    case 'S':
    case 'I':
    case 'L':
    case 'Q':
        writeUnsigned(value.toULongLong());
        return;
    case 'f':
        writeByte(kTagFloatingPoint);
        writeFixed(std::bit_cast<quint32>(value.toFloat()), 4);
        return;
    case 'd':
        writeByte(kTagFloatingPoint);
        writeFixed(std::bit_cast<quint64>(value.toDouble()), 8);
        return;
    case '*': {
        if (!value.isValid()) {
            writeByte(kTagNil);
            return;
        }
        const QByteArray text = value.toByteArray();
        const auto found = m_cStrings.constFind(text);
        if (found != m_cStrings.constEnd()) {
            writeInteger(*found + kFirstReference);
            return;
        }
        writeByte(kTagNew);
        writeSharedString(text);
        m_cStrings.insert(text, m_nextObjectNumber++);
        return;
    }
    case '%':
    case ':':
        writeSharedString(value.toByteArray());
        return;
    case '+':
        writeUnsharedString(value.toByteArray());
        return;
    case '[': {
        qsizetype i = 1;
        while (type.at(i) >= '0' && type.at(i) <= '9')
            ++i;
        const QByteArray element = type.mid(i, type.size() - i - 1);
        if (element == "c" || element == "C") {
            m_data.append(value.toByteArray());
            return;
        }
        for (const QVariant& item : value.toList())
            writeValue(element, item);
        return;
    }
    case '{': {
        const qsizetype equals = type.indexOf('=');
        const QList<QByteArray> fields = splitTypes(type.mid(equals + 1, type.size() - equals - 2));
        const QVariantList values = value.toList();
        for (qsizetype i = 0; i < fields.size(); ++i)
            writeValue(fields.at(i), values.value(i));
        return;
    }
    }
    ADD_FAILURE() << "the fixture writer cannot write type " << type.constData();
}

void TypedStreamWriter::encodeValueOfObjCType(const QByteArray& type, const QVariant& value)
{
    encodeValuesOfObjCTypes(type, {value});
}

void TypedStreamWriter::encodeValuesOfObjCTypes(const QByteArray& types, const QVariantList& values)
{
    writeSharedString(types);
    const QList<QByteArray> split = splitTypes(types);
    for (qsizetype i = 0; i < split.size(); ++i)
        writeValue(split.at(i), values.value(i));
}

void TypedStreamWriter::encodeRawValueOfObjCType(const QByteArray& type, const QByteArray& bytes)
{
    writeSharedString(type);
    m_data.append(bytes);
}

void TypedStreamWriter::writeClassChain(const QList<ClassVersion>& chain)
{
    for (const ClassVersion& entry : chain) {
        const auto found = m_classes.constFind(entry.name);
        if (found != m_classes.constEnd()) {
            writeInteger(*found + kFirstReference);
            return;
        }
        writeByte(kTagNew);
        writeSharedString(entry.name);
        writeInteger(entry.version);
        m_classes.insert(entry.name, m_nextObjectNumber++);
    }
    writeByte(kTagNil);
}

int TypedStreamWriter::beginObject(const QList<ClassVersion>& chain)
{
    writeSharedString("@");
    writeByte(kTagNew);
    const int number = m_nextObjectNumber++;
    writeClassChain(chain);
    return number;
}

void TypedStreamWriter::endObject()
{
    writeByte(kTagEndOfObject);
}

void TypedStreamWriter::encodeReference(int objectNumber)
{
    writeSharedString("@");
    writeInteger(objectNumber + kFirstReference);
}

void TypedStreamWriter::encodeNil()
{
    writeSharedString("@");
    writeByte(kTagNil);
}

int TypedStreamWriter::encodeString(const QString& text, const QByteArray& className)
{
    QList<ClassVersion> chain{{"NSString", 1}, {"NSObject", 0}};
    if (className != "NSString")
        chain.prepend({className, 1});
    const int number = beginObject(chain);
    encodeValueOfObjCType("+", text.toUtf8());
    endObject();
    return number;
}

int TypedStreamWriter::beginArray(int count, const QByteArray& className)
{
    QList<ClassVersion> chain{{"NSArray", 0}, {"NSObject", 0}};
    if (className != "NSArray")
        chain.prepend({className, 0});
    const int number = beginObject(chain);
    encodeValueOfObjCType("i", count);
    return number;
}

int TypedStreamWriter::encodeData(const QByteArray& bytes)
{
    const int number = beginObject({{"NSData", 0}, {"NSObject", 0}});
    encodeValueOfObjCType("i", int(bytes.size()));
    encodeValueOfObjCType("[" + QByteArray::number(bytes.size()) + "c]", bytes);
    endObject();
    return number;
}

int TypedStreamWriter::encodeNumber(const QByteArray& type, const QVariant& value,
                                    const QByteArray& className)
{
    const int number = className == "NSNumber"
                           ? beginObject({{"NSNumber", 0}, {"NSValue", 0}, {"NSObject", 0}})
                           : beginObject({{className, 0}, {"NSObject", 0}});
    encodeValueOfObjCType("*", type);
    encodeValueOfObjCType(type, value);
    endObject();
    return number;
}

int TypedStreamWriter::encodeDate(const QDateTime& date)
{
    const int number = beginObject({{"NSDate", 0}, {"NSObject", 0}});
    encodeValueOfObjCType("d", referenceSeconds(date));
    endObject();
    return number;
}

int TypedStreamWriter::encodeCalendarDate(const QDateTime& date, const QString& format)
{
    const int number = beginObject({{"NSCalendarDate", 0}, {"NSDate", 0}, {"NSObject", 0}});
    encodeValueOfObjCType("d", referenceSeconds(date));
    encodeTimeZone(QString::fromUtf8(date.timeZone().id()));
    encodeString(format);
    endObject();
    return number;
}

int TypedStreamWriter::encodeTimeZone(const QString& name, const QByteArray& rules)
{
    const int number = beginObject({{"NSTimeZone", 0}, {"NSObject", 0}});
    encodeString(name);
    encodeData(rules);
    endObject();
    return number;
}

void TypedStreamWriter::encodeObject(const QVariant& value)
{
    const QMetaType type = value.metaType();
    if (!value.isValid()) {
        encodeNil();
    } else if (type == QMetaType::fromType<Reference>()) {
        encodeReference(value.value<Reference>().number);
    } else if (type == QMetaType::fromType<QString>()) {
        encodeString(value.toString());
    } else if (type == QMetaType::fromType<QByteArray>()) {
        encodeData(value.toByteArray());
    } else if (type == QMetaType::fromType<QVariantList>()) {
        const QVariantList items = value.toList();
        beginArray(int(items.size()));
        for (const QVariant& item : items)
            encodeObject(item);
        endObject();
    } else if (type == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap entries = value.toMap();
        beginObject({{"NSDictionary", 0}, {"NSObject", 0}});
        encodeValueOfObjCType("i", int(entries.size()));
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            encodeString(it.key());
            encodeObject(it.value());
        }
        endObject();
    } else if (type == QMetaType::fromType<bool>()) {
        encodeNumber("c", int(value.toBool()));
    } else if (type == QMetaType::fromType<int>()) {
        encodeNumber("i", value);
    } else if (type == QMetaType::fromType<qlonglong>()) {
        encodeNumber("q", value);
    } else if (type == QMetaType::fromType<double>()) {
        encodeNumber("d", value);
    } else if (type == QMetaType::fromType<QDateTime>()) {
        encodeCalendarDate(value.toDateTime());
    } else {
        ADD_FAILURE() << "the fixture writer cannot archive a " << value.typeName();
    }
}

} // namespace rqtest

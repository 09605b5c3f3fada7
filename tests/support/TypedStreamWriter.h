#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace rqtest {

// Writes sequential archives ("typed streams") the way NSArchiver lays them
// out, for fixtures: chosen classes with chosen versions, Foundation values,
// shared strings, shared classes and back references. Each encode call writes
// one group (its type string, then its values), like one encodeValueOfObjCType:
// or encodeObject: call. Integers use the shortest form, floating-point values
// always the raw form. raw() appends arbitrary bytes for damaged fixtures.
class TypedStreamWriter {
public:
    enum class ByteOrder { LittleEndian, BigEndian };
    struct ClassVersion {
        QByteArray name;
        int version = 0;
    };
    // Stands, in values handed to encodeObject(), for a reference to the
    // object of that number.
    struct Reference {
        int number = 0;
    };

    explicit TypedStreamWriter(ByteOrder order = ByteOrder::LittleEndian, int systemVersion = 1000);

    const QByteArray& data() const { return m_data; }
    void raw(const QByteArray& bytes) { m_data.append(bytes); }

    // Values by type: integers, floats and doubles as numbers; "*" "+" "%" ":"
    // and "[Nc]" as QByteArray; structs and other arrays as QVariantList.
    void encodeValueOfObjCType(const QByteArray& type, const QVariant& value);
    // One group holding all of `types`.
    void encodeValuesOfObjCTypes(const QByteArray& types, const QVariantList& values);
    // A group of one type whose value is the given bytes as they stand (a
    // form this writer would not produce, such as an unknown tag).
    void encodeRawValueOfObjCType(const QByteArray& type, const QByteArray& bytes);

    // Opens an object of the class chain (most derived first; classes already
    // written are referred to) and returns its number; its groups follow, then
    // endObject().
    int beginObject(const QList<ClassVersion>& chain);
    void endObject();
    void encodeReference(int objectNumber);
    void encodeNil();

    // Foundation objects as they write themselves; each returns its number.
    int encodeString(const QString& text, const QByteArray& className = "NSString");
    // An array of `count` objects: the caller encodes the elements, then endObject().
    int beginArray(int count, const QByteArray& className = "NSArray");
    int encodeData(const QByteArray& bytes);
    int encodeNumber(const QByteArray& type, const QVariant& value, const QByteArray& className = "NSNumber");
    int encodeDate(const QDateTime& date);
    int encodeCalendarDate(const QDateTime& date,
                           const QString& format = QStringLiteral("%Y-%m-%d %H:%M:%S %z"));
    int encodeTimeZone(const QString& name, const QByteArray& rules = QByteArray("TZif"));
    // QString, QByteArray, QVariantList (NSArray), QVariantMap (NSDictionary),
    // bool ("c"), int ("i"), qlonglong ("q"), double ("d") numbers, QDateTime
    // (NSCalendarDate), Reference, and nil for an invalid value.
    void encodeObject(const QVariant& value);

    static double referenceSeconds(const QDateTime& date);

private:
    void writeByte(int byte) { m_data.append(char(byte)); }
    void writeFixed(quint64 value, int size);
    void writeInteger(qint64 value);
    void writeUnsigned(quint64 value);
    void writeSharedString(const QByteArray& text);
    void writeUnsharedString(const QByteArray& text);
    void writeValue(const QByteArray& type, const QVariant& value);
    void writeClassChain(const QList<ClassVersion>& chain);

    QByteArray m_data;
    bool m_bigEndian = false;
    QHash<QByteArray, int> m_sharedStrings;
    QHash<QByteArray, int> m_classes;
    QHash<QByteArray, int> m_cStrings;
    int m_nextObjectNumber = 0;
};

} // namespace rqtest

Q_DECLARE_METATYPE(rqtest::TypedStreamWriter::Reference)

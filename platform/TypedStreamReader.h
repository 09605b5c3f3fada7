#pragma once

#include "platform/TypedStreamObject.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace platform {

// Reads a sequential archive ("typed stream", as NSArchiver writes it) the way
// an unkeyed initWithCoder: reads it: values come back in the order they were
// written, each checked against the type the caller asks for.
//
// Layout. Header: streamer version byte (4), signature length byte (11), the
// signature "streamtyped" (values little-endian) or "typedstream" (values
// big-endian), the system version (an integer, 1000 on Mac OS X). Then groups:
// a type string followed by one value per type in it. Single bytes from 0x80 to
// 0x91 are tags: 0x81 a 16-bit and 0x82 a 32-bit integer follow, 0x83 a raw
// float or double follows, 0x84 something new follows, 0x85 nil, 0x86 end of an
// object. Any other byte is a small integer (-110..127), or, where a reference
// is expected, reference number byte - 0x92 (larger numbers as integers).
// - Integers "s i l q" (and unsigned "S I L Q"): one byte or a tag and 2/4 bytes.
//   Chars "c C" and "B" are one raw byte.
// - "f" and "d": 0x83 and 4 or 8 raw bytes, or an integer.
// - Shared strings (type strings, class names, C-string texts, "%", ":"): 0x84
//   then the length and bytes, numbered in one table, or a reference into it.
//   "+" is a length and bytes that are never shared.
// - "*" C strings, classes and objects share a second table of numbers: a new
//   entry is numbered when it starts, so an object is numbered before its class.
// - "@" object: 0x84, its class, its groups, 0x86; or nil, or a reference.
//   Class: 0x84, name (shared string), version (integer), then its superclass
//   the same way, until nil or a reference to a class stored before.
// - "[Nt]": N values of type t ("[Nc]" are N raw bytes); "{name=ts}": the fields.
//
// Objects are decoded by the decoder registered for their most derived class
// name; any other class ends the read. The Foundation classes are registered
// from the start (strings, arrays, dictionaries, numbers, values, data, dates,
// calendar dates, time zones, NSObject) and read as Qt values: QString,
// QVariantList, QVariantMap, numbers, QByteArray, QDateTime (with its QTimeZone
// for calendar dates), QTimeZone.
//
// Failure: the first fault (truncation, a tag out of place, a type that differs
// from the one asked for, an unregistered class, a count larger than the bytes
// left, nesting deeper than maxDepth, an object containing itself) stops the
// reader: errorString() says what and where, and every later call returns an
// empty value without reading. Callers check hasError() when they are done.
class TypedStreamReader {
public:
    // Reads one object's groups. `object` holds the class chain; the decoder
    // reads the object's values in order from `reader` and leaves its result in
    // the object. It may stop early after reader.hasError().
    using Decoder = std::function<void(TypedStreamReader& reader, TypedStreamObject& object)>;

    static constexpr int maxDepth = 64;

    // Reads the header at once; a bad header is an error.
    explicit TypedStreamReader(QByteArray data);

    // Objects of class `className` are read by `decoder`; decodeObject() yields
    // the TypedStreamObject itself (see TypedStreamObject::fromVariant). A
    // reference to the object from inside its own contents yields it too, still
    // incomplete, so a decoder that can be referred to that way sets its payload
    // before it reads values that may refer back.
    void registerClass(const QString& className, Decoder decoder);
    // Objects of class `className` are read by `decoder`, which sets the
    // object's value; decodeObject() yields that value. Such an object may not
    // refer to itself.
    void registerValueClass(const QString& className, Decoder decoder);

    bool hasError() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    // Ends the read with `message` (for decoders: an unsupported version, a
    // value out of range). Only the first error is kept.
    void setError(const QString& message);

    int systemVersion() const { return m_systemVersion; }
    qsizetype bytesLeft() const { return m_data.size() - m_pos; }
    // True when every value of the stream has been read.
    bool atEnd() const { return m_pending.isEmpty() && m_pos >= m_data.size(); }
    // True when the object being decoded holds no further values.
    bool atEndOfObject() const;

    // The version of class `className` as stored in the archive so far, or -1.
    int versionForClassName(const QString& className) const;

    // One value of one type ("i", "@", "{_NSRange=II}", "[16c]"...). Integers
    // come back as int, uint, qlonglong or qulonglong, "B" as bool, "f" as
    // float, "d" as double, "*" "+" "%" ":" and "[Nc]" as QByteArray, "#" as
    // the class name, structs and other arrays as QVariantList, "@" as
    // decodeObject() does. Nil comes back as an invalid QVariant.
    QVariant decodeValueOfObjCType(const QByteArray& type);
    // Several values, one per type in `types`, whether the writer stored them
    // in one group or in several.
    QVariantList decodeValuesOfObjCTypes(const QByteArray& types);
    // The next object: its value for Foundation and value classes, a
    // TypedStreamObjectPtr in a QVariant for object classes, invalid for nil.
    QVariant decodeObject();

    // Shorthands for the scalar types.
    bool decodeBool() { return decodeValueOfObjCType("c").toInt() != 0; }
    int decodeChar() { return decodeValueOfObjCType("c").toInt(); }
    qint16 decodeInt16() { return qint16(decodeValueOfObjCType("s").toInt()); }
    qint32 decodeInt32() { return decodeValueOfObjCType("i").toInt(); }
    qint64 decodeInt64() { return decodeValueOfObjCType("q").toLongLong(); }
    // A "q" value that cannot be negative (a size, an offset, a duration):
    // one stored in 4 bytes is read as unsigned, so values from 2^31 to
    // 2^32 - 1 keep their size.
    qint64 decodeNonNegativeInt64();
    float decodeFloat() { return decodeValueOfObjCType("f").toFloat(); }
    double decodeDouble() { return decodeValueOfObjCType("d").toDouble(); }

    // Splits a type string into its single types; false for a string this
    // reader cannot read (unions, pointers, bit fields, void, nesting too deep).
    static bool splitTypes(const QByteArray& types, QList<QByteArray>* out);

private:
    struct ClassEntry {
        QString name;
        int version = 0;
        int superclass = -1;
        bool complete = false;
    };
    struct TableEntry {
        enum class Kind { Object, Class, CString } kind;
        TypedStreamObjectPtr object;
        int classIndex = -1;
        QByteArray cString;
    };
    struct Registration {
        Decoder decoder;
        bool yieldsValue = false;
    };

    struct Nesting {
        explicit Nesting(TypedStreamReader* reader);
        ~Nesting();
        TypedStreamReader* reader;
        bool allowed = false;
    };

    bool fail(const QString& message);
    bool readHeader();
    bool readRaw(qsizetype count, QByteArray* out);
    bool readHead(qint8* head);
    quint64 readFixed(const QByteArray& bytes) const;
    bool integerAfterHead(qint8 head, bool isSigned, qint64* value);
    bool readInteger(bool isSigned, qint64* value);
    bool readReference(qint8 head, qsizetype tableSize, qsizetype* index);
    bool unsharedStringAfterHead(qint8 head, std::optional<QByteArray>* out);
    bool readSharedString(std::optional<QByteArray>* out);
    bool nextElement(const QByteArray& wanted);
    QVariant readValue(const QByteArray& type);
    QVariant readIntegerValue(char type);
    QVariant readFloatValue(bool isDouble);
    QVariant readCString();
    QVariant readArray(const QByteArray& type);
    QVariant readStruct(const QByteArray& type);
    bool readClass(int* classIndex);
    QVariant readObject();
    QVariant readNewObject();
    QVariant resultOf(const TypedStreamObjectPtr& object) const;

    QByteArray m_data;
    qsizetype m_pos = 0;
    bool m_bigEndian = false;
    int m_systemVersion = 0;
    QString m_error;
    QList<QByteArray> m_sharedStrings;
    std::vector<ClassEntry> m_classes;
    std::vector<TableEntry> m_table;
    QHash<QString, int> m_classVersions;
    QHash<QString, Registration> m_registry;
    // Types of the current group not read yet.
    QList<QByteArray> m_pending;
    // Objects, arrays and structs being read inside each other; bounded, so a
    // hostile archive cannot exhaust the stack.
    int m_nesting = 0;
    // While decodeNonNegativeInt64 reads: 4-byte integers are unsigned.
    bool m_fourBytesUnsigned = false;
};

} // namespace platform

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <span>
#include <string>
#include <vector>

namespace platform {

// Writes the binary property-list form ("bplist00"): the counterpart of
// BinaryPlistReader, so the binary form is written and read by one code with
// the same rules (dates to the millisecond over the reader's whole range,
// 64-bit integers).
//
// Objects are added to a table and named by their index; the file lists them
// in that order. A container names its members by index, so it is either
// added after them or reserved first and given its members later (the order
// a depth-first walk from the top produces). Equal scalars (strings, numbers,
// dates, data, UIDs) are stored once however often they are added. The whole
// file is laid out in one pass at the end, in time linear in its size.
class BinaryPlistWriter {
public:
    using Ref = quint32;

    BinaryPlistWriter();
    ~BinaryPlistWriter();
    BinaryPlistWriter(const BinaryPlistWriter&) = delete;
    BinaryPlistWriter& operator=(const BinaryPlistWriter&) = delete;

    Ref addBool(bool value);
    // Eight-byte integers are signed: negative values take all eight bytes.
    Ref addInteger(qint64 value);
    // Values above the signed range take the 16-byte form.
    Ref addUnsigned(quint64 value);
    Ref addReal(double value);
    // Seconds since 2001-01-01 00:00:00 UTC.
    Ref addDate(double seconds);
    Ref addData(QByteArrayView bytes);
    // ASCII text is stored as bytes, anything else as UTF-16 big-endian.
    Ref addString(QStringView text);
    Ref addUid(quint64 value);

    Ref addArray(std::span<const Ref> items);
    // Keys and values pair up by position.
    Ref addDictionary(std::span<const Ref> keys, std::span<const Ref> values);
    // A container taking its place in the table now and its members later
    // (through setArray or setDictionary, exactly once).
    Ref reserve();
    void setArray(Ref container, std::span<const Ref> items);
    void setDictionary(Ref container, std::span<const Ref> keys, std::span<const Ref> values);

    // The file with `top` as its top object.
    QByteArray finish(Ref top) const;

    // A whole value of the types PropertyList documents. Empty and *error set
    // when the value holds something a property list cannot.
    static QByteArray write(const QVariant& value, QString* error = nullptr);

private:
    struct Object;
    Ref addScalar(qsizetype start);
    Ref addDouble(char marker, double value);
    void setContainer(Ref container, unsigned char type, std::span<const Ref> first,
                      std::span<const Ref> second);
    void growIndex();

    std::vector<Object> m_objects;
    std::string m_scalars;    // the finished bytes of every scalar, back to back
    std::vector<Ref> m_refs;  // the members of every container, back to back
    std::vector<Ref> m_index; // open-addressing set of scalars, by their bytes
};

} // namespace platform

#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Reads the objects of untrusted binary property-list bytes ("bplist00") in
// place, one at a time and only those asked for: no tree is built. Layout:
// "bplist00", the objects, the offset table, then a 32-byte trailer (6 unused
// bytes, offset size, reference size, then three big-endian 64-bit numbers:
// object count, top object, offset-table position). Every read is checked
// against the bounds of the bytes: a damaged file answers false, never a read
// outside them. The bytes must outlive the view.
class BinaryPlistView {
public:
    // One object's header.
    struct Object {
        unsigned char marker = 0; // type in the high nibble
        quint64 payload = 0;      // where the bytes after the marker and count start
        // Data: bytes; strings: characters; arrays and sets: members;
        // dictionaries: pairs.
        quint64 count = 0;
        unsigned type() const { return marker >> 4; }
    };

    // Checks header, trailer and offset table; *why tells the fault.
    bool open(const QByteArray& data, QString* why);
    quint64 objectCount() const { return m_objectCount; }
    quint64 top() const { return m_top; }

    bool object(quint64 index, Object* object, QString* why = nullptr) const;
    // Member i of an array or set, or of a dictionary its keys (0 to count-1)
    // and then its values; the index of the object it refers to.
    bool reference(const Object& container, quint64 i, quint64* index) const;

    // Scalars; each answers false for an object of another type.
    bool boolean(const Object& object, bool* value) const;
    // 1, 2 and 4 bytes are unsigned, 8 bytes signed; of 16 bytes the low 8.
    bool integer(const Object& object, qint64* value) const;
    bool real(const Object& object, double* value) const;
    // Seconds since 2001-01-01 00:00:00 UTC.
    bool date(const Object& object, double* seconds) const;
    bool uid(const Object& object, quint64* value) const;
    bool data(const Object& object, QByteArray* value) const;
    // How stray bytes above ASCII in an ASCII string are read.
    enum class Ascii { AsUtf8, AsLatin1 };
    bool string(const Object& object, QString* value, Ascii ascii = Ascii::AsUtf8) const;

private:
    bool readUInt(quint64 at, unsigned width, quint64* value) const
    {
        if (width < 1 || width > 8 || at > m_size || m_size - at < width)
            return false;
        const unsigned char* p = m_bytes + at;
        quint64 v = 0;
        for (unsigned i = 0; i < width; ++i)
            v = (v << 8) | p[i];
        *value = v;
        return true;
    }
    bool readCount(quint64* at, unsigned char marker, quint64* count) const;

    const unsigned char* m_bytes = nullptr;
    quint64 m_size = 0;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_top = 0;
    quint64 m_tableOffset = 0;
};

} // namespace platform

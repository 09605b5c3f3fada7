#include "platform/BinaryPlistView.h"

#include "platform/BinaryPlistFormat.h"

#include <cmath>
#include <cstring>

namespace platform {

namespace {

bool fail(QString* why, const char* message)
{
    if (why)
        *why = QString::fromLatin1(message);
    return false;
}

} // namespace

// A count in the marker's low nibble, or 0xF followed by an integer object.
bool BinaryPlistView::readCount(quint64* at, unsigned char marker, quint64* count) const
{
    const unsigned nibble = marker & 0x0F;
    if (nibble != bplist::CountFollows) {
        *count = nibble;
        return true;
    }
    quint64 intMarker = 0;
    if (!readUInt(*at, 1, &intMarker) || bplist::typeOf(intMarker) != bplist::IntType ||
        (intMarker & 0x0F) > 3)
        return false;
    const unsigned width = 1u << (intMarker & 0x0F);
    if (!readUInt(*at + 1, width, count))
        return false;
    *at += 1 + width;
    return true;
}

bool BinaryPlistView::open(const QByteArray& data, QString* why)
{
    m_bytes = reinterpret_cast<const unsigned char*>(data.constData());
    m_size = quint64(data.size());
    if (m_size < 8 + 32 || std::memcmp(m_bytes, "bplist00", 8) != 0)
        return fail(why, "too short");
    const quint64 trailer = m_size - 32;
    m_offsetSize = m_bytes[trailer + 6];
    m_refSize = m_bytes[trailer + 7];
    readUInt(trailer + 8, 8, &m_objectCount);
    readUInt(trailer + 16, 8, &m_top);
    readUInt(trailer + 24, 8, &m_tableOffset);
    if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
        return fail(why, "bad trailer");
    if (m_objectCount == 0 || m_top >= m_objectCount || m_tableOffset < 8 || m_tableOffset > trailer ||
        m_objectCount > (trailer - m_tableOffset) / m_offsetSize)
        return fail(why, "bad offset table");
    return true;
}

bool BinaryPlistView::object(quint64 index, Object* object, QString* why) const
{
    quint64 offset = 0;
    if (index >= m_objectCount || !readUInt(m_tableOffset + index * m_offsetSize, m_offsetSize, &offset) ||
        offset < 8 || offset >= m_tableOffset)
        return fail(why, "object offset out of range");
    const unsigned char marker = m_bytes[offset];
    const unsigned low = marker & 0x0F;
    quint64 at = offset + 1;
    quint64 length = 0; // payload bytes
    object->marker = marker;
    object->count = 0;
    switch (bplist::typeOf(marker)) {
    case bplist::SimpleType:
        if (marker != bplist::FalseMarker && marker != bplist::TrueMarker)
            return fail(why, "unsupported simple value");
        break;
    case bplist::IntType:
        if (low > 4)
            return fail(why, "bad number width");
        length = quint64(1) << low;
        break;
    case bplist::RealType:
        if (low != 2 && low != 3)
            return fail(why, "bad number width");
        length = quint64(1) << low;
        break;
    case bplist::DateType:
        if (marker != bplist::DateMarker)
            return fail(why, "bad date");
        length = 8;
        break;
    case bplist::DataType:
    case bplist::AsciiStringType:
    case bplist::Utf16StringType:
        if (!readCount(&at, marker, &object->count) || object->count > m_size)
            return fail(why, "bad length");
        length = bplist::typeOf(marker) == bplist::Utf16StringType ? object->count * 2 : object->count;
        break;
    case bplist::UidType:
        if (low > 7)
            return fail(why, "reference number too wide");
        length = quint64(low) + 1;
        break;
    case bplist::ArrayType:
    case bplist::SetType:
    case bplist::DictType: {
        if (!readCount(&at, marker, &object->count) || object->count > m_size)
            return fail(why, "bad container size");
        const quint64 refs = bplist::typeOf(marker) == bplist::DictType ? object->count * 2 : object->count;
        if (refs > m_size / m_refSize)
            return fail(why, "container larger than the file");
        length = refs * m_refSize;
        break;
    }
    default:
        return fail(why, "unknown object type");
    }
    if (at > m_tableOffset || m_tableOffset - at < length)
        return fail(why, "object runs past the objects");
    object->payload = at;
    return true;
}

bool BinaryPlistView::reference(const Object& container, quint64 i, quint64* index) const
{
    const unsigned type = container.type();
    if (type != bplist::ArrayType && type != bplist::SetType && type != bplist::DictType)
        return false;
    if (i >= (type == bplist::DictType ? container.count * 2 : container.count))
        return false;
    return readUInt(container.payload + i * m_refSize, m_refSize, index) && *index < m_objectCount;
}

bool BinaryPlistView::boolean(const Object& object, bool* value) const
{
    if (object.marker != bplist::FalseMarker && object.marker != bplist::TrueMarker)
        return false;
    *value = object.marker == bplist::TrueMarker;
    return true;
}

bool BinaryPlistView::integer(const Object& object, qint64* value) const
{
    if (object.type() != bplist::IntType)
        return false;
    const unsigned width = 1u << (object.marker & 0x0F);
    quint64 v = 0;
    if (!readUInt(object.payload + (width == 16 ? 8 : 0), width == 16 ? 8 : width, &v))
        return false;
    *value = qint64(v);
    return true;
}

bool BinaryPlistView::real(const Object& object, double* value) const
{
    if (object.type() != bplist::RealType)
        return false;
    quint64 bits = 0;
    if ((object.marker & 0x0F) == 2) {
        if (!readUInt(object.payload, 4, &bits))
            return false;
        const auto narrow = quint32(bits);
        float f = 0;
        std::memcpy(&f, &narrow, sizeof f);
        *value = double(f);
        return true;
    }
    if (!readUInt(object.payload, 8, &bits))
        return false;
    std::memcpy(value, &bits, sizeof bits);
    return true;
}

bool BinaryPlistView::date(const Object& object, double* seconds) const
{
    quint64 bits = 0;
    if (object.marker != bplist::DateMarker || !readUInt(object.payload, 8, &bits))
        return false;
    std::memcpy(seconds, &bits, sizeof bits);
    return true;
}

bool BinaryPlistView::uid(const Object& object, quint64* value) const
{
    return object.type() == bplist::UidType && readUInt(object.payload, (object.marker & 0x0F) + 1u, value);
}

bool BinaryPlistView::data(const Object& object, QByteArray* value) const
{
    if (object.type() != bplist::DataType || object.payload > m_size ||
        m_size - object.payload < object.count)
        return false;
    *value = QByteArray(reinterpret_cast<const char*>(m_bytes + object.payload), qsizetype(object.count));
    return true;
}

bool BinaryPlistView::string(const Object& object, QString* value, Ascii ascii) const
{
    const unsigned type = object.type();
    const quint64 bytes = type == bplist::Utf16StringType ? object.count * 2 : object.count;
    if ((type != bplist::AsciiStringType && type != bplist::Utf16StringType) || object.payload > m_size ||
        m_size - object.payload < bytes)
        return false;
    const unsigned char* p = m_bytes + object.payload;
    if (type == bplist::AsciiStringType) {
        const auto* chars = reinterpret_cast<const char*>(p);
        *value = ascii == Ascii::AsUtf8 ? QString::fromUtf8(chars, qsizetype(object.count))
                                        : QString::fromLatin1(chars, qsizetype(object.count));
        return true;
    }
    QString text(qsizetype(object.count), Qt::Uninitialized);
    QChar* out = text.data();
    for (quint64 i = 0; i < object.count; ++i)
        out[i] = QChar(char16_t((p[2 * i] << 8) | p[2 * i + 1]));
    *value = std::move(text);
    return true;
}

} // namespace platform

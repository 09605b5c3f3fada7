#include "platform/BinaryPlistCheck.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Layout: "bplist00", the objects, the offset table, then a 32-byte trailer:
// 6 unused bytes, offset size, reference size, then three big-endian 64-bit
// numbers: object count, top object, offset-table position.
class Checker {
public:
    explicit Checker(const QByteArray& data)
        : m_bytes(reinterpret_cast<const unsigned char*>(data.constData())), m_size(quint64(data.size()))
    {
    }

    bool run(QString* error);

private:
    struct Object {
        quint64 offset = 0;
        std::vector<quint64> children; // object indices this one references
    };

    bool readUInt(quint64 at, int width, quint64* value) const;
    bool parseObject(quint64 index, Object* object, QString* why) const;
    bool readCount(quint64* at, unsigned char marker, quint64* count) const;
    bool isUsableKey(quint64 index) const;

    const unsigned char* m_bytes;
    quint64 m_size;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_tableOffset = 0;
};

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = QStringLiteral("Damaged binary property list: %1").arg(why);
    return false;
}

bool Checker::readUInt(quint64 at, int width, quint64* value) const
{
    if (width < 1 || width > 8 || at > m_size || m_size - at < quint64(width))
        return false;
    quint64 v = 0;
    for (int i = 0; i < width; ++i)
        v = (v << 8) | m_bytes[at + quint64(i)];
    *value = v;
    return true;
}

// A count in the marker's low nibble, or 0xF followed by an integer object.
bool Checker::readCount(quint64* at, unsigned char marker, quint64* count) const
{
    const unsigned nibble = marker & 0x0F;
    if (nibble != 0x0F) {
        *count = nibble;
        return true;
    }
    quint64 intMarker = 0;
    if (!readUInt(*at, 1, &intMarker) || (intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3)
        return false;
    const int width = 1 << (intMarker & 0x0F);
    if (!readUInt(*at + 1, width, count))
        return false;
    *at += 1 + quint64(width);
    return true;
}

bool Checker::parseObject(quint64 index, Object* object, QString* why) const
{
    quint64 offset = 0;
    if (!readUInt(m_tableOffset + index * quint64(m_offsetSize), m_offsetSize, &offset) || offset < 8 ||
        offset >= m_tableOffset) {
        *why = QStringLiteral("object offset out of range");
        return false;
    }
    object->offset = offset;
    const unsigned char marker = m_bytes[offset];
    quint64 at = offset + 1;
    quint64 length = 0; // bytes of payload after the header
    quint64 count = 0;
    switch (marker >> 4) {
    case 0x0:
        if (marker != 0x00 && marker != 0x08 && marker != 0x09 && marker != 0x0F) {
            *why = QStringLiteral("unknown simple value");
            return false;
        }
        break;
    case 0x1:
        if ((marker & 0x0F) > 4) {
            *why = QStringLiteral("integer too wide");
            return false;
        }
        length = quint64(1) << (marker & 0x0F);
        break;
    case 0x2:
        if ((marker & 0x0F) != 2 && (marker & 0x0F) != 3) {
            *why = QStringLiteral("bad real width");
            return false;
        }
        length = quint64(1) << (marker & 0x0F);
        break;
    case 0x3:
        if (marker != 0x33) {
            *why = QStringLiteral("bad date");
            return false;
        }
        length = 8;
        break;
    case 0x4:
    case 0x5:
    case 0x6:
        if (!readCount(&at, marker, &count)) {
            *why = QStringLiteral("bad length");
            return false;
        }
        if ((marker >> 4) == 0x6 && count > (m_size >> 1)) {
            *why = QStringLiteral("string too long");
            return false;
        }
        length = (marker >> 4) == 0x6 ? count * 2 : count;
        break;
    case 0x8:
        length = quint64(marker & 0x0F) + 1;
        break;
    case 0xA:
    case 0xC:
    case 0xD: {
        if (!readCount(&at, marker, &count) || count > m_size) {
            *why = QStringLiteral("bad container size");
            return false;
        }
        const quint64 refs = (marker >> 4) == 0xD ? count * 2 : count;
        if (refs > m_size / quint64(m_refSize)) {
            *why = QStringLiteral("container larger than the file");
            return false;
        }
        length = refs * quint64(m_refSize);
        if (at > m_tableOffset || m_tableOffset - at < length) {
            *why = QStringLiteral("container runs past the objects");
            return false;
        }
        object->children.reserve(refs);
        for (quint64 i = 0; i < refs; ++i) {
            quint64 ref = 0;
            readUInt(at + i * quint64(m_refSize), m_refSize, &ref);
            if (ref >= m_objectCount) {
                *why = QStringLiteral("reference out of range");
                return false;
            }
            // The parser turns keys into C strings and aborts on one with a NUL in it.
            if ((marker >> 4) == 0xD && i < count && !isUsableKey(ref)) {
                *why = QStringLiteral("dictionary key is not a text");
                return false;
            }
            object->children.push_back(ref);
        }
        break;
    }
    default:
        *why = QStringLiteral("unknown object type");
        return false;
    }
    if (at > m_tableOffset || m_tableOffset - at < length) {
        *why = QStringLiteral("object runs past the objects");
        return false;
    }
    return true;
}

bool Checker::isUsableKey(quint64 index) const
{
    quint64 offset = 0;
    if (!readUInt(m_tableOffset + index * quint64(m_offsetSize), m_offsetSize, &offset) || offset < 8 ||
        offset >= m_tableOffset)
        return false;
    const unsigned char marker = m_bytes[offset];
    const unsigned kind = marker >> 4;
    if (kind != 0x5 && kind != 0x6)
        return false;
    quint64 at = offset + 1;
    quint64 count = 0;
    if (!readCount(&at, marker, &count) || count > m_size)
        return false;
    const quint64 unit = kind == 0x6 ? 2 : 1;
    if (at > m_tableOffset || (m_tableOffset - at) / unit < count)
        return false;
    for (quint64 i = 0; i < count; ++i) {
        const bool zero =
            unit == 1 ? m_bytes[at + i] == 0 : (m_bytes[at + 2 * i] | m_bytes[at + 2 * i + 1]) == 0;
        if (zero)
            return false;
    }
    return true;
}

bool Checker::run(QString* error)
{
    if (m_size < 8 + 32 || std::memcmp(m_bytes, "bplist00", 8) != 0)
        return fail(error, QStringLiteral("too short"));
    const quint64 trailer = m_size - 32;
    m_offsetSize = m_bytes[trailer + 6];
    m_refSize = m_bytes[trailer + 7];
    quint64 top = 0;
    readUInt(trailer + 8, 8, &m_objectCount);
    readUInt(trailer + 16, 8, &top);
    readUInt(trailer + 24, 8, &m_tableOffset);
    if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
        return fail(error, QStringLiteral("bad trailer"));
    if (m_objectCount == 0 || top >= m_objectCount || m_tableOffset < 8 || m_tableOffset > trailer ||
        m_objectCount > (trailer - m_tableOffset) / quint64(m_offsetSize))
        return fail(error, QStringLiteral("bad offset table"));

    // Depth-first walk from the top object without recursion; each object is
    // parsed once, its depth and expanded size memoized.
    enum State : unsigned char { Unseen, Open, Done };
    std::vector<State> state(m_objectCount, Unseen);
    std::vector<int> depth(m_objectCount, 0);
    std::vector<qint64> expanded(m_objectCount, 0);
    struct Frame {
        quint64 index;
        Object object;
        size_t next = 0;
    };
    std::vector<Frame> stack;
    QString why;
    auto open = [&](quint64 index) {
        Frame frame{index, {}, 0};
        if (!parseObject(index, &frame.object, &why))
            return false;
        state[index] = Open;
        stack.push_back(std::move(frame));
        return true;
    };
    if (!open(top))
        return fail(error, why);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.object.children.size()) {
            const quint64 child = frame.object.children[frame.next++];
            if (state[child] == Open)
                return fail(error, QStringLiteral("object contains itself"));
            if (state[child] == Unseen) {
                if (stack.size() >= size_t(BinaryPlistCheck::kMaxDepth))
                    return fail(error, QStringLiteral("nested too deeply"));
                if (!open(child))
                    return fail(error, why);
            }
            continue;
        }
        int childDepth = 0;
        qint64 total = 1;
        for (quint64 child : frame.object.children) {
            childDepth = std::max(childDepth, depth[child]);
            total = std::min(total + expanded[child], BinaryPlistCheck::kMaxExpandedValues + 1);
        }
        depth[frame.index] = childDepth + 1;
        expanded[frame.index] = total;
        state[frame.index] = Done;
        if (depth[frame.index] > BinaryPlistCheck::kMaxDepth)
            return fail(error, QStringLiteral("nested too deeply"));
        if (total > BinaryPlistCheck::kMaxExpandedValues)
            return fail(error, QStringLiteral("too many values"));
        stack.pop_back();
    }
    return true;
}

} // namespace

bool BinaryPlistCheck::isValid(const QByteArray& data, QString* error)
{
    return Checker(data).run(error);
}

} // namespace platform

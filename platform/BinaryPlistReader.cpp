#include "platform/BinaryPlistReader.h"

#include "platform/PropertyList.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform {

namespace {

constexpr qint64 kEpoch2001Ms = 978307200LL * 1000;

// Layout: "bplist00", the objects, the offset table, then a 32-byte trailer:
// 6 unused bytes, offset size, reference size, then three big-endian 64-bit
// numbers: object count, top object, offset-table position.
class Reader {
public:
    explicit Reader(const QByteArray& data)
        : m_bytes(reinterpret_cast<const unsigned char*>(data.constData())), m_size(quint64(data.size()))
    {
    }

    QVariant run(QString* error);

private:
    // One object's header: its type nibble, where its payload starts, its count
    // (bytes, characters or entries) and, for containers, the referenced objects.
    struct Object {
        unsigned char marker = 0;
        quint64 payload = 0;
        quint64 count = 0;
        std::vector<quint64> children; // dictionaries: keys first, then values
    };

    bool readUInt(quint64 at, int width, quint64* value) const;
    bool readCount(quint64* at, unsigned char marker, quint64* count) const;
    bool objectOffset(quint64 index, quint64* offset) const;
    bool parseObject(quint64 index, Object* object, QString* why) const;
    QVariant decode(const Object& object, const std::vector<QVariant>& values, QString* why) const;

    const unsigned char* m_bytes;
    quint64 m_size;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_tableOffset = 0;
};

QVariant fail(QString* error, const QString& why)
{
    if (error)
        *error = QStringLiteral("Damaged binary property list: %1").arg(why);
    return {};
}

bool Reader::readUInt(quint64 at, int width, quint64* value) const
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
bool Reader::readCount(quint64* at, unsigned char marker, quint64* count) const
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

bool Reader::objectOffset(quint64 index, quint64* offset) const
{
    return readUInt(m_tableOffset + index * quint64(m_offsetSize), m_offsetSize, offset) && *offset >= 8 &&
           *offset < m_tableOffset;
}

bool Reader::parseObject(quint64 index, Object* object, QString* why) const
{
    quint64 offset = 0;
    if (!objectOffset(index, &offset)) {
        *why = QStringLiteral("object offset out of range");
        return false;
    }
    const unsigned char marker = m_bytes[offset];
    const unsigned kind = marker >> 4;
    const unsigned low = marker & 0x0F;
    quint64 at = offset + 1;
    quint64 length = 0; // payload bytes
    object->marker = marker;
    switch (kind) {
    case 0x0:
        if (marker != 0x08 && marker != 0x09) {
            *why = QStringLiteral("unsupported simple value");
            return false;
        }
        break;
    case 0x1:
    case 0x2:
        if ((kind == 0x1 && low > 4) || (kind == 0x2 && low != 2 && low != 3)) {
            *why = QStringLiteral("bad number width");
            return false;
        }
        length = quint64(1) << low;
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
        if (!readCount(&at, marker, &object->count) || object->count > m_size) {
            *why = QStringLiteral("bad length");
            return false;
        }
        length = kind == 0x6 ? object->count * 2 : object->count;
        break;
    case 0x8:
        if (low > 7) {
            *why = QStringLiteral("reference number too wide");
            return false;
        }
        length = quint64(low) + 1;
        break;
    case 0xA:
    case 0xC:
    case 0xD: {
        if (!readCount(&at, marker, &object->count) || object->count > m_size) {
            *why = QStringLiteral("bad container size");
            return false;
        }
        const quint64 refs = kind == 0xD ? object->count * 2 : object->count;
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
    object->payload = at;
    return true;
}

QVariant Reader::decode(const Object& object, const std::vector<QVariant>& values, QString* why) const
{
    const unsigned char* p = m_bytes + object.payload;
    const unsigned low = object.marker & 0x0F;
    switch (object.marker >> 4) {
    case 0x0:
        return object.marker == 0x09;
    case 0x1: {
        // 1, 2 and 4 bytes are unsigned, 8 bytes signed; of 16 bytes the low 8 hold the value.
        const int width = 1 << low;
        quint64 v = 0;
        readUInt(object.payload + (width == 16 ? 8 : 0), std::min(width, 8), &v);
        return qint64(v);
    }
    case 0x2: {
        quint64 bits = 0;
        readUInt(object.payload, 1 << low, &bits);
        if (low == 2) {
            const auto narrow = quint32(bits);
            float f = 0;
            std::memcpy(&f, &narrow, sizeof f);
            return double(f);
        }
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case 0x3: {
        quint64 bits = 0;
        readUInt(object.payload, 8, &bits);
        double seconds = 0;
        std::memcpy(&seconds, &bits, sizeof seconds);
        // Far beyond any real recording date, yet safely inside QDateTime's range.
        if (!std::isfinite(seconds) || std::fabs(seconds) > 1e11) {
            *why = QStringLiteral("date out of range");
            return {};
        }
        return QDateTime::fromMSecsSinceEpoch(kEpoch2001Ms + qint64(std::llround(seconds * 1000.0)),
                                              QTimeZone::utc());
    }
    case 0x4:
        return QByteArray(reinterpret_cast<const char*>(p), qsizetype(object.count));
    case 0x5:
        return QString::fromLatin1(reinterpret_cast<const char*>(p), qsizetype(object.count));
    case 0x6: {
        QString text(qsizetype(object.count), Qt::Uninitialized);
        for (quint64 i = 0; i < object.count; ++i)
            text[qsizetype(i)] = QChar(char16_t((p[2 * i] << 8) | p[2 * i + 1]));
        return text;
    }
    case 0x8: {
        quint64 v = 0;
        readUInt(object.payload, int(low) + 1, &v);
        return QVariant::fromValue(PropertyListUid{v});
    }
    case 0xA:
    case 0xC: {
        QVariantList list;
        list.reserve(qsizetype(object.children.size()));
        for (quint64 child : object.children)
            list.append(values[child]);
        return list;
    }
    case 0xD: {
        QVariantMap map;
        for (quint64 i = 0; i < object.count; ++i) {
            const QVariant& key = values[object.children[i]];
            if (key.metaType().id() != QMetaType::QString) {
                *why = QStringLiteral("dictionary key is not a text");
                return {};
            }
            map.insert(key.toString(), values[object.children[object.count + i]]);
        }
        return map;
    }
    }
    *why = QStringLiteral("unknown object type");
    return {};
}

QVariant Reader::run(QString* error)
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

    // Depth-first from the top object without recursion; each object is parsed
    // and decoded once (shared values are shared QVariants), its depth and
    // expanded size memoized.
    enum State : unsigned char { Unseen, Open, Done };
    std::vector<State> state(m_objectCount, Unseen);
    std::vector<int> depth(m_objectCount, 0);
    std::vector<qint64> expanded(m_objectCount, 0);
    std::vector<QVariant> values(m_objectCount);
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
                if (stack.size() >= size_t(BinaryPlistReader::kMaxDepth))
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
            total = std::min(total + expanded[child], BinaryPlistReader::kMaxExpandedValues + 1);
        }
        if (childDepth + 1 > BinaryPlistReader::kMaxDepth)
            return fail(error, QStringLiteral("nested too deeply"));
        if (total > BinaryPlistReader::kMaxExpandedValues)
            return fail(error, QStringLiteral("too many values"));
        QVariant value = decode(frame.object, values, &why);
        if (!value.isValid())
            return fail(error, why);
        depth[frame.index] = childDepth + 1;
        expanded[frame.index] = total;
        values[frame.index] = std::move(value);
        state[frame.index] = Done;
        stack.pop_back();
    }
    return values[top];
}

} // namespace

QVariant BinaryPlistReader::read(const QByteArray& data, QString* error)
{
    return Reader(data).run(error);
}

} // namespace platform

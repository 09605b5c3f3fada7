#include "platform/BinaryPlistWriter.h"

#include "platform/BinaryPlistFormat.h"
#include "platform/BinaryPlistReader.h"
#include "platform/PropertyList.h"

#include <QDateTime>

#include <cmath>
#include <cstring>
#include <limits>

namespace platform {

// Scalars: `start` and `length` locate their bytes in m_scalars. Containers
// (type 0xA or 0xD): `start` and `length` locate their member references in
// m_refs, for dictionaries the keys and then the values.
struct BinaryPlistWriter::Object {
    quint64 start = 0;
    quint64 length = 0;
    unsigned char type = 0; // 0 for a scalar
};

namespace {

constexpr unsigned char kScalar = 0;
constexpr unsigned char kArray = bplist::ArrayType;
constexpr unsigned char kDictionary = bplist::DictType;
constexpr unsigned char kUnset = 0xFF;
constexpr BinaryPlistWriter::Ref kEmpty = std::numeric_limits<BinaryPlistWriter::Ref>::max();
constexpr qint64 kEpoch2001Ms = 978307200LL * 1000;

unsigned widthFor(quint64 value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFFULL)
        return 4;
    return 8;
}

// The integer marker's low nibble for a width of 1, 2, 4 or 8 bytes.
unsigned log2Width(unsigned width)
{
    return width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
}

char* putBigEndian(char* out, quint64 value, unsigned width)
{
    for (unsigned i = width; i-- > 0;)
        *out++ = char((value >> (8 * i)) & 0xFF);
    return out;
}

void appendBigEndian(std::string& out, quint64 value, unsigned width)
{
    for (unsigned i = width; i-- > 0;)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

// A type nibble with a count: in the low nibble when below 15, else 0xF and
// an integer object.
unsigned markerSize(quint64 count)
{
    return count < 15 ? 1 : 2 + widthFor(count);
}

char* putMarker(char* out, unsigned char type, quint64 count)
{
    if (count < 15) {
        *out++ = char((type << 4) | count);
        return out;
    }
    *out++ = char(bplist::marker(bplist::Type(type), bplist::CountFollows));
    const unsigned width = widthFor(count);
    *out++ = char(bplist::marker(bplist::IntType, log2Width(width)));
    return putBigEndian(out, count, width);
}

void appendMarker(std::string& out, unsigned char type, quint64 count)
{
    char head[16];
    out.append(head, size_t(putMarker(head, type, count) - head));
}

quint64 hashBytes(const char* p, size_t n)
{
    quint64 h = 0x9E3779B97F4A7C15ULL ^ n;
    for (; n >= 8; p += 8, n -= 8) {
        quint64 v = 0;
        std::memcpy(&v, p, 8);
        h = (h ^ v) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 32;
    }
    quint64 v = 0;
    std::memcpy(&v, p, n);
    h = (h ^ v) * 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 29);
}

} // namespace

BinaryPlistWriter::BinaryPlistWriter() : m_index(1024, kEmpty) {}

BinaryPlistWriter::~BinaryPlistWriter() = default;

void BinaryPlistWriter::growIndex()
{
    std::vector<Ref> index(m_index.size() * 2, kEmpty);
    const size_t mask = index.size() - 1;
    for (Ref ref : m_index) {
        if (ref == kEmpty)
            continue;
        const Object& o = m_objects[ref];
        size_t slot = hashBytes(m_scalars.data() + o.start, o.length) & mask;
        while (index[slot] != kEmpty)
            slot = (slot + 1) & mask;
        index[slot] = ref;
    }
    m_index = std::move(index);
}

// The bytes from `start` to the end of m_scalars are a finished scalar: an
// equal one already stored is answered instead, and the bytes dropped.
BinaryPlistWriter::Ref BinaryPlistWriter::addScalar(qsizetype start)
{
    const char* bytes = m_scalars.data() + start;
    const size_t length = m_scalars.size() - size_t(start);
    const size_t mask = m_index.size() - 1;
    for (size_t slot = hashBytes(bytes, length) & mask;; slot = (slot + 1) & mask) {
        const Ref ref = m_index[slot];
        if (ref == kEmpty) {
            const Ref added = Ref(m_objects.size());
            m_objects.push_back({quint64(start), length, kScalar});
            m_index[slot] = added;
            // At most half full, so probes stay short.
            if (m_objects.size() * 2 > m_index.size())
                growIndex();
            return added;
        }
        const Object& o = m_objects[ref];
        if (o.length == length && std::memcmp(m_scalars.data() + o.start, bytes, length) == 0) {
            m_scalars.resize(size_t(start));
            return ref;
        }
    }
}

BinaryPlistWriter::Ref BinaryPlistWriter::addBool(bool value)
{
    const qsizetype start = qsizetype(m_scalars.size());
    m_scalars.push_back(value ? char(bplist::TrueMarker) : char(bplist::FalseMarker));
    return addScalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addInteger(qint64 value)
{
    const qsizetype start = qsizetype(m_scalars.size());
    const unsigned width = value < 0 ? 8 : widthFor(quint64(value));
    m_scalars.push_back(char(bplist::marker(bplist::IntType, log2Width(width))));
    appendBigEndian(m_scalars, quint64(value), width);
    return addScalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addUnsigned(quint64 value)
{
    if (value <= quint64(std::numeric_limits<qint64>::max()))
        return addInteger(qint64(value));
    const qsizetype start = qsizetype(m_scalars.size());
    m_scalars.push_back(char(bplist::marker(bplist::IntType, 4)));
    appendBigEndian(m_scalars, 0, 8);
    appendBigEndian(m_scalars, value, 8);
    return addScalar(start);
}

// Reals and dates: a marker and the eight bytes of a double.
BinaryPlistWriter::Ref BinaryPlistWriter::addDouble(char marker, double value)
{
    const qsizetype start = qsizetype(m_scalars.size());
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    m_scalars.push_back(marker);
    appendBigEndian(m_scalars, bits, 8);
    return addScalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addReal(double value)
{
    return addDouble(char(bplist::marker(bplist::RealType, 3)), value);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addDate(double seconds)
{
    return addDouble(char(bplist::DateMarker), seconds);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addData(QByteArrayView bytes)
{
    const qsizetype start = qsizetype(m_scalars.size());
    appendMarker(m_scalars, bplist::DataType, quint64(bytes.size()));
    m_scalars.append(bytes.data(), size_t(bytes.size()));
    return addScalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addString(QStringView text)
{
    const qsizetype start = qsizetype(m_scalars.size());
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    appendMarker(m_scalars, ascii ? bplist::AsciiStringType : bplist::Utf16StringType, quint64(text.size()));
    const size_t at = m_scalars.size();
    if (ascii) {
        m_scalars.resize(at + size_t(text.size()));
        char* out = m_scalars.data() + at;
        for (QChar c : text)
            *out++ = char(c.unicode());
    } else {
        m_scalars.resize(at + 2 * size_t(text.size()));
        char* out = m_scalars.data() + at;
        for (QChar c : text)
            out = putBigEndian(out, c.unicode(), 2);
    }
    return addScalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addUid(quint64 value)
{
    const qsizetype start = qsizetype(m_scalars.size());
    const unsigned width = widthFor(value);
    m_scalars.push_back(char(bplist::marker(bplist::UidType, width - 1)));
    appendBigEndian(m_scalars, value, width);
    return addScalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::reserve()
{
    m_objects.push_back({0, 0, kUnset});
    return Ref(m_objects.size() - 1);
}

void BinaryPlistWriter::setContainer(Ref container, unsigned char type, std::span<const Ref> first,
                                     std::span<const Ref> second)
{
    Object& o = m_objects[container];
    Q_ASSERT(o.type == kUnset);
    o.type = type;
    o.start = m_refs.size();
    o.length = first.size() + second.size();
    m_refs.insert(m_refs.end(), first.begin(), first.end());
    m_refs.insert(m_refs.end(), second.begin(), second.end());
}

void BinaryPlistWriter::setArray(Ref container, std::span<const Ref> items)
{
    setContainer(container, kArray, items, {});
}

void BinaryPlistWriter::setDictionary(Ref container, std::span<const Ref> keys, std::span<const Ref> values)
{
    Q_ASSERT(keys.size() == values.size());
    setContainer(container, kDictionary, keys, values);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addArray(std::span<const Ref> items)
{
    const Ref container = reserve();
    setArray(container, items);
    return container;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addDictionary(std::span<const Ref> keys,
                                                        std::span<const Ref> values)
{
    const Ref container = reserve();
    setDictionary(container, keys, values);
    return container;
}

QByteArray BinaryPlistWriter::finish(Ref top) const
{
    // Sizes first, so the file is laid out once into a buffer of its size.
    const quint64 count = m_objects.size();
    const unsigned refSize = widthFor(count);
    quint64 tableOffset = 8;
    for (const Object& o : m_objects) {
        if (o.type == kScalar)
            tableOffset += o.length;
        else if (o.type == kDictionary)
            tableOffset += markerSize(o.length / 2) + o.length * refSize;
        else
            tableOffset += markerSize(o.length) + o.length * refSize;
    }
    const unsigned offsetSize = widthFor(tableOffset);
    QByteArray out(qsizetype(tableOffset + count * offsetSize + 32), Qt::Uninitialized);
    char* const base = out.data();
    std::memcpy(base, "bplist00", 8);
    char* at = base + 8;
    char* table = base + tableOffset;
    for (const Object& o : m_objects) {
        table = putBigEndian(table, quint64(at - base), offsetSize);
        if (o.type == kScalar) {
            std::memcpy(at, m_scalars.data() + o.start, o.length);
            at += o.length;
            continue;
        }
        // A container reserved and never given members stays empty.
        const bool dictionary = o.type == kDictionary;
        at = putMarker(at, dictionary ? kDictionary : kArray, dictionary ? o.length / 2 : o.length);
        for (quint64 i = 0; i < o.length; ++i)
            at = putBigEndian(at, m_refs[o.start + i], refSize);
    }
    // Trailer: 6 unused bytes, offset size, reference size, object count, top object, table offset.
    std::memset(table, 0, 6);
    table[6] = char(offsetSize);
    table[7] = char(refSize);
    table = putBigEndian(table + 8, count, 8);
    table = putBigEndian(table, top, 8);
    putBigEndian(table, tableOffset, 8);
    return out;
}

namespace {

// Adds a QVariant depth first, each container before its members.
class VariantWriter {
public:
    explicit VariantWriter(BinaryPlistWriter& writer) : m_writer(writer) {}
    bool add(const QVariant& value, int depth, BinaryPlistWriter::Ref* ref);
    QString error;

private:
    bool addMap(const QVariantMap& map, int depth, BinaryPlistWriter::Ref* ref);
    bool addList(const QVariantList& list, int depth, BinaryPlistWriter::Ref* ref);
    bool addDate(const QDateTime& date, BinaryPlistWriter::Ref* ref);

    BinaryPlistWriter& m_writer;
};

bool VariantWriter::addMap(const QVariantMap& map, int depth, BinaryPlistWriter::Ref* ref)
{
    *ref = m_writer.reserve();
    std::vector<BinaryPlistWriter::Ref> keys, values;
    keys.reserve(size_t(map.size()));
    values.reserve(size_t(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        keys.push_back(m_writer.addString(it.key()));
        BinaryPlistWriter::Ref item = 0;
        if (!add(it.value(), depth + 1, &item))
            return false;
        values.push_back(item);
    }
    m_writer.setDictionary(*ref, keys, values);
    return true;
}

bool VariantWriter::addList(const QVariantList& list, int depth, BinaryPlistWriter::Ref* ref)
{
    *ref = m_writer.reserve();
    std::vector<BinaryPlistWriter::Ref> items;
    items.reserve(size_t(list.size()));
    for (const QVariant& element : list) {
        BinaryPlistWriter::Ref item = 0;
        if (!add(element, depth + 1, &item))
            return false;
        items.push_back(item);
    }
    m_writer.setArray(*ref, items);
    return true;
}

bool VariantWriter::addDate(const QDateTime& date, BinaryPlistWriter::Ref* ref)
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
    *ref = m_writer.addDate(seconds);
    return true;
}

bool VariantWriter::add(const QVariant& value, int depth, BinaryPlistWriter::Ref* ref)
{
    if (depth > BinaryPlistReader::kMaxDepth) {
        error = QStringLiteral("Property list nested too deeply");
        return false;
    }
    if (value.metaType() == QMetaType::fromType<PropertyListUid>()) {
        *ref = m_writer.addUid(value.value<PropertyListUid>().value);
        return true;
    }
    switch (value.metaType().id()) {
    case QMetaType::QVariantMap:
        return addMap(value.toMap(), depth, ref);
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        QVariantMap map;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return addMap(map, depth, ref);
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return addList(value.toList(), depth, ref);
    case QMetaType::QString:
        *ref = m_writer.addString(value.toString());
        return true;
    case QMetaType::QByteArray:
        *ref = m_writer.addData(value.toByteArray());
        return true;
    case QMetaType::Bool:
        *ref = m_writer.addBool(value.toBool());
        return true;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        *ref = m_writer.addUnsigned(value.toULongLong());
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
        *ref = m_writer.addInteger(value.toLongLong());
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        *ref = m_writer.addReal(value.toDouble());
        return true;
    case QMetaType::QDateTime:
        return addDate(value.toDateTime(), ref);
    default:
        error = QStringLiteral("A property list cannot hold a value of type %1")
                    .arg(QString::fromLatin1(value.metaType().name() ? value.metaType().name() : "invalid"));
        return false;
    }
}

} // namespace

QByteArray BinaryPlistWriter::write(const QVariant& value, QString* error)
{
    BinaryPlistWriter writer;
    VariantWriter variants(writer);
    Ref top = 0;
    if (!variants.add(value, 0, &top)) {
        if (error)
            *error = variants.error;
        return {};
    }
    return writer.finish(top);
}

} // namespace platform

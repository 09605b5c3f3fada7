#include "platform/BinaryPlistCheck.h"

#include "platform/BinaryPlistFormat.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Trailer (last 32 bytes): 6 unused bytes, offset-table entry size, object
// reference size, object count (u64), top object (u64), offset-table offset
// (u64), all big-endian.
constexpr qsizetype kHeaderSize = 8;
constexpr qsizetype kTrailerSize = 32;

class Scanner {
public:
    Scanner(const QByteArray& data, const BinaryPlistCheck::Limits& limits)
        : m_data(reinterpret_cast<const unsigned char*>(data.constData())),
          m_size(static_cast<std::uint64_t>(data.size())), m_limits(limits)
    {
    }

    bool run(QString* error);

private:
    struct Object {
        bool container = false;
        std::uint64_t refCount = 0; // both halves of a dictionary
        std::uint64_t refsAt = 0;
    };
    struct Frame {
        std::uint64_t object;
        std::uint64_t nextRef;
        std::uint64_t nodes;
    };

    std::uint64_t readBE(std::uint64_t at, unsigned bytes) const
    {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < bytes; ++i)
            v = (v << 8) | m_data[at + i];
        return v;
    }
    bool fail(const QString& message)
    {
        m_error = message;
        return false;
    }
    bool readTrailer();
    bool readObject(std::uint64_t index, Object* object);
    bool readLength(std::uint64_t* at, unsigned lowNibble, std::uint64_t* length);
    bool fits(std::uint64_t at, std::uint64_t count, std::uint64_t unit) const
    {
        return unit == 0 || (count <= (m_offsetTable - at) / unit);
    }

    const unsigned char* m_data;
    std::uint64_t m_size;
    BinaryPlistCheck::Limits m_limits;
    QString m_error;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    std::uint64_t m_count = 0;
    std::uint64_t m_top = 0;
    std::uint64_t m_offsetTable = 0;
};

bool Scanner::readTrailer()
{
    if (m_size < kHeaderSize + kTrailerSize || std::memcmp(m_data, "bplist00", 8) != 0)
        return fail(QStringLiteral("not a binary property list"));
    const std::uint64_t t = m_size - kTrailerSize;
    m_offsetSize = m_data[t + 6];
    m_refSize = m_data[t + 7];
    m_count = readBE(t + 8, 8);
    m_top = readBE(t + 16, 8);
    m_offsetTable = readBE(t + 24, 8);
    if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
        return fail(QStringLiteral("bad binary property list trailer"));
    if (m_count == 0 || m_top >= m_count || m_offsetTable < kHeaderSize || m_offsetTable > t ||
        m_count > (t - m_offsetTable) / m_offsetSize)
        return fail(QStringLiteral("bad binary property list offset table"));
    if (m_count > m_limits.maxNodes)
        return fail(QStringLiteral("the property list holds too many objects"));
    return true;
}

// A length is the marker's low nibble, or for 0xF an integer object (marker
// 0x1n, 2^n bytes) that follows the marker.
bool Scanner::readLength(std::uint64_t* at, unsigned lowNibble, std::uint64_t* length)
{
    if (lowNibble != bplist::CountFollows) {
        *length = lowNibble;
        return true;
    }
    if (*at >= m_offsetTable)
        return fail(QStringLiteral("truncated property list object"));
    const unsigned marker = m_data[*at];
    const unsigned bytes = 1u << (marker & 0xF);
    if (bplist::typeOf(marker) != bplist::IntType || bytes > 8 || !fits(*at + 1, bytes, 1))
        return fail(QStringLiteral("bad property list object length"));
    *length = readBE(*at + 1, bytes);
    *at += 1 + bytes;
    return true;
}

bool Scanner::readObject(std::uint64_t index, Object* object)
{
    std::uint64_t at = readBE(m_offsetTable + index * m_offsetSize, m_offsetSize);
    if (at < kHeaderSize || at >= m_offsetTable)
        return fail(QStringLiteral("bad property list object offset"));
    const unsigned marker = m_data[at++];
    const unsigned low = marker & 0xF;
    std::uint64_t length = 0;
    switch (bplist::typeOf(marker)) {
    case bplist::SimpleType: // null, booleans, fill
        return true;
    case bplist::IntType:  // integer of 2^n bytes
    case bplist::RealType: // real of 2^n bytes
        return fits(at, 1u << std::min(low, 4u), 1) ? true : fail(QStringLiteral("truncated number"));
    case bplist::DateType: // date
        return fits(at, 8, 1) ? true : fail(QStringLiteral("truncated date"));
    case bplist::UidType: // UID of n+1 bytes
        return fits(at, low + 1, 1) ? true : fail(QStringLiteral("truncated UID"));
    case bplist::DataType:        // data
    case bplist::AsciiStringType: // ASCII string
    case bplist::Utf16StringType: // UTF-16 string
        if (!readLength(&at, low, &length))
            return false;
        return fits(at, length, bplist::typeOf(marker) == bplist::Utf16StringType ? 2 : 1)
                   ? true
                   : fail(QStringLiteral("truncated property list object"));
    case bplist::ArrayType: // array
    case bplist::SetType:   // set
    case bplist::DictType:  // dictionary: keys, then values
        if (!readLength(&at, low, &length))
            return false;
        if (bplist::typeOf(marker) == bplist::DictType && length > UINT64_MAX / 2)
            return fail(QStringLiteral("bad property list object length"));
        object->container = true;
        object->refCount = bplist::typeOf(marker) == bplist::DictType ? length * 2 : length;
        object->refsAt = at;
        return fits(at, object->refCount, m_refSize)
                   ? true
                   : fail(QStringLiteral("truncated property list container"));
    default:
        return fail(QStringLiteral("unknown property list object type"));
    }
}

bool Scanner::run(QString* error)
{
    const auto finish = [&](bool ok) {
        if (!ok && error)
            *error = m_error;
        return ok;
    };
    if (!readTrailer())
        return finish(false);

    // 0 unseen, 1 on the walk's stack, 2 done; nodes[i] is the size of the
    // expanded subtree of a done object.
    std::vector<std::uint8_t> state(m_count, 0);
    std::vector<std::uint64_t> nodes(m_count, 0);
    std::vector<Frame> stack;
    std::vector<Object> objects;

    const auto push = [&](std::uint64_t index) {
        if (static_cast<int>(stack.size()) >= m_limits.maxDepth)
            return fail(QStringLiteral("the property list is nested too deeply"));
        Object object;
        if (!readObject(index, &object))
            return false;
        state[index] = 1;
        stack.push_back({index, 0, 1});
        objects.push_back(object);
        return true;
    };

    if (!push(m_top))
        return finish(false);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const Object& object = objects.back();
        if (frame.nextRef < object.refCount) {
            const std::uint64_t ref = readBE(object.refsAt + frame.nextRef * m_refSize, m_refSize);
            ++frame.nextRef;
            if (ref >= m_count)
                return finish(fail(QStringLiteral("bad property list object reference")));
            if (state[ref] == 1)
                return finish(fail(QStringLiteral("the property list refers to itself")));
            if (state[ref] == 2) {
                frame.nodes = std::min(frame.nodes + nodes[ref], m_limits.maxNodes + 1);
            } else if (!push(ref)) {
                return finish(false);
            }
            continue;
        }
        const Frame done = frame;
        stack.pop_back();
        objects.pop_back();
        state[done.object] = 2;
        nodes[done.object] = done.nodes;
        if (done.nodes > m_limits.maxNodes)
            return finish(fail(QStringLiteral("the property list is too large")));
        if (!stack.empty())
            stack.back().nodes = std::min(stack.back().nodes + done.nodes, m_limits.maxNodes + 1);
    }
    return finish(true);
}

} // namespace

bool BinaryPlistCheck::check(const QByteArray& data, QString* error)
{
    return check(data, Limits{}, error);
}

bool BinaryPlistCheck::check(const QByteArray& data, const Limits& limits, QString* error)
{
    return Scanner(data, limits).run(error);
}

} // namespace platform

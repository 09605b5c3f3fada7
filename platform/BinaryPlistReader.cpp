#include "platform/BinaryPlistReader.h"

#include "platform/BinaryPlistFormat.h"
#include "platform/BinaryPlistView.h"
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

class Reader {
public:
    explicit Reader(const QByteArray& data) : m_data(data) {}

    QVariant run(QString* error);

private:
    // One object's header and, for containers, the referenced objects.
    struct Object {
        BinaryPlistView::Object header;
        std::vector<quint64> children; // dictionaries: keys first, then values
    };

    bool parseObject(quint64 index, Object* object, QString* why) const;
    QVariant decode(const Object& object, const std::vector<QVariant>& values, QString* why) const;

    const QByteArray& m_data;
    BinaryPlistView m_view;
};

QVariant fail(QString* error, const QString& why)
{
    if (error)
        *error = QStringLiteral("Damaged binary property list: %1").arg(why);
    return {};
}

bool Reader::parseObject(quint64 index, Object* object, QString* why) const
{
    if (!m_view.object(index, &object->header, why))
        return false;
    const BinaryPlistView::Object& header = object->header;
    const unsigned type = header.type();
    if (type != bplist::ArrayType && type != bplist::SetType && type != bplist::DictType)
        return true;
    const quint64 refs = type == bplist::DictType ? header.count * 2 : header.count;
    object->children.reserve(refs);
    for (quint64 i = 0; i < refs; ++i) {
        quint64 ref = 0;
        if (!m_view.reference(header, i, &ref)) {
            *why = QStringLiteral("reference out of range");
            return false;
        }
        object->children.push_back(ref);
    }
    return true;
}

QVariant Reader::decode(const Object& object, const std::vector<QVariant>& values, QString* why) const
{
    const BinaryPlistView::Object& header = object.header;
    switch (header.type()) {
    case bplist::SimpleType: {
        bool v = false;
        m_view.boolean(header, &v);
        return v;
    }
    case bplist::IntType: {
        qint64 v = 0;
        m_view.integer(header, &v);
        return v;
    }
    case bplist::RealType: {
        double v = 0;
        m_view.real(header, &v);
        return v;
    }
    case bplist::DateType: {
        double seconds = 0;
        m_view.date(header, &seconds);
        // Far beyond any real recording date, yet safely inside QDateTime's range.
        if (!std::isfinite(seconds) || std::fabs(seconds) > 1e11) {
            *why = QStringLiteral("date out of range");
            return {};
        }
        return QDateTime::fromMSecsSinceEpoch(kEpoch2001Ms + qint64(std::llround(seconds * 1000.0)),
                                              QTimeZone::utc());
    }
    case bplist::DataType: {
        QByteArray bytes;
        m_view.data(header, &bytes);
        return bytes;
    }
    case bplist::AsciiStringType:
    case bplist::Utf16StringType: {
        QString text;
        m_view.string(header, &text, BinaryPlistView::Ascii::AsLatin1);
        return text;
    }
    case bplist::UidType: {
        quint64 v = 0;
        m_view.uid(header, &v);
        return QVariant::fromValue(PropertyListUid{v});
    }
    case bplist::ArrayType:
    case bplist::SetType: {
        QVariantList list;
        list.reserve(qsizetype(object.children.size()));
        for (quint64 child : object.children)
            list.append(values[child]);
        return list;
    }
    case bplist::DictType: {
        QVariantMap map;
        for (quint64 i = 0; i < header.count; ++i) {
            const QVariant& key = values[object.children[i]];
            if (key.metaType().id() != QMetaType::QString) {
                *why = QStringLiteral("dictionary key is not a text");
                return {};
            }
            map.insert(key.toString(), values[object.children[header.count + i]]);
        }
        return map;
    }
    }
    *why = QStringLiteral("unknown object type");
    return {};
}

QVariant Reader::run(QString* error)
{
    QString why;
    if (!m_view.open(m_data, &why))
        return fail(error, why);
    const quint64 top = m_view.top();
    const quint64 count = m_view.objectCount();

    // Depth-first from the top object without recursion; each object is parsed
    // and decoded once (shared values are shared QVariants), its depth and
    // expanded size memoized.
    enum State : unsigned char { Unseen, Open, Done };
    std::vector<State> state(count, Unseen);
    std::vector<int> depth(count, 0);
    std::vector<qint64> expanded(count, 0);
    std::vector<QVariant> values(count);
    struct Frame {
        quint64 index;
        Object object;
        size_t next = 0;
    };
    std::vector<Frame> stack;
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

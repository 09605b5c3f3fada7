#include "platform/KeyedArchiver.h"

#include "platform/AtomicFile.h"

#include "platform/BinaryPlistWriter.h"
#include "platform/CalendarDate.h"
#include "platform/Coding.h"
#include "platform/KeyedArchiveFormat.h"
#include "platform/LocalTimeConverter.h"
#include "platform/TimeZoneNames.h"

#include <QHash>

#include <deque>
#include <exception>
#include <limits>
#include <unordered_map>

namespace platform {

using namespace keyedarchive;

namespace {

// Keys the layout itself uses, by their index in State::keys.
enum LayoutKey : quint32 {
    ClassKey,
    ClassNameKey,
    ClassesKey,
    ObjectsKey,
    KeysKey,
    TimeKey,
    TimeZoneKey,
    FormatKey,
    NameKey,
    DataKey,
    LayoutKeyCount
};
constexpr quint32 NoKey = std::numeric_limits<quint32>::max();
const char* const LayoutKeys[LayoutKeyCount] = {"$class",  "$classname", "$classes",    "NS.objects",
                                                "NS.keys", "NS.time",    "NS.timezone", "NS.format",
                                                "NS.name", "NS.data"};

const QStringList& arrayChain()
{
    static const QStringList chain{QStringLiteral("NSArray"), QStringLiteral("NSObject")};
    return chain;
}

const QStringList& mutableArrayChain()
{
    static const QStringList chain{QStringLiteral("NSMutableArray"), QStringLiteral("NSArray"),
                                   QStringLiteral("NSObject")};
    return chain;
}

} // namespace

// The archive is built as its own compact table, then written in one pass:
// $objects entries are values (UID n is objects[n]); an object dictionary
// keeps its members together in `members`.
struct KeyedArchiver::State {
    struct Value {
        enum Kind : quint8 {
            Uid,
            Conditional,
            Integer,
            Real,
            Bool,
            Text,
            Bytes,
            UidArray,
            TextArray,
            Dictionary
        };
        Kind kind = Uid;
        quint32 count = 0; // arrays and dictionaries: their size
        // Uid: the UID; Conditional: index in conditionals; Integer: the bits
        // of a qint64; Text, Bytes: index in texts or datas; arrays and
        // dictionaries: where their items start in uidItems, textItems or members.
        quint64 n = 0;
        double real = 0;
    };
    struct Member {
        quint32 key; // index in keys
        Value value;
    };

    std::vector<Value> objects;
    // A deque: the largest table grows without being copied into ever
    // larger fresh memory, which costs more than the copying itself.
    std::deque<Member> members;
    std::vector<quint64> uidItems;
    std::vector<quint32> textItems;
    std::vector<QString> texts;
    std::vector<QByteArray> datas;
    // Keys by index: as stored, as the caller gave them (empty for the
    // layout's own) and the caller's key that followed each last time.
    std::vector<QString> keys;
    std::vector<QString> callerKeys;
    std::vector<quint32> followingKey;
    QHash<QString, quint32> keyIndex; // the caller's keys
    // Members of the objects being encoded, innermost last; only
    // openCount of them are in use (the rest keep their capacity).
    std::vector<std::vector<Member>> open;
    size_t openCount = 0;
    std::unordered_map<const Object*, quint64> uids;
    std::vector<ObjectPtr> retained; // keeps identities unique while archiving
    QHash<QString, quint64> stringUids;
    std::vector<std::pair<QStringList, quint64>> classUids;
    QHash<QString, quint64> timeZoneUids;
    QString localZoneName; // the system zone's name, looked up once
    LocalTimeConverter localTime;
    // Objects referred to conditionally: stored as a UID once it is known
    // whether the object was stored.
    std::vector<ObjectPtr> conditionals;
    int depth = 0;
    QString error;

    quint64 add(Value value)
    {
        objects.push_back(value);
        return objects.size() - 1;
    }
    static Value uid(quint64 n) { return {Value::Uid, 0, n, 0}; }
};

KeyedArchiver::KeyedArchiver() : d(std::make_unique<State>())
{
    for (const char* key : LayoutKeys) {
        d->keys.push_back(QString::fromLatin1(key));
        d->callerKeys.emplace_back();
        d->followingKey.push_back(NoKey);
    }
    d->texts.push_back(QString::fromLatin1(NullObject));
    d->add({State::Value::Text, 0, 0, 0});
}

KeyedArchiver::~KeyedArchiver() = default;

// Internal helpers, kept out of the header.
struct KeyedArchiverPrivate {
    using State = KeyedArchiver::State;
    using Value = State::Value;
    using Member = State::Member;

    static quint64 objectRef(KeyedArchiver& a, const ObjectPtr& object);
    static quint64 valueRef(KeyedArchiver& a, const QVariant& value);
    static quint64 stringRef(KeyedArchiver& a, const QString& text);
    static quint64 classRef(KeyedArchiver& a, const QStringList& chain);
    // Items are QVariants (valueRef) or objects (objectRef).
    template <typename Items>
    static quint64 listRef(KeyedArchiver& a, const Items& items, const QStringList& chain);
    static quint64 itemRef(KeyedArchiver& a, const QVariant& value) { return valueRef(a, value); }
    static quint64 itemRef(KeyedArchiver& a, const ObjectPtr& object) { return objectRef(a, object); }
    static quint64 mapRef(KeyedArchiver& a, const QVariantMap& map);
    static quint64 dateRef(KeyedArchiver& a, const QDateTime& dateTime);
    static quint64 calendarDateRef(KeyedArchiver& a, const CalendarDate& date);
    static quint64 timeZoneRef(KeyedArchiver& a, const QString& name);
    static quint64 dictionary(KeyedArchiver& a, std::initializer_list<Member> members);
    // NSDate and NSCalendarDate store seconds since the reference date.
    static double referenceSeconds(KeyedArchiver& a, const QDateTime& dateTime)
    {
        return (a.d->localTime.msecsSinceEpoch(dateTime) - ReferenceDateMSecs) / 1000.0;
    }
    static QByteArray write(const KeyedArchiver::State& s, quint64 rootUid);
    static void fail(KeyedArchiver& a, const QString& message)
    {
        if (a.d->error.isEmpty())
            a.d->error = message;
    }
    // A member of the object being encoded; a key encoded again keeps its
    // place and takes the new value.
    static void set(KeyedArchiver& a, const QString& key, Value value)
    {
        KeyedArchiver::State& s = *a.d;
        if (s.openCount == 0) {
            fail(a, QStringLiteral("value for key '%1' encoded outside an object").arg(key));
            return;
        }
        std::vector<Member>& members = s.open[s.openCount - 1];
        const quint32 index = keyIndex(s, members.back().key, key);
        for (Member& member : members) {
            if (member.key == index) {
                member.value = value;
                return;
            }
        }
        members.push_back({index, value});
    }
    // Objects of a class encode their keys in the same order every time, so
    // the key that followed the previous one last time is tried first.
    static quint32 keyIndex(State& s, quint32 previous, const QString& key)
    {
        const quint32 guess = s.followingKey[previous];
        if (guess < s.callerKeys.size() && s.callerKeys[guess] == key)
            return guess;
        quint32 index = 0;
        auto it = s.keyIndex.constFind(key);
        if (it != s.keyIndex.constEnd()) {
            index = *it;
        } else {
            index = quint32(s.keys.size());
            s.keys.push_back(key.startsWith(QLatin1Char('$')) ? QLatin1Char('$') + key : key);
            s.callerKeys.push_back(key);
            s.followingKey.push_back(NoKey);
            s.keyIndex.insert(key, index);
        }
        s.followingKey[previous] = index;
        return index;
    }
};

using P = KeyedArchiverPrivate;

quint64 P::dictionary(KeyedArchiver& a, std::initializer_list<Member> members)
{
    KeyedArchiver::State& s = *a.d;
    const quint64 start = s.members.size();
    s.members.insert(s.members.end(), members);
    return s.add({Value::Dictionary, quint32(members.size()), start, 0});
}

quint64 P::stringRef(KeyedArchiver& a, const QString& text)
{
    KeyedArchiver::State& s = *a.d;
    auto it = s.stringUids.constFind(text);
    if (it != s.stringUids.constEnd())
        return *it;
    s.texts.push_back(text);
    const quint64 uid = s.add({Value::Text, 0, s.texts.size() - 1, 0});
    s.stringUids.insert(text, uid);
    return uid;
}

quint64 P::classRef(KeyedArchiver& a, const QStringList& chain)
{
    KeyedArchiver::State& s = *a.d;
    for (const auto& [known, uid] : s.classUids)
        if (known == chain)
            return uid;
    const quint64 start = s.textItems.size();
    for (const QString& name : chain) {
        s.texts.push_back(name);
        s.textItems.push_back(quint32(s.texts.size() - 1));
    }
    s.texts.push_back(chain.first());
    const quint64 uid = dictionary(a, {{ClassNameKey, {Value::Text, 0, s.texts.size() - 1, 0}},
                                       {ClassesKey, {Value::TextArray, quint32(chain.size()), start, 0}}});
    s.classUids.emplace_back(chain, uid);
    return uid;
}

quint64 P::objectRef(KeyedArchiver& a, const ObjectPtr& object)
{
    KeyedArchiver::State& s = *a.d;
    if (!object || !s.error.isEmpty())
        return 0;
    auto it = s.uids.find(object.get());
    if (it != s.uids.end())
        return it->second;
    const auto* coding = dynamic_cast<const Coding*>(object.get());
    if (!coding) {
        fail(a, QStringLiteral("an object that cannot be archived"));
        return 0;
    }
    const QStringList chain = coding->archiveClassChain();
    if (chain.isEmpty() || chain.first().isEmpty() || chain.first() != coding->archiveClassName()) {
        fail(a, QStringLiteral("bad class chain for '%1'").arg(coding->archiveClassName()));
        return 0;
    }
    if (s.depth >= MaxObjectDepth) {
        fail(a, QStringLiteral("objects nested too deeply to archive"));
        return 0;
    }
    // The UID is taken before the contents are encoded, so references back
    // to this object from inside it resolve to it.
    const quint64 uid = s.add({Value::Dictionary, 0, 0, 0});
    s.uids.emplace(object.get(), uid);
    s.retained.push_back(object);
    const quint64 classUid = classRef(a, chain);

    if (s.open.size() == s.openCount)
        s.open.emplace_back();
    s.open[s.openCount].clear();
    s.open[s.openCount++].push_back({ClassKey, State::uid(classUid)});
    ++s.depth;
    coding->encodeWithCoder(a);
    --s.depth;
    const std::vector<Member>& members = s.open[--s.openCount];
    s.objects[uid].n = s.members.size();
    s.objects[uid].count = quint32(members.size());
    s.members.insert(s.members.end(), members.begin(), members.end());
    return uid;
}

template <typename Items> quint64 P::listRef(KeyedArchiver& a, const Items& items, const QStringList& chain)
{
    KeyedArchiver::State& s = *a.d;
    if (s.depth >= MaxObjectDepth) {
        fail(a, QStringLiteral("values nested too deeply to archive"));
        return 0;
    }
    // The items take their places first, so lists inside fill in after them.
    const quint64 count = quint64(items.size());
    const quint64 start = s.uidItems.size();
    s.uidItems.resize(start + count);
    ++s.depth;
    for (quint64 i = 0; i < count; ++i) {
        const quint64 item = itemRef(a, items[qsizetype(i)]);
        s.uidItems[start + i] = item;
    }
    --s.depth;
    const quint64 classUid = classRef(a, chain);
    return dictionary(
        a, {{ClassKey, State::uid(classUid)}, {ObjectsKey, {Value::UidArray, quint32(count), start, 0}}});
}

quint64 P::mapRef(KeyedArchiver& a, const QVariantMap& map)
{
    KeyedArchiver::State& s = *a.d;
    if (s.depth >= MaxObjectDepth) {
        fail(a, QStringLiteral("values nested too deeply to archive"));
        return 0;
    }
    // Keys, then values.
    const quint64 count = quint64(map.size());
    const quint64 start = s.uidItems.size();
    s.uidItems.resize(start + 2 * count);
    ++s.depth;
    quint64 i = 0;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it, ++i) {
        const quint64 key = stringRef(a, it.key());
        s.uidItems[start + i] = key;
        const quint64 value = valueRef(a, it.value());
        s.uidItems[start + count + i] = value;
    }
    --s.depth;
    static const QStringList chain{QStringLiteral("NSDictionary"), QStringLiteral("NSObject")};
    const quint64 classUid = classRef(a, chain);
    return dictionary(a, {{ClassKey, State::uid(classUid)},
                          {KeysKey, {Value::UidArray, quint32(count), start, 0}},
                          {ObjectsKey, {Value::UidArray, quint32(count), start + count, 0}}});
}

quint64 P::dateRef(KeyedArchiver& a, const QDateTime& dateTime)
{
    static const QStringList chain{QStringLiteral("NSDate"), QStringLiteral("NSObject")};
    const quint64 classUid = classRef(a, chain);
    return dictionary(
        a, {{ClassKey, State::uid(classUid)}, {TimeKey, {Value::Real, 0, 0, referenceSeconds(a, dateTime)}}});
}

quint64 P::timeZoneRef(KeyedArchiver& a, const QString& name)
{
    KeyedArchiver::State& s = *a.d;
    auto it = s.timeZoneUids.constFind(name);
    if (it != s.timeZoneUids.constEnd())
        return *it;
    static const QStringList chain{QStringLiteral("NSTimeZone"), QStringLiteral("NSObject")};
    const quint64 classUid = classRef(a, chain);
    const quint64 nameUid = stringRef(a, name);
    const QByteArray data = TimeZoneNames::zoneData(name);
    quint64 uid = 0;
    if (data.isEmpty()) {
        uid = dictionary(a, {{ClassKey, State::uid(classUid)}, {NameKey, State::uid(nameUid)}});
    } else {
        // The zone's data is an object of its own, referenced like every
        // other data value: keyed unarchivers refuse it inline.
        s.datas.push_back(data);
        const quint64 dataUid = s.add({Value::Bytes, 0, s.datas.size() - 1, 0});
        uid = dictionary(a, {{ClassKey, State::uid(classUid)},
                             {NameKey, State::uid(nameUid)},
                             {DataKey, State::uid(dataUid)}});
    }
    s.timeZoneUids.insert(name, uid);
    return uid;
}

quint64 P::calendarDateRef(KeyedArchiver& a, const CalendarDate& date)
{
    KeyedArchiver::State& s = *a.d;
    if (!date.dateTime.isValid())
        return 0;
    // Dates in local time are the common case; their zone's name is the
    // same for the whole archive.
    QString zoneName;
    if (date.dateTime.timeSpec() == Qt::LocalTime) {
        if (s.localZoneName.isEmpty())
            s.localZoneName = TimeZoneNames::name(date.dateTime);
        zoneName = s.localZoneName;
    } else {
        zoneName = TimeZoneNames::name(date.dateTime);
    }
    const quint64 zone = timeZoneRef(a, zoneName);
    const quint64 format = date.format.isEmpty() ? 0 : stringRef(a, date.format);
    static const QStringList chain{QStringLiteral("NSCalendarDate"), QStringLiteral("NSDate"),
                                   QStringLiteral("NSObject")};
    const quint64 classUid = classRef(a, chain);
    const Value time{Value::Real, 0, 0, referenceSeconds(a, date.dateTime)};
    if (!format)
        return dictionary(
            a, {{ClassKey, State::uid(classUid)}, {TimeKey, time}, {TimeZoneKey, State::uid(zone)}});
    return dictionary(a, {{ClassKey, State::uid(classUid)},
                          {TimeKey, time},
                          {TimeZoneKey, State::uid(zone)},
                          {FormatKey, State::uid(format)}});
}

quint64 P::valueRef(KeyedArchiver& a, const QVariant& value)
{
    KeyedArchiver::State& s = *a.d;
    if (!value.isValid() || !s.error.isEmpty())
        return 0;
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<ObjectPtr>())
        return objectRef(a, value.value<ObjectPtr>());
    if (type == QMetaType::fromType<CalendarDate>())
        return calendarDateRef(a, value.value<CalendarDate>());
    switch (type.id()) {
    case QMetaType::QString:
        return stringRef(a, value.toString());
    case QMetaType::QByteArray:
        s.datas.push_back(value.toByteArray());
        return s.add({Value::Bytes, 0, s.datas.size() - 1, 0});
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        return dateTime.isValid() ? dateRef(a, dateTime) : 0;
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return listRef(a, value.toList(), arrayChain());
    case QMetaType::QVariantMap:
        return mapRef(a, value.toMap());
    case QMetaType::Bool:
        return s.add({Value::Bool, 0, value.toBool() ? 1u : 0u, 0});
    case QMetaType::Float:
    case QMetaType::Double:
        return s.add({Value::Real, 0, 0, value.toDouble()});
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
            fail(a, QStringLiteral("integer too large to archive"));
            return 0;
        }
        [[fallthrough]];
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return s.add({Value::Integer, 0, quint64(value.toLongLong()), 0});
    default:
        fail(a,
             QStringLiteral("a value of type '%1' cannot be archived").arg(QString::fromLatin1(type.name())));
        return 0;
    }
}

namespace {

// Writes the table of a finished archive: every object in the order a
// depth-first walk from the top meets it, each container before its members.
class ArchiveWriter {
public:
    using State = KeyedArchiverPrivate::State;
    using Value = State::Value;
    using Ref = BinaryPlistWriter::Ref;

    explicit ArchiveWriter(const State& s)
        : m_s(s), m_keyRefs(s.keys.size(), kNoRef), m_uidRefs(s.objects.size(), kNoRef)
    {
    }

    QByteArray write(quint64 rootUid)
    {
        const Ref top = m_w.reserve();
        Ref keys[4];
        Ref values[4];
        keys[0] = m_w.addString(u"$archiver");
        values[0] = m_w.addString(QString::fromLatin1(Archiver));
        keys[1] = m_w.addString(u"$version");
        values[1] = m_w.addInteger(qint64(Version));
        keys[2] = m_w.addString(u"$top");
        values[2] = m_w.reserve();
        const Ref rootKey = m_w.addString(u"root");
        const Ref rootValue = m_w.addUid(rootUid);
        m_w.setDictionary(values[2], {&rootKey, 1}, {&rootValue, 1});
        keys[3] = m_w.addString(u"$objects");
        values[3] = m_w.reserve();
        std::vector<Ref> objects;
        objects.reserve(m_s.objects.size());
        for (const Value& object : m_s.objects)
            objects.push_back(object.kind == Value::Dictionary ? dictionary(object) : value(object));
        m_w.setArray(values[3], objects);
        m_w.setDictionary(top, keys, values);
        return m_w.finish(top);
    }

private:
    // Members hold no dictionaries, and arrays only scalars, so one scratch
    // list for each level serves.
    Ref dictionary(const Value& v)
    {
        const Ref dict = m_w.reserve();
        m_keys.clear();
        m_values.clear();
        for (quint64 i = v.n; i < v.n + v.count; ++i) {
            const State::Member& member = m_s.members[i];
            Ref& key = m_keyRefs[member.key];
            if (key == kNoRef)
                key = m_w.addString(m_s.keys[member.key]);
            m_keys.push_back(key);
            m_values.push_back(value(member.value));
        }
        m_w.setDictionary(dict, m_keys, m_values);
        return dict;
    }

    Ref value(const Value& v)
    {
        switch (v.kind) {
        case Value::Uid:
            return uid(v.n);
        case Value::Conditional: {
            // An object referred to only conditionally is not stored: its
            // reference becomes $null.
            auto it = m_s.uids.find(m_s.conditionals[v.n].get());
            return uid(it == m_s.uids.end() ? 0 : it->second);
        }
        case Value::Integer:
            return integer(qint64(v.n));
        case Value::Real:
            return m_w.addReal(v.real);
        case Value::Bool:
            return boolean(v.n != 0);
        case Value::Text:
            return m_w.addString(m_s.texts[v.n]);
        case Value::Bytes:
            return m_w.addData(m_s.datas[v.n]);
        case Value::UidArray:
        case Value::TextArray:
        case Value::Dictionary:
            break;
        }
        const Ref array = m_w.reserve();
        m_items.clear();
        for (quint64 i = v.n; i < v.n + v.count; ++i)
            m_items.push_back(v.kind == Value::UidArray ? uid(m_s.uidItems[i])
                                                        : m_w.addString(m_s.texts[m_s.textItems[i]]));
        m_w.setArray(array, m_items);
        return array;
    }

    // The writer stores each UID once; remembering them here spares it
    // the search.
    Ref uid(quint64 n)
    {
        Ref& ref = m_uidRefs[n];
        if (ref == kNoRef)
            ref = m_w.addUid(n);
        return ref;
    }

    // Small integers (counts, flags, timecode fields) and the two booleans
    // recur in every object: remembered by value.
    static constexpr qint64 SmallIntegers = 1024;
    Ref integer(qint64 value)
    {
        if (value < -1 || value >= SmallIntegers)
            return m_w.addInteger(value);
        Ref& ref = m_smallIntegers[size_t(value + 1)];
        if (ref == kNoRef)
            ref = m_w.addInteger(value);
        return ref;
    }
    Ref boolean(bool value)
    {
        Ref& ref = m_booleans[value ? 1 : 0];
        if (ref == kNoRef)
            ref = m_w.addBool(value);
        return ref;
    }

    static constexpr Ref kNoRef = std::numeric_limits<Ref>::max();

    const State& m_s;
    BinaryPlistWriter m_w;
    std::vector<Ref> m_keyRefs;                                                     // by key index
    std::vector<Ref> m_uidRefs;                                                     // by UID
    std::vector<Ref> m_smallIntegers = std::vector<Ref>(SmallIntegers + 1, kNoRef); // -1 to 1023
    Ref m_booleans[2] = {kNoRef, kNoRef};
    std::vector<Ref> m_keys, m_values, m_items;
};

} // namespace

QByteArray P::write(const KeyedArchiver::State& s, quint64 rootUid)
{
    return ArchiveWriter(s).write(rootUid);
}

void KeyedArchiver::encodeObject(const ObjectPtr& object, const QString& key)
{
    const quint64 uid = P::objectRef(*this, object);
    P::set(*this, key, State::uid(uid));
}

void KeyedArchiver::encodeConditionalObject(const ObjectPtr& object, const QString& key)
{
    if (!object) {
        P::set(*this, key, State::uid(0));
        return;
    }
    d->conditionals.push_back(object);
    P::set(*this, key, {State::Value::Conditional, 0, d->conditionals.size() - 1, 0});
}

void KeyedArchiver::encodeObjects(const std::vector<ObjectPtr>& objects, const QString& key)
{
    const quint64 uid = P::listRef(*this, objects, mutableArrayChain());
    P::set(*this, key, State::uid(uid));
}

void KeyedArchiver::encodeValue(const QVariant& value, const QString& key)
{
    const quint64 uid = P::valueRef(*this, value);
    P::set(*this, key, State::uid(uid));
}

void KeyedArchiver::encodeBool(bool v, const QString& key)
{
    P::set(*this, key, {State::Value::Bool, 0, v ? 1u : 0u, 0});
}

void KeyedArchiver::encodeInt32(qint32 v, const QString& key)
{
    encodeInt64(v, key);
}

void KeyedArchiver::encodeInt64(qint64 v, const QString& key)
{
    P::set(*this, key, {State::Value::Integer, 0, quint64(v), 0});
}

void KeyedArchiver::encodeFloat(float v, const QString& key)
{
    encodeDouble(double(v), key);
}

void KeyedArchiver::encodeDouble(double v, const QString& key)
{
    P::set(*this, key, {State::Value::Real, 0, 0, v});
}

QByteArray KeyedArchiver::archivedData(const ObjectPtr& root, QString* error)
{
    if (!root) {
        if (error)
            *error = QStringLiteral("Could not archive: there is no root object");
        return {};
    }
    return archive([&root](KeyedArchiver& a) { return P::objectRef(a, root); }, error);
}

QByteArray KeyedArchiver::archivedDataWithRootObjects(const std::vector<ObjectPtr>& roots, QString* error)
{
    return archive([&](KeyedArchiver& a) { return P::listRef(a, roots, mutableArrayChain()); }, error);
}

QByteArray KeyedArchiver::archive(const std::function<quint64(KeyedArchiver&)>& rootRef, QString* error)
{
    KeyedArchiver archiver;
    State& s = *archiver.d;
    quint64 rootUid = 0;
    try {
        rootUid = rootRef(archiver);
    } catch (const std::exception& e) {
        // An object's encodeWithCoder refused its own state by throwing.
        P::fail(archiver, QString::fromUtf8(e.what()));
    }
    if (!s.error.isEmpty()) {
        if (error)
            *error = QStringLiteral("Could not archive: %1").arg(s.error);
        return {};
    }
    return P::write(s, rootUid);
}

bool KeyedArchiver::archiveRootObjectToFile(const ObjectPtr& root, const QString& path, QString* error)
{
    return writeArchive(archivedData(root, error), path, error);
}

bool KeyedArchiver::archiveRootObjectsToFile(const std::vector<ObjectPtr>& roots, const QString& path,
                                             QString* error)
{
    return writeArchive(archivedDataWithRootObjects(roots, error), path, error);
}

bool KeyedArchiver::writeArchive(const QByteArray& data, const QString& path, QString* error)
{
    if (data.isEmpty())
        return false;
    QString reason;
    if (!AtomicFile::write(path, data, &reason)) {
        if (error)
            *error = QStringLiteral("Could not write '%1': %2").arg(path, reason);
        return false;
    }
    return true;
}

} // namespace platform

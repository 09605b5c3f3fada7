/*
 * Rebuilds an object graph from a keyed archive held in memory, starting at the root reference and
 * decoding each entry when something first refers to it. unarchiveRoot checks the bytes, sizes the
 * lookup tables and follows the root UID; from there uid, node and dictionary call one another,
 * making Foundation values directly and other objects through registered factories. While an
 * object's initWithCoder runs, its dictionary is the current one, and the public decode functions
 * search only that. Results are kept by UID, so shared references give the same object and cycles
 * end. The first error stays in the state and stops further references from being followed, so a
 * caller must look at it before using a result. Factories are shared by the whole process and have
 * to be registered before an archive that needs them is read.
 */
#include "platform/KeyedUnarchiver.h"

#include "platform/BinaryPlistCheck.h"
#include "platform/BinaryPlistView.h"
#include "platform/CalendarDate.h"
#include "platform/Coding.h"
#include "platform/KeyedArchiveFormat.h"
#include "platform/TimeZoneNames.h"

#include <QFile>
#include <QHash>
#include <QTimeZone>

#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>

namespace platform {

using namespace keyedarchive;

namespace {

// The factories by class name, for the whole process. Hold the mutex for every access to the
// table, since registration and reading may happen on different threads.
struct Registry {
    std::mutex mutex;
    QHash<QString, KeyedUnarchiver::Factory> factories;
};

Registry& registry()
{
    // A function-local static is made on first use and its initialization is thread-safe, so
    // classes can be registered even while other static objects are still being constructed.
    static Registry instance;
    return instance;
}

KeyedUnarchiver::Factory factoryFor(const QString& className)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Returns a copy, so the lock is released before the factory runs and a factory may itself use
    // the registry. An unregistered name gives a default-constructed Factory, which tests as
    // false.
    return r.factories.value(className);
}

using View = BinaryPlistView;

bool isString(const View& view, const View::Object& object, const char* text)
{
    QString value;
    return view.string(object, &value) && value == QLatin1String(text);
}

// NS.time: seconds since the reference date, as a real or an integer.
bool referenceTime(const QVariant& value, qint64* msecs)
{
    // A boolean is refused here, although the number functions accept one. On false *msecs is left
    // as it was.
    if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::LongLong)
        return false;
    const double seconds = value.toDouble();
    // The range is checked before rounding because llround has no defined result for a value that
    // does not fit. An accepted 1.5 adds 1500 to ReferenceDateMSecs.
    if (!std::isfinite(seconds) || std::abs(seconds) > MaxReferenceSeconds)
        return false;
    *msecs = ReferenceDateMSecs + std::llround(seconds * 1000.0);
    return true;
}

// The classes read as Foundation values rather than made by a factory.
enum class Foundation { None, Array, Dictionary, String, Data, Date, CalendarDate, TimeZone };

// Mutable and immutable variants give the same kind, as the values made from them do not differ.
// Only exact names match: a custom subclass of NSArray is None and needs a factory.
Foundation foundationFor(const QString& className)
{
    if (className == QLatin1String("NSArray") || className == QLatin1String("NSMutableArray"))
        return Foundation::Array;
    if (className == QLatin1String("NSDictionary") || className == QLatin1String("NSMutableDictionary"))
        return Foundation::Dictionary;
    if (className == QLatin1String("NSString") || className == QLatin1String("NSMutableString"))
        return Foundation::String;
    if (className == QLatin1String("NSData") || className == QLatin1String("NSMutableData"))
        return Foundation::Data;
    if (className == QLatin1String("NSDate"))
        return Foundation::Date;
    if (className == QLatin1String("NSCalendarDate"))
        return Foundation::CalendarDate;
    if (className == QLatin1String("NSTimeZone"))
        return Foundation::TimeZone;
    return Foundation::None;
}

} // namespace

struct KeyedUnarchiver::State {
    View view;            // over the archive's bytes, which outlive the state
    View::Object objects; // the $objects array; UID n is its member n
    // Set once $objects has been found; a UID is valid only below it.
    quint64 count = 0;
    // An entry passes through up to three stages: neither done nor holding an object (a value in
    // progress, or an object not yet made), holding an object whose initWithCoder is running, and
    // done. A done entry with neither object nor value stands for null.
    struct Entry {
        bool done = false;
        ObjectPtr object;
        QVariant value;
    };
    // Decoded entries by UID: entryOf[uid] is an index in entries, or NoEntry.
    static constexpr quint32 NoEntry = std::numeric_limits<quint32>::max();
    std::vector<quint32> entryOf;
    std::vector<Entry> entries;
    // What each class dictionary (by UID) names, looked up once.
    struct Class {
        QString name;
        Foundation foundation = Foundation::None;
        KeyedUnarchiver::Factory factory;
    };
    // Inserting may move the elements, so a pointer to a Class holds only until another class is
    // looked up.
    QHash<quint64, Class> classes;
    // Dictionary keys read so far: keyTextOf[object] is an index in
    // keyTexts, or NoEntry.
    std::vector<quint32> keyTextOf;
    // Indexed through positions in the property list's object table, not through UIDs, as key
    // strings are referred to directly.
    std::vector<QString> keyTexts;
    // The dictionary of the object whose initWithCoder runs, and where the
    // last key was found in it: objects read their keys in the order they
    // wrote them, so the search starts after it.
    bool hasCurrent = false;
    View::Object current;
    quint64 cursor = 0;
    int depth = 0;
    // Empty means no failure, so a message stored here must never be empty.
    QString error;
    std::optional<QByteArray> systemZoneId;
    QStringList* skippedClasses = nullptr; // set: unknown classes read as null

    // The pointer is good only until setEntry next adds an entry, because the vector may
    // reallocate. Fetch it again after anything that decodes.
    Entry* entry(quint64 uid) { return entryOf[uid] == NoEntry ? nullptr : &entries[entryOf[uid]]; }
    Entry& setEntry(quint64 uid, Entry value)
    {
        if (entryOf[uid] == NoEntry) {
            entryOf[uid] = quint32(entries.size());
            entries.push_back(std::move(value));
        } else {
            entries[entryOf[uid]] = std::move(value);
        }
        return entries[entryOf[uid]];
    }
};

KeyedUnarchiver::KeyedUnarchiver() : d(std::make_unique<State>()) {}

KeyedUnarchiver::~KeyedUnarchiver() = default;

// The decoding steps, as static functions that keep everything they share in the unarchiver's
// State. "uid" parameters count within $objects, "index" parameters within the property list's
// object table; the two must not be mixed.
struct KeyedUnarchiverPrivate {
    using U = KeyedUnarchiver;
    using State = KeyedUnarchiver::State;
    // With both members empty the result is either null or a failure, and only the error in the
    // state tells which.
    struct Decoded {
        ObjectPtr object; // set for an archived object
        QVariant value;   // otherwise the value ($null: invalid)
        QVariant asVariant() const { return object ? QVariant::fromValue(object) : value; }
    };

    static Decoded uid(U& u, quint64 uid);
    static Decoded node(U& u, quint64 index);
    static Decoded dictionary(U& u, quint64 uid, const View::Object& dict);
    static const State::Class* classOf(U& u, quint64 uid, const View::Object& dict);
    static QVariant foundation(U& u, Foundation kind, const View::Object& dict);
    static QVariant list(U& u, const View::Object& dict);
    static QVariant map(U& u, const View::Object& dict);
    static QVariant calendarDate(U& u, const View::Object& dict);
    static QVariant scalarOf(const View& view, const View::Object& object);
    // The value of `key` in a dictionary, searched from member `from` on and
    // then from the start; the member's position in *at.
    static bool find(State& s, const View::Object& dict, QStringView key, quint64 from, quint64* at,
                     quint64* value);
    // Gives the member as it is stored, without following a UID, so it can be used before the UID
    // tables are set up.
    static bool memberOf(U& u, const View::Object& dict, QStringView key, View::Object* object);
    // `hint`: where the archiver puts the member (after "$class"), tried first.
    static QVariant member(U& u, const View::Object& dict, const char16_t* key, quint64 hint = 1)
    {
        quint64 at = 0;
        quint64 value = 0;
        // A missing member gives an invalid QVariant without an error, just like a stored $null.
        // Callers that require the member have to fail themselves.
        return find(*u.d, dict, key, hint, &at, &value) ? node(u, value).asVariant() : QVariant();
    }
    // The value of a key the caller asked for in the current object (stored
    // with one more "$" when it starts with one).
    static bool lookup(const U& u, const QString& key, quint64* value)
    {
        State& s = *u.d;
        // Outside any initWithCoder there is no dictionary to search, so each key counts as
        // missing.
        if (!s.hasCurrent)
            return false;
        quint64 at = 0;
        // Keeps a caller's keys apart from the archive's own, such as "$class": asking for "$a"
        // searches for "$$a".
        const QStringView prefix = key.startsWith(QLatin1Char('$')) ? QStringView(u"$") : QStringView();
        if (!findKey(s, s.current, prefix, key, s.cursor, &at, value))
            return false;
        // Moves only on success, so asking for an optional key that is absent does not disturb the
        // search for the next one.
        s.cursor = at + 1;
        return true;
    }
    static bool findKey(State& s, const View::Object& dict, QStringView prefix, QStringView key, quint64 from,
                        quint64* at, quint64* value);
    static QVariant number(U& u, const QString& key);
};

using P = KeyedUnarchiverPrivate;

// Nearest first: from, from - 1, from + 1, from - 2, ...
bool P::findKey(State& s, const View::Object& dict, QStringView prefix, QStringView key, quint64 from,
                quint64* at, quint64* value)
{
    const View& view = s.view;
    // A dictionary holds count key references followed by count value references, so the value of
    // key i is reference count + i.
    const quint64 count = dict.count;
    const auto matches = [&](quint64 i) {
        quint64 keyIndex = 0;
        if (!view.reference(dict, i, &keyIndex))
            return false;
        // Archives store each key once, so few texts are read.
        quint32& slot = s.keyTextOf[keyIndex];
        // A key that cannot be read as a string just does not match. Its slot stays NoEntry, so it
        // is tried again next time.
        if (slot == State::NoEntry) {
            View::Object keyObject;
            QString read;
            if (!view.object(keyIndex, &keyObject) || !view.string(keyObject, &read))
                return false;
            slot = quint32(s.keyTexts.size());
            s.keyTexts.push_back(std::move(read));
        }
        const QStringView stored(s.keyTexts[slot]);
        // Compares the two parts in place rather than building prefix + key. The size and prefix
        // tests come first, so that sliced never starts beyond the end.
        return stored.size() == prefix.size() + key.size() && stored.startsWith(prefix) &&
               stored.sliced(prefix.size()) == key;
    };
    // The cursor equals count after the last key was read, and a hint may exceed a small
    // dictionary.
    from = std::min(from, count);
    // With count 4 and from 2 the order is 2, 1, 3, 0, after which both conditions are false. Keys
    // asked for in stored order match at the first probe; an absent key costs a pass over all
    // members.
    for (quint64 distance = 0; from + distance < count || distance < from; ++distance) {
        for (const quint64 i : {from + distance, from - distance - 1}) {
            // The second wraps round past the start once distance reaches from.
            if (i < count && matches(i)) {
                *at = i;
                return view.reference(dict, count + i, value);
            }
        }
    }
    return false;
}

bool P::find(State& s, const View::Object& dict, QStringView key, quint64 from, quint64* at, quint64* value)
{
    return findKey(s, dict, {}, key, from, at, value);
}

bool P::memberOf(U& u, const View::Object& dict, QStringView key, View::Object* object)
{
    quint64 at = 0;
    quint64 value = 0;
    // Works for the archive's outer dictionaries as well as for objects, and leaves the cursor
    // alone because it is not a lookup on behalf of an object.
    return find(*u.d, dict, key, 0, &at, &value) && u.d->view.object(value, object);
}

// The scalar types that may stand inline in an object's dictionary or as an
// entry of $objects; an invalid QVariant for anything else.
QVariant P::scalarOf(const View& view, const View::Object& object)
{
    switch (object.type()) {
    // ASCII and UTF-16 strings are separate types in the property list but give the same QString.
    case 0x5:
    case 0x6: {
        QString text;
        return view.string(object, &text) ? QVariant(text) : QVariant();
    }
    case 0x0: {
        bool v = false;
        return view.boolean(object, &v) ? QVariant(v) : QVariant();
    }
    case 0x1: {
        qint64 v = 0; // 8-byte integers are signed in binary property lists
        return view.integer(object, &v) ? QVariant(v) : QVariant();
    }
    case 0x2: {
        double v = 0;
        return view.real(object, &v) ? QVariant(v) : QVariant();
    }
    case 0x4: {
        QByteArray bytes;
        return view.data(object, &bytes) ? QVariant(bytes) : QVariant();
    }
    case 0x3: {
        double seconds = 0;
        // The same range check as in referenceTime, made before llround for the same reason.
        if (!view.date(object, &seconds) || !std::isfinite(seconds) ||
            std::abs(seconds) > MaxReferenceSeconds)
            return {};
        return QDateTime::fromMSecsSinceEpoch(ReferenceDateMSecs + std::llround(seconds * 1000.0), Qt::UTC);
    }
    // Arrays, dictionaries and UIDs end here. The callers treat the invalid result as a malformed
    // archive, so null can only be expressed as UID 0.
    default:
        return {};
    }
}

P::Decoded P::uid(U& u, quint64 uid)
{
    State& s = *u.d;
    // After an error nothing more is decoded, which lets the recursion unwind quickly. UID 0 is
    // null without a look at the entry; unarchiveRoot has made sure that it is "$null".
    if (!s.error.isEmpty() || uid == 0)
        return {};
    if (uid >= s.count) {
        u.failWithError(QStringLiteral("bad object reference %1").arg(uid));
        return {};
    }
    if (const State::Entry* known = s.entry(uid)) {
        // An object still being decoded is handed out as it is: that is how
        // cycles resolve. A value cannot refer to itself.
        if (!known->done && !known->object) {
            u.failWithError(QStringLiteral("values of the archive refer to themselves"));
            return {};
        }
        return {known->object, known->value};
    }
    quint64 index = 0;
    View::Object item;
    // Two steps: member uid of $objects gives a position in the object table, and that position
    // gives the entry.
    const bool read = s.view.reference(s.objects, uid, &index) && s.view.object(index, &item);
    if (read && item.type() == 0xD)
        return dictionary(u, uid, item);
    QVariant value = read ? scalarOf(s.view, item) : QVariant();
    if (!value.isValid()) {
        u.failWithError(QStringLiteral("unexpected entry at object %1").arg(uid));
        return {};
    }
    s.setEntry(uid, {true, nullptr, value});
    return {nullptr, value};
}

P::Decoded P::node(U& u, quint64 index)
{
    State& s = *u.d;
    View::Object object;
    quint64 value = 0;
    const bool read = s.view.object(index, &object);
    // A UID leads to a shared entry of $objects; anything else has to be a scalar written in
    // place, which is not remembered in entries.
    if (read && s.view.uid(object, &value))
        return uid(u, value);
    QVariant scalar = read ? scalarOf(s.view, object) : QVariant();
    if (!scalar.isValid())
        u.failWithError(QStringLiteral("unexpected value in an object"));
    return {nullptr, scalar};
}

// Returns null with the error set when the class reference is malformed. A well-formed class
// without a factory is not an error here; dictionary decides whether to skip it or fail. The
// result points into the class table, so copy what is needed before decoding further.
const KeyedUnarchiver::State::Class* P::classOf(U& u, quint64 uid, const View::Object& dict)
{
    State& s = *u.d;
    View::Object classRef;
    quint64 classUid = 0;
    if (!memberOf(u, dict, u"$class", &classRef) || !s.view.uid(classRef, &classUid)) {
        u.failWithError(QStringLiteral("object %1 has no class").arg(uid));
        return nullptr;
    }
    auto known = s.classes.constFind(classUid);
    if (known != s.classes.constEnd())
        return &*known;
    quint64 index = 0;
    View::Object classDict;
    View::Object nameNode;
    QString name;
    // A class UID of 0 is refused as well, since "$null" is a string and not a dictionary.
    if (classUid >= s.count || !s.view.reference(s.objects, classUid, &index) ||
        !s.view.object(index, &classDict) || classDict.type() != 0xD ||
        !memberOf(u, classDict, u"$classname", &nameNode) || !s.view.string(nameNode, &name)) {
        u.failWithError(QStringLiteral("object %1 has a bad class reference").arg(uid));
        return nullptr;
    }
    const Foundation kind = foundationFor(name);
    // Foundation names take precedence, so a factory registered for one of them is never asked
    // for.
    State::Class info{name, kind, kind == Foundation::None ? factoryFor(name) : KeyedUnarchiver::Factory()};
    View::Object chain;
    if (kind == Foundation::None && !info.factory && memberOf(u, classDict, u"$classes", &chain) &&
        chain.type() == 0xA) {
        // A class this version does not know is made as its nearest known ancestor.
        for (quint64 i = 1; i < chain.count && i < 64 && !info.factory; ++i) {
            quint64 ancestorIndex = 0;
            View::Object ancestorNode;
            QString ancestor;
            if (s.view.reference(chain, i, &ancestorIndex) && s.view.object(ancestorIndex, &ancestorNode) &&
                s.view.string(ancestorNode, &ancestor) && foundationFor(ancestor) == Foundation::None)
                info.factory = factoryFor(ancestor);
        }
    }
    // A class without any factory is stored too, so its chain is not searched again for its next
    // object.
    return &*s.classes.insert(classUid, std::move(info));
}

P::Decoded P::dictionary(U& u, quint64 uid, const View::Object& dict)
{
    State& s = *u.d;
    const State::Class* cls = classOf(u, uid, dict);
    if (!cls)
        return {};
    // Each level of nesting uses the call stack, so the limit must stop the recursion before the
    // stack runs out.
    if (s.depth >= MaxObjectDepth) {
        u.failWithError(QStringLiteral("objects nested too deeply"));
        return {};
    }

    // Takes the level back on each way out, including an exception from initWithCoder.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(++d) {}
        ~DepthGuard() { --depth; }
    } guard(s.depth);

    // Has to precede any decoding of members: it is this unfinished entry that lets uid notice a
    // reference back to the object.
    s.setEntry(uid, {});
    if (cls->foundation != Foundation::None) {
        QVariant value = foundation(u, cls->foundation, dict);
        s.setEntry(uid, {true, nullptr, value});
        return {nullptr, value};
    }

    // The class table may grow while the object decodes: copy what is needed.
    const QString className = cls->name;
    ObjectPtr object = cls->factory ? cls->factory() : nullptr;
    // The cast of a null pointer is null, so one test covers a missing factory, a factory that
    // returned nothing and an object that does not derive from Coding.
    auto* coding = dynamic_cast<Coding*>(object.get());
    if (!coding) {
        // Only a class without a factory can be skipped; a factory that gives nothing usable is an
        // error in either mode.
        if (!cls->factory && s.skippedClasses) {
            // Added once for each object skipped, not for each reference to it, so two skipped
            // objects of one class list its name twice.
            s.skippedClasses->append(className);
            s.setEntry(uid, {true, nullptr, {}});
            return {};
        }
        u.failWithError(cls->factory ? QStringLiteral("class '%1' could not be made").arg(className)
                                     : QStringLiteral("unknown class '%1'").arg(className));
        return {};
    }
    // Makes the object known before it reads its members, so that a child referring back to its
    // parent gets this same object.
    s.setEntry(uid, {false, object, {}});
    // Decoding is nested: while A decodes its member B, B's dictionary is current, and A must then
    // go on in its own dictionary at its own position. An exception skips the restoring, but it
    // also ends the whole read in unarchiveRoot.
    const bool savedHas = s.hasCurrent;
    const View::Object saved = s.current;
    const quint64 savedCursor = s.cursor;
    s.hasCurrent = true;
    s.current = dict;
    s.cursor = 0;
    coding->initWithCoder(u);
    s.hasCurrent = savedHas;
    s.current = saved;
    s.cursor = savedCursor;
    // Looked up again because entries may have been reallocated while the members were decoded.
    s.entry(uid)->done = true;
    return {object, {}};
}

QVariant P::list(U& u, const View::Object& dict)
{
    View::Object items;
    if (!memberOf(u, dict, u"NS.objects", &items) || items.type() != 0xA) {
        u.failWithError(QStringLiteral("an array without its objects"));
        return {};
    }
    QVariantList list;
    // Reserves at most 65536 places, so a huge stated count does not claim memory at once; a
    // longer list grows as it is read.
    list.reserve(qsizetype(std::min<quint64>(items.count, 1 << 16)));
    for (quint64 i = 0; i < items.count && !u.hasFailed(); ++i) {
        quint64 index = 0;
        if (!u.d->view.reference(items, i, &index)) {
            u.failWithError(QStringLiteral("an array without its objects"));
            return {};
        }
        // A null entry becomes an invalid QVariant and keeps its place, so positions match the
        // archive.
        list.append(node(u, index).asVariant());
    }
    return list;
}

QVariant P::map(U& u, const View::Object& dict)
{
    View::Object keys;
    View::Object values;
    // Keys and values are parallel arrays: key i belongs to value i, which is why their counts
    // must agree.
    if (!memberOf(u, dict, u"NS.keys", &keys) || !memberOf(u, dict, u"NS.objects", &values) ||
        keys.type() != 0xA || values.type() != 0xA || keys.count != values.count) {
        u.failWithError(QStringLiteral("a dictionary without matching keys and objects"));
        return {};
    }
    QVariantMap map;
    for (quint64 i = 0; i < keys.count && !u.hasFailed(); ++i) {
        quint64 keyIndex = 0;
        quint64 valueIndex = 0;
        if (!u.d->view.reference(keys, i, &keyIndex) || !u.d->view.reference(values, i, &valueIndex)) {
            u.failWithError(QStringLiteral("a dictionary without matching keys and objects"));
            return {};
        }
        const QVariant key = node(u, keyIndex).asVariant();
        if (key.typeId() != QMetaType::QString) {
            u.failWithError(QStringLiteral("a dictionary key that is not a string"));
            return {};
        }
        // If a key occurs twice the later value wins. QVariantMap sorts by key, so the order in
        // the archive is not kept.
        map.insert(key.toString(), node(u, valueIndex).asVariant());
    }
    return map;
}

QVariant P::calendarDate(U& u, const View::Object& dict)
{
    qint64 msecs = 0;
    if (!referenceTime(member(u, dict, u"NS.time"), &msecs)) {
        u.failWithError(QStringLiteral("a calendar date without a valid time"));
        return {};
    }
    // 2 and 3 are only the places searched first; the members are found elsewhere too.
    const QVariant zone = member(u, dict, u"NS.timezone", 2);
    const QVariant format = member(u, dict, u"NS.format", 3);
    // Both members are optional: without a zone the system's is used, and without a format the
    // format is empty. A member that is present must have the right type.
    if ((zone.isValid() && zone.metaType() != QMetaType::fromType<QTimeZone>()) ||
        (format.isValid() && format.typeId() != QMetaType::QString)) {
        u.failWithError(QStringLiteral("a calendar date with a bad time zone or format"));
        return {};
    }
    CalendarDate date;
    date.dateTime = TimeZoneNames::dateTime(msecs, zone.isValid() ? zone.value<QTimeZone>()
                                                                  : QTimeZone::systemTimeZone());
    date.format = format.toString();
    return QVariant::fromValue(date);
}

QVariant P::foundation(U& u, Foundation kind, const View::Object& dict)
{
    const auto typed = [&](const char16_t* key, int typeId, const char* what) {
        QVariant value = member(u, dict, key);
        // An absent member and a $null arrive as an invalid QVariant, whose type never equals the
        // wanted one, so both fail like a wrong type.
        if (value.typeId() != typeId) {
            u.failWithError(QStringLiteral("%1 of the wrong type").arg(QLatin1String(what)));
            return QVariant();
        }
        return value;
    };
    switch (kind) {
    case Foundation::Array:
        return list(u, dict);
    case Foundation::Dictionary:
        return map(u, dict);
    case Foundation::String:
        return typed(u"NS.string", QMetaType::QString, "a string");
    case Foundation::Data:
        return typed(u"NS.bytes", QMetaType::QByteArray, "data");
    case Foundation::Date: {
        qint64 msecs = 0;
        if (!referenceTime(member(u, dict, u"NS.time"), &msecs)) {
            u.failWithError(QStringLiteral("a date without a valid time"));
            return {};
        }
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    }
    case Foundation::CalendarDate:
        return calendarDate(u, dict);
    case Foundation::TimeZone: {
        const QVariant name = typed(u"NS.name", QMetaType::QString, "a time zone name");
        // When the name is invalid, typed has already reported the error.
        return name.isValid() ? QVariant::fromValue(TimeZoneNames::zone(name.toString())) : QVariant();
    }
    case Foundation::None:
        break;
    }
    return {};
}

// A missing key and a stored $null both give an invalid QVariant without an error, which the
// public functions turn into 0 or false. Booleans count as numbers; strings, data, dates and
// objects fail.
QVariant P::number(U& u, const QString& key)
{
    quint64 item = 0;
    if (!lookup(u, key, &item))
        return {};
    const Decoded decoded = node(u, item);
    const int type = decoded.value.typeId();
    if (decoded.object || (decoded.value.isValid() && type != QMetaType::Bool &&
                           type != QMetaType::LongLong && type != QMetaType::Double)) {
        u.failWithError(QStringLiteral("value for key '%1' is not a number").arg(key));
        return {};
    }
    return decoded.value;
}

void KeyedUnarchiver::registerClass(const QString& className, Factory factory)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // A second registration under the same name replaces the first. A read in progress keeps the
    // factory it has already looked up for a class.
    r.factories.insert(className, std::move(factory));
}

// On false *out is untouched and *error, if given, holds the reason. A root that is $null is a
// success with an invalid *out.
bool KeyedUnarchiver::unarchiveRoot(const QByteArray& data, QVariant* out, QString* error,
                                    QStringList* skippedClasses)
{
    const auto failed = [&](const QString& message) {
        if (error)
            *error = QStringLiteral("Could not read the archive: %1").arg(message);
        return false;
    };
    if (data.size() > MaxArchiveBytes)
        return failed(QStringLiteral("it is too large"));
    QString message;
    // The whole property list is checked before a view is opened on it, and the size before that,
    // so an oversized input costs nothing.
    if (!BinaryPlistCheck::check(data, &message))
        return failed(message);

    KeyedUnarchiver u;
    KeyedUnarchiver::State& s = *u.d;
    s.skippedClasses = skippedClasses;
    View& view = s.view;
    View::Object top;
    if (!view.open(data, &message) || !view.object(view.top(), &top) || top.type() != 0xD)
        return failed(QStringLiteral("not a keyed archive"));
    // Must come before the first memberOf, because findKey indexes this table.
    s.keyTextOf.assign(view.objectCount(), State::NoEntry);
    View::Object archiver;
    if (!P::memberOf(u, top, u"$archiver", &archiver) || !isString(view, archiver, Archiver))
        return failed(QStringLiteral("not a keyed archive"));
    View::Object first;
    quint64 firstIndex = 0;
    if (!P::memberOf(u, top, u"$objects", &s.objects) || s.objects.type() != 0xA || s.objects.count == 0 ||
        !view.reference(s.objects, 0, &firstIndex) || !view.object(firstIndex, &first) ||
        !isString(view, first, NullObject))
        return failed(QStringLiteral("the objects are missing"));
    // uid relies on both count and entryOf, so they are set before the root is followed.
    s.count = s.objects.count;
    s.entryOf.assign(s.count, State::NoEntry);
    View::Object topKeys;
    quint64 rootRef = 0;
    quint64 rootIndex = 0;
    View::Object rootObject;
    quint64 rootUid = 0;
    // The root must be a UID; a value written directly under "root" is refused.
    if (!P::memberOf(u, top, u"$top", &topKeys) || topKeys.type() != 0xD ||
        !P::find(s, topKeys, u"root", 0, &rootRef, &rootIndex) || !view.object(rootIndex, &rootObject) ||
        !view.uid(rootObject, &rootUid))
        return failed(QStringLiteral("there is no root object"));

    P::Decoded root;
    try {
        root = P::uid(u, rootUid);
    } catch (const std::exception& e) {
        // An object's initWithCoder rejected its input by throwing.
        u.failWithError(QString::fromUtf8(e.what()));
    }
    // An object may exist even though something inside it failed, so the error decides and not the
    // pointer.
    if (!s.error.isEmpty())
        return failed(s.error);
    *out = root.object ? QVariant::fromValue(root.object) : root.value;
    return true;
}

ObjectPtr KeyedUnarchiver::unarchiveObject(const QByteArray& data, QString* error)
{
    QVariant root;
    if (!unarchiveRoot(data, &root, error))
        return nullptr;
    // A null root is refused here as well as a plain value, so a null return always means failure.
    if (root.metaType() != QMetaType::fromType<ObjectPtr>()) {
        if (error)
            *error = QStringLiteral("Could not read the archive: the root is not an object");
        return nullptr;
    }
    return root.value<ObjectPtr>();
}

bool KeyedUnarchiver::objectsOfRoot(const QVariant& root, std::vector<ObjectPtr>* objects, QString* error,
                                    bool skipNull)
{
    if (root.metaType() != QMetaType::fromType<QVariantList>()) {
        if (error)
            *error = QStringLiteral("Could not read the archive: the root is not an array");
        return false;
    }
    // Cleared only once the root is known to be an array. If an item is refused later, the items
    // before it stay in the vector, so use it only when the result is true.
    objects->clear();
    for (const QVariant& item : root.toList()) {
        // Drops stored nulls along with the skipped objects, as both arrive as invalid items.
        // Without skipNull a null item fails the type test below.
        if (skipNull && !item.isValid())
            continue;
        if (item.metaType() != QMetaType::fromType<ObjectPtr>()) {
            if (error)
                *error = QStringLiteral(
                    "Could not read the archive: the root array holds a value that is not an object");
            return false;
        }
        objects->push_back(item.value<ObjectPtr>());
    }
    return true;
}

bool KeyedUnarchiver::unarchiveObjects(const QByteArray& data, std::vector<ObjectPtr>* objects,
                                       QString* error)
{
    QVariant root;
    return unarchiveRoot(data, &root, error) && objectsOfRoot(root, objects, error, false);
}

bool KeyedUnarchiver::unarchiveObjectsWithFile(const QString& path, std::vector<ObjectPtr>* objects,
                                               QString* error)
{
    // Without a list for skipped classes, an unknown class makes the whole read fail.
    return unarchiveObjectsWithFile(path, objects, error, nullptr);
}

bool KeyedUnarchiver::unarchiveObjectsWithFile(const QString& path, std::vector<ObjectPtr>* objects,
                                               QString* error, QStringList* skippedClasses)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Could not open '%1': %2").arg(path, file.errorString());
        return false;
    }
    // Tested before readAll, so that a file beyond the limit is never loaded into memory.
    if (file.size() > MaxArchiveBytes) {
        if (error)
            *error = QStringLiteral("Could not read the archive '%1': it is too large").arg(path);
        return false;
    }
    QString message;
    QVariant root;
    const bool ok = unarchiveRoot(file.readAll(), &root, &message, skippedClasses) &&
                    objectsOfRoot(root, objects, &message, skippedClasses != nullptr);
    if (!ok && error)
        *error = QStringLiteral("%1 ('%2')").arg(message, path);
    return ok;
}

ObjectPtr KeyedUnarchiver::unarchiveObjectWithFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Could not open '%1': %2").arg(path, file.errorString());
        return nullptr;
    }
    if (file.size() > MaxArchiveBytes) {
        if (error)
            *error = QStringLiteral("Could not read the archive '%1': it is too large").arg(path);
        return nullptr;
    }
    QString message;
    ObjectPtr object = unarchiveObject(file.readAll(), &message);
    if (!object && error)
        *error = QStringLiteral("%1 ('%2')").arg(message, path);
    return object;
}

bool KeyedUnarchiver::containsValue(const QString& key) const
{
    quint64 item = 0;
    // True for a stored $null too. It moves the cursor past the key, but decoding the same key
    // next stays cheap: found at 3, the cursor is 4 and the search tries 4, then 3.
    return P::lookup(*this, key, &item);
}

ObjectPtr KeyedUnarchiver::decodeObject(const QString& key)
{
    quint64 item = 0;
    // Null can mean a missing key, a stored $null or a failure; hasFailed tells the last one
    // apart. A string, array or other value under the key is an error, and decodeValue is the
    // function for those.
    if (!P::lookup(*this, key, &item) || hasFailed())
        return nullptr;
    const P::Decoded decoded = P::node(*this, item);
    if (!decoded.object && decoded.value.isValid())
        failWithError(QStringLiteral("value for key '%1' is not an object").arg(key));
    return decoded.object;
}

std::vector<ObjectPtr> KeyedUnarchiver::decodeObjects(const QString& key)
{
    const QVariant value = decodeValue(key);
    // A missing key or a value that is not an array gives an empty vector without an error of its
    // own.
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    std::vector<ObjectPtr> objects;
    const QVariantList list = value.toList();
    objects.reserve(size_t(list.size()));
    for (const QVariant& item : list) {
        if (!item.isValid()) {
            // Null entries are kept, unlike in objectsOfRoot, so that positions stay as stored.
            objects.push_back(nullptr);
            continue;
        }
        if (item.metaType() != QMetaType::fromType<ObjectPtr>()) {
            failWithError(QStringLiteral("array for key '%1' holds a value that is not an object").arg(key));
            return {};
        }
        objects.push_back(item.value<ObjectPtr>());
    }
    return objects;
}

QVariant KeyedUnarchiver::decodeValue(const QString& key)
{
    quint64 item = 0;
    if (!P::lookup(*this, key, &item) || hasFailed())
        return {};
    return P::node(*this, item).asVariant();
}

bool KeyedUnarchiver::decodeBool(const QString& key)
{
    const QVariant v = P::number(*this, key);
    // Reals are compared directly, because converting to an integer first would turn 0.4 into
    // false.
    return v.typeId() == QMetaType::Double ? v.toDouble() != 0.0 : v.toLongLong() != 0;
}

qint64 KeyedUnarchiver::decodeInt64(const QString& key)
{
    const QVariant v = P::number(*this, key);
    if (v.typeId() != QMetaType::Double)
        return v.toLongLong();
    const double x = v.toDouble();
    // The bound lies just under 2^63, about 9.22e18, since casting a larger real is undefined.
    // Reals within it lose their fraction: 2.9 gives 2 and -2.9 gives -2.
    if (!std::isfinite(x) || std::abs(x) >= 9.2e18) {
        failWithError(QStringLiteral("value for key '%1' does not fit a 64-bit integer").arg(key));
        return 0;
    }
    return qint64(x);
}

qint32 KeyedUnarchiver::decodeInt32(const QString& key)
{
    const qint64 v = decodeInt64(key);
    // A value out of range is an error and is not wrapped: 3000000000 gives 0 and a failed
    // archive. If decodeInt64 failed it returned 0, which passes, and its message stands.
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max()) {
        failWithError(QStringLiteral("value for key '%1' does not fit a 32-bit integer").arg(key));
        return 0;
    }
    return qint32(v);
}

double KeyedUnarchiver::decodeDouble(const QString& key)
{
    // Integers are converted, so those beyond 2^53 may lose their lowest digits.
    return P::number(*this, key).toDouble();
}

float KeyedUnarchiver::decodeFloat(const QString& key)
{
    return float(decodeDouble(key));
}

QByteArray KeyedUnarchiver::systemTimeZoneId() const
{
    // Asks the system once per unarchiver and then repeats the answer, so all objects of one
    // archive see the same zone.
    if (!d->systemZoneId)
        d->systemZoneId = QTimeZone::systemTimeZoneId();
    return *d->systemZoneId;
}

void KeyedUnarchiver::failWithError(const QString& message)
{
    // Only the first message is kept, as later ones tend to be consequences of it. An empty
    // message is replaced, because an empty error would read as success.
    if (d->error.isEmpty())
        d->error = message.isEmpty() ? QStringLiteral("malformed object") : message;
}

// An initWithCoder can test this to stop early; once it is true, decodeObject and decodeValue
// return nothing.
bool KeyedUnarchiver::hasFailed() const
{
    return !d->error.isEmpty();
}

} // namespace platform

#include "platform/KeyedUnarchiver.h"

#include "platform/BinaryPlistCheck.h"
#include "platform/CalendarDate.h"
#include "platform/Coding.h"
#include "platform/KeyedArchiveFormat.h"
#include "platform/TimeZoneNames.h"

#include <QFile>
#include <QHash>
#include <QTimeZone>

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <exception>
#include <mutex>

namespace platform {

using namespace keyedarchive;

namespace {

struct Registry {
    std::mutex mutex;
    QHash<QString, KeyedUnarchiver::Factory> factories;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

KeyedUnarchiver::Factory factoryFor(const QString& className)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.factories.value(className);
}

bool isString(plist_t node, const char* text)
{
    return node && plist_get_node_type(node) == PLIST_STRING && plist_string_val_compare(node, text) == 0;
}

QString stringOf(plist_t node)
{
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    return text ? QString::fromUtf8(text, qsizetype(length)) : QString();
}

// Arrays read by libplist have no index, so item n costs n steps: walk
// them once instead.
std::vector<plist_t> itemsOf(plist_t array)
{
    std::vector<plist_t> items;
    items.reserve(plist_array_get_size(array));
    plist_array_iter iter = nullptr;
    plist_array_new_iter(array, &iter);
    for (plist_t item = nullptr;;) {
        plist_array_next_item(array, iter, &item);
        if (!item)
            break;
        items.push_back(item);
    }
    free(iter);
    return items;
}

// The scalar types that may stand inline in an object's dictionary or as an
// entry of $objects; an invalid QVariant for anything else.
QVariant scalarOf(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_STRING:
        return stringOf(node);
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return bool(v);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return qint64(v); // 8-byte integers are signed in binary property lists
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return v;
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return QByteArray(bytes, qsizetype(length));
    }
    case PLIST_DATE: {
        int32_t sec = 0;
        int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return QDateTime::fromMSecsSinceEpoch(ReferenceDateMSecs + qint64(sec) * 1000 + usec / 1000, Qt::UTC);
    }
    default:
        return {};
    }
}

// NS.time: seconds since the reference date, as a real or an integer.
bool referenceTime(const QVariant& value, qint64* msecs)
{
    if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::LongLong)
        return false;
    const double seconds = value.toDouble();
    if (!std::isfinite(seconds) || std::abs(seconds) > MaxReferenceSeconds)
        return false;
    *msecs = ReferenceDateMSecs + std::llround(seconds * 1000.0);
    return true;
}

} // namespace

struct KeyedUnarchiver::State {
    plist_t root = nullptr;       // the whole parsed tree, owned
    std::vector<plist_t> objects; // $objects, by UID
    quint64 count = 0;
    struct Entry {
        bool done = false;
        ObjectPtr object;
        QVariant value;
    };
    QHash<quint64, Entry> entries;
    plist_t current = nullptr; // dictionary of the object whose initWithCoder runs
    int depth = 0;
    QString error;

    ~State()
    {
        if (root)
            plist_free(root);
    }
};

KeyedUnarchiver::KeyedUnarchiver() : d(std::make_unique<State>()) {}

KeyedUnarchiver::~KeyedUnarchiver() = default;

struct KeyedUnarchiverPrivate {
    using U = KeyedUnarchiver;
    struct Decoded {
        ObjectPtr object; // set for an archived object
        QVariant value;   // otherwise the value ($null: invalid)
        QVariant asVariant() const { return object ? QVariant::fromValue(object) : value; }
    };

    static Decoded uid(U& u, quint64 uid);
    static Decoded node(U& u, plist_t node);
    static Decoded dictionary(U& u, quint64 uid, plist_t dict);
    static QVariant foundation(U& u, const QString& className, plist_t dict, bool* known);
    static QVariant list(U& u, plist_t dict);
    static QVariant map(U& u, plist_t dict);
    static QVariant calendarDate(U& u, plist_t dict);
    static QVariant member(U& u, plist_t dict, const char* key)
    {
        plist_t item = plist_dict_get_item(dict, key);
        return item ? node(u, item).asVariant() : QVariant();
    }
    static plist_t lookup(const U& u, const QString& key)
    {
        return u.d->current ? plist_dict_get_item(u.d->current, storedKey(key).constData()) : nullptr;
    }
    static QVariant number(U& u, const QString& key);
};

using P = KeyedUnarchiverPrivate;

P::Decoded P::uid(U& u, quint64 uid)
{
    KeyedUnarchiver::State& s = *u.d;
    if (!s.error.isEmpty() || uid == 0)
        return {};
    if (uid >= s.count) {
        u.failWithError(QStringLiteral("bad object reference %1").arg(uid));
        return {};
    }
    auto it = s.entries.constFind(uid);
    if (it != s.entries.constEnd()) {
        // An object still being decoded is handed out as it is: that is how
        // cycles resolve. A value cannot refer to itself.
        if (!it->done && !it->object) {
            u.failWithError(QStringLiteral("values of the archive refer to themselves"));
            return {};
        }
        return {it->object, it->value};
    }
    plist_t item = s.objects[uid];
    if (item && plist_get_node_type(item) == PLIST_DICT)
        return dictionary(u, uid, item);
    QVariant value = item ? scalarOf(item) : QVariant();
    if (!value.isValid()) {
        u.failWithError(QStringLiteral("unexpected entry at object %1").arg(uid));
        return {};
    }
    s.entries.insert(uid, {true, nullptr, value});
    return {nullptr, value};
}

P::Decoded P::node(U& u, plist_t node)
{
    if (plist_get_node_type(node) == PLIST_UID) {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return uid(u, value);
    }
    QVariant value = scalarOf(node);
    if (!value.isValid())
        u.failWithError(QStringLiteral("unexpected value in an object"));
    return {nullptr, value};
}

P::Decoded P::dictionary(U& u, quint64 uid, plist_t dict)
{
    KeyedUnarchiver::State& s = *u.d;
    plist_t classRef = plist_dict_get_item(dict, "$class");
    uint64_t classUid = 0;
    if (!classRef || plist_get_node_type(classRef) != PLIST_UID) {
        u.failWithError(QStringLiteral("object %1 has no class").arg(uid));
        return {};
    }
    plist_get_uid_val(classRef, &classUid);
    plist_t classDict = classUid < s.count ? s.objects[classUid] : nullptr;
    plist_t nameNode = classDict && plist_get_node_type(classDict) == PLIST_DICT
                           ? plist_dict_get_item(classDict, "$classname")
                           : nullptr;
    if (!nameNode || plist_get_node_type(nameNode) != PLIST_STRING) {
        u.failWithError(QStringLiteral("object %1 has a bad class reference").arg(uid));
        return {};
    }
    const QString className = stringOf(nameNode);
    if (s.depth >= MaxObjectDepth) {
        u.failWithError(QStringLiteral("objects nested too deeply"));
        return {};
    }

    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(++d) {}
        ~DepthGuard() { --depth; }
    } guard(s.depth);

    s.entries.insert(uid, {});
    bool known = false;
    QVariant value = foundation(u, className, dict, &known);
    if (known) {
        s.entries.insert(uid, {true, nullptr, value});
        return {nullptr, value};
    }

    const KeyedUnarchiver::Factory factory = factoryFor(className);
    ObjectPtr object = factory ? factory() : nullptr;
    auto* coding = dynamic_cast<Coding*>(object.get());
    if (!coding) {
        u.failWithError(factory ? QStringLiteral("class '%1' could not be made").arg(className)
                                : QStringLiteral("unknown class '%1'").arg(className));
        return {};
    }
    s.entries.insert(uid, {false, object, {}});
    plist_t saved = s.current;
    s.current = dict;
    coding->initWithCoder(u);
    s.current = saved;
    s.entries[uid].done = true;
    return {object, {}};
}

QVariant P::list(U& u, plist_t dict)
{
    plist_t items = plist_dict_get_item(dict, "NS.objects");
    if (!items || plist_get_node_type(items) != PLIST_ARRAY) {
        u.failWithError(QStringLiteral("an array without its objects"));
        return {};
    }
    QVariantList list;
    const std::vector<plist_t> nodes = itemsOf(items);
    list.reserve(qsizetype(nodes.size()));
    for (size_t i = 0; i < nodes.size() && !u.hasFailed(); ++i)
        list.append(node(u, nodes[i]).asVariant());
    return list;
}

QVariant P::map(U& u, plist_t dict)
{
    plist_t keys = plist_dict_get_item(dict, "NS.keys");
    plist_t values = plist_dict_get_item(dict, "NS.objects");
    if (!keys || !values || plist_get_node_type(keys) != PLIST_ARRAY ||
        plist_get_node_type(values) != PLIST_ARRAY ||
        plist_array_get_size(keys) != plist_array_get_size(values)) {
        u.failWithError(QStringLiteral("a dictionary without matching keys and objects"));
        return {};
    }
    QVariantMap map;
    const std::vector<plist_t> keyNodes = itemsOf(keys);
    const std::vector<plist_t> valueNodes = itemsOf(values);
    for (size_t i = 0; i < keyNodes.size() && !u.hasFailed(); ++i) {
        const QVariant key = node(u, keyNodes[i]).asVariant();
        if (key.typeId() != QMetaType::QString) {
            u.failWithError(QStringLiteral("a dictionary key that is not a string"));
            return {};
        }
        map.insert(key.toString(), node(u, valueNodes[i]).asVariant());
    }
    return map;
}

QVariant P::calendarDate(U& u, plist_t dict)
{
    qint64 msecs = 0;
    if (!referenceTime(member(u, dict, "NS.time"), &msecs)) {
        u.failWithError(QStringLiteral("a calendar date without a valid time"));
        return {};
    }
    const QVariant zone = member(u, dict, "NS.timezone");
    const QVariant format = member(u, dict, "NS.format");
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

QVariant P::foundation(U& u, const QString& className, plist_t dict, bool* known)
{
    *known = true;
    const auto typed = [&](const char* key, int typeId, const char* what) {
        QVariant value = member(u, dict, key);
        if (value.typeId() != typeId) {
            u.failWithError(QStringLiteral("%1 of the wrong type").arg(QLatin1String(what)));
            return QVariant();
        }
        return value;
    };
    if (className == QLatin1String("NSArray") || className == QLatin1String("NSMutableArray"))
        return list(u, dict);
    if (className == QLatin1String("NSDictionary") || className == QLatin1String("NSMutableDictionary"))
        return map(u, dict);
    if (className == QLatin1String("NSString") || className == QLatin1String("NSMutableString"))
        return typed("NS.string", QMetaType::QString, "a string");
    if (className == QLatin1String("NSData") || className == QLatin1String("NSMutableData"))
        return typed("NS.bytes", QMetaType::QByteArray, "data");
    if (className == QLatin1String("NSDate")) {
        qint64 msecs = 0;
        if (!referenceTime(member(u, dict, "NS.time"), &msecs)) {
            u.failWithError(QStringLiteral("a date without a valid time"));
            return {};
        }
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    }
    if (className == QLatin1String("NSCalendarDate"))
        return calendarDate(u, dict);
    if (className == QLatin1String("NSTimeZone")) {
        const QVariant name = typed("NS.name", QMetaType::QString, "a time zone name");
        return name.isValid() ? QVariant::fromValue(TimeZoneNames::zone(name.toString())) : QVariant();
    }
    *known = false;
    return {};
}

QVariant P::number(U& u, const QString& key)
{
    plist_t item = lookup(u, key);
    if (!item)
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
    r.factories.insert(className, std::move(factory));
}

bool KeyedUnarchiver::unarchiveRoot(const QByteArray& data, QVariant* out, QString* error)
{
    const auto failed = [&](const QString& message) {
        if (error)
            *error = QStringLiteral("Could not read the archive: %1").arg(message);
        return false;
    };
    if (data.size() > MaxArchiveBytes)
        return failed(QStringLiteral("it is too large"));
    QString message;
    if (!BinaryPlistCheck::check(data, &message))
        return failed(message);

    KeyedUnarchiver u;
    KeyedUnarchiver::State& s = *u.d;
    plist_from_bin(data.constData(), uint32_t(data.size()), &s.root);
    if (!s.root || plist_get_node_type(s.root) != PLIST_DICT)
        return failed(QStringLiteral("not a keyed archive"));
    if (!isString(plist_dict_get_item(s.root, "$archiver"), Archiver))
        return failed(QStringLiteral("not a keyed archive"));
    plist_t objects = plist_dict_get_item(s.root, "$objects");
    plist_t top = plist_dict_get_item(s.root, "$top");
    if (objects && plist_get_node_type(objects) == PLIST_ARRAY)
        s.objects = itemsOf(objects);
    if (s.objects.empty() || !isString(s.objects.front(), NullObject))
        return failed(QStringLiteral("the objects are missing"));
    s.count = s.objects.size();
    plist_t rootRef =
        top && plist_get_node_type(top) == PLIST_DICT ? plist_dict_get_item(top, "root") : nullptr;
    if (!rootRef || plist_get_node_type(rootRef) != PLIST_UID)
        return failed(QStringLiteral("there is no root object"));

    P::Decoded root;
    try {
        root = P::node(u, rootRef);
    } catch (const std::exception& e) {
        // An object's initWithCoder rejected its input by throwing.
        u.failWithError(QString::fromUtf8(e.what()));
    }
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
    if (root.metaType() != QMetaType::fromType<ObjectPtr>()) {
        if (error)
            *error = QStringLiteral("Could not read the archive: the root is not an object");
        return nullptr;
    }
    return root.value<ObjectPtr>();
}

bool KeyedUnarchiver::unarchiveObjects(const QByteArray& data, std::vector<ObjectPtr>* objects, QString* error)
{
    QVariant root;
    if (!unarchiveRoot(data, &root, error))
        return false;
    if (root.metaType() != QMetaType::fromType<QVariantList>()) {
        if (error)
            *error = QStringLiteral("Could not read the archive: the root is not an array");
        return false;
    }
    objects->clear();
    for (const QVariant& item : root.toList()) {
        if (item.metaType() != QMetaType::fromType<ObjectPtr>()) {
            if (error)
                *error = QStringLiteral("Could not read the archive: the root array holds a value that is not an object");
            return false;
        }
        objects->push_back(item.value<ObjectPtr>());
    }
    return true;
}

bool KeyedUnarchiver::unarchiveObjectsWithFile(const QString& path, std::vector<ObjectPtr>* objects, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Could not open '%1': %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > MaxArchiveBytes) {
        if (error)
            *error = QStringLiteral("Could not read the archive '%1': it is too large").arg(path);
        return false;
    }
    QString message;
    const bool ok = unarchiveObjects(file.readAll(), objects, &message);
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
    return P::lookup(*this, key) != nullptr;
}

ObjectPtr KeyedUnarchiver::decodeObject(const QString& key)
{
    plist_t item = P::lookup(*this, key);
    if (!item || hasFailed())
        return nullptr;
    const P::Decoded decoded = P::node(*this, item);
    if (!decoded.object && decoded.value.isValid())
        failWithError(QStringLiteral("value for key '%1' is not an object").arg(key));
    return decoded.object;
}

std::vector<ObjectPtr> KeyedUnarchiver::decodeObjects(const QString& key)
{
    const QVariant value = decodeValue(key);
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    std::vector<ObjectPtr> objects;
    const QVariantList list = value.toList();
    objects.reserve(size_t(list.size()));
    for (const QVariant& item : list) {
        if (!item.isValid()) {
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
    plist_t item = P::lookup(*this, key);
    if (!item || hasFailed())
        return {};
    return P::node(*this, item).asVariant();
}

bool KeyedUnarchiver::decodeBool(const QString& key)
{
    const QVariant v = P::number(*this, key);
    return v.typeId() == QMetaType::Double ? v.toDouble() != 0.0 : v.toLongLong() != 0;
}

qint64 KeyedUnarchiver::decodeInt64(const QString& key)
{
    const QVariant v = P::number(*this, key);
    if (v.typeId() != QMetaType::Double)
        return v.toLongLong();
    const double x = v.toDouble();
    if (!std::isfinite(x) || std::abs(x) >= 9.2e18) {
        failWithError(QStringLiteral("value for key '%1' does not fit a 64-bit integer").arg(key));
        return 0;
    }
    return qint64(x);
}

qint32 KeyedUnarchiver::decodeInt32(const QString& key)
{
    const qint64 v = decodeInt64(key);
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max()) {
        failWithError(QStringLiteral("value for key '%1' does not fit a 32-bit integer").arg(key));
        return 0;
    }
    return qint32(v);
}

double KeyedUnarchiver::decodeDouble(const QString& key)
{
    return P::number(*this, key).toDouble();
}

float KeyedUnarchiver::decodeFloat(const QString& key)
{
    return float(decodeDouble(key));
}

void KeyedUnarchiver::failWithError(const QString& message)
{
    if (d->error.isEmpty())
        d->error = message.isEmpty() ? QStringLiteral("malformed object") : message;
}

bool KeyedUnarchiver::hasFailed() const
{
    return !d->error.isEmpty();
}

} // namespace platform

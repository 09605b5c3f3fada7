#include "platform/KeyedArchiver.h"

#include "platform/BinaryPlistTreeWriter.h"
#include "platform/CalendarDate.h"
#include "platform/Coding.h"
#include "platform/KeyedArchiveFormat.h"
#include "platform/TimeZoneNames.h"

#include <QHash>
#include <QSaveFile>

#include <plist/plist.h>

#include <exception>
#include <limits>
#include <unordered_map>

namespace platform {

using namespace keyedarchive;

struct KeyedArchiver::State {
    // $objects under construction; UID n is objects[n]. Nodes here are owned
    // by the state until they are moved into the final array.
    std::vector<plist_t> objects;
    std::unordered_map<const Object*, quint64> uids;
    std::vector<ObjectPtr> retained; // keeps identities unique while archiving
    QHash<QString, quint64> stringUids;
    QHash<QString, quint64> classUids;
    QHash<QString, quint64> timeZoneUids;
    // Conditional references: the UID node to patch once it is known whether
    // the object was stored.
    std::vector<std::pair<plist_t, ObjectPtr>> conditionals;
    plist_t current = nullptr; // dictionary of the object being encoded
    int depth = 0;
    QString error;

    ~State()
    {
        for (plist_t node : objects)
            if (node)
                plist_free(node);
    }
};

KeyedArchiver::KeyedArchiver() : d(std::make_unique<State>())
{
    d->objects.push_back(plist_new_string(NullObject));
}

KeyedArchiver::~KeyedArchiver() = default;

namespace {

quint64 appendObject(std::vector<plist_t>& objects, plist_t node)
{
    objects.push_back(node);
    return objects.size() - 1;
}

void setItem(plist_t dict, const char* key, plist_t node)
{
    plist_dict_set_item(dict, key, node);
}

double referenceSeconds(const QDateTime& dateTime)
{
    return (dateTime.toMSecsSinceEpoch() - ReferenceDateMSecs) / 1000.0;
}

} // namespace

// Internal helpers, kept out of the header so that it stays free of plist_t.
struct KeyedArchiverPrivate {
    static quint64 objectRef(KeyedArchiver& a, const ObjectPtr& object);
    static quint64 valueRef(KeyedArchiver& a, const QVariant& value);
    static quint64 stringRef(KeyedArchiver& a, const QString& text);
    static quint64 classRef(KeyedArchiver& a, const QStringList& chain);
    static plist_t foundationObject(KeyedArchiver& a, const QStringList& chain);
    static quint64 listRef(KeyedArchiver& a, const QVariantList& list, const QStringList& chain);
    static quint64 mapRef(KeyedArchiver& a, const QVariantMap& map);
    static quint64 dateRef(KeyedArchiver& a, const QDateTime& dateTime);
    static quint64 calendarDateRef(KeyedArchiver& a, const CalendarDate& date);
    static quint64 timeZoneRef(KeyedArchiver& a, const QString& name);
    static void fail(KeyedArchiver& a, const QString& message)
    {
        if (a.d->error.isEmpty())
            a.d->error = message;
    }
    static void set(KeyedArchiver& a, const QString& key, plist_t node)
    {
        if (!a.d->current) {
            plist_free(node);
            fail(a, QStringLiteral("value for key '%1' encoded outside an object").arg(key));
            return;
        }
        plist_dict_set_item(a.d->current, storedKey(key).constData(), node);
    }
};

using P = KeyedArchiverPrivate;

quint64 P::stringRef(KeyedArchiver& a, const QString& text)
{
    auto it = a.d->stringUids.constFind(text);
    if (it != a.d->stringUids.constEnd())
        return *it;
    const quint64 uid = appendObject(a.d->objects, plist_new_string(text.toUtf8().constData()));
    a.d->stringUids.insert(text, uid);
    return uid;
}

quint64 P::classRef(KeyedArchiver& a, const QStringList& chain)
{
    const QString joined = chain.join(QLatin1Char('\n'));
    auto it = a.d->classUids.constFind(joined);
    if (it != a.d->classUids.constEnd())
        return *it;
    plist_t dict = plist_new_dict();
    plist_t classes = plist_new_array();
    for (const QString& name : chain)
        plist_array_append_item(classes, plist_new_string(name.toUtf8().constData()));
    setItem(dict, "$classname", plist_new_string(chain.first().toUtf8().constData()));
    setItem(dict, "$classes", classes);
    const quint64 uid = appendObject(a.d->objects, dict);
    a.d->classUids.insert(joined, uid);
    return uid;
}

plist_t P::foundationObject(KeyedArchiver& a, const QStringList& chain)
{
    plist_t dict = plist_new_dict();
    setItem(dict, "$class", plist_new_uid(classRef(a, chain)));
    return dict;
}

quint64 P::objectRef(KeyedArchiver& a, const ObjectPtr& object)
{
    if (!object || !a.d->error.isEmpty())
        return 0;
    auto it = a.d->uids.find(object.get());
    if (it != a.d->uids.end())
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
    if (a.d->depth >= MaxObjectDepth) {
        fail(a, QStringLiteral("objects nested too deeply to archive"));
        return 0;
    }
    // The UID is taken before the contents are encoded, so references back
    // to this object from inside it resolve to it.
    plist_t dict = plist_new_dict();
    const quint64 uid = appendObject(a.d->objects, dict);
    a.d->uids.emplace(object.get(), uid);
    a.d->retained.push_back(object);
    setItem(dict, "$class", plist_new_uid(classRef(a, chain)));

    plist_t saved = a.d->current;
    a.d->current = dict;
    ++a.d->depth;
    coding->encodeWithCoder(a);
    --a.d->depth;
    a.d->current = saved;
    return uid;
}

quint64 P::listRef(KeyedArchiver& a, const QVariantList& list, const QStringList& chain)
{
    if (a.d->depth >= MaxObjectDepth) {
        fail(a, QStringLiteral("values nested too deeply to archive"));
        return 0;
    }
    ++a.d->depth;
    plist_t items = plist_new_array();
    for (const QVariant& item : list)
        plist_array_append_item(items, plist_new_uid(valueRef(a, item)));
    --a.d->depth;
    plist_t dict = foundationObject(a, chain);
    setItem(dict, "NS.objects", items);
    return appendObject(a.d->objects, dict);
}

quint64 P::mapRef(KeyedArchiver& a, const QVariantMap& map)
{
    if (a.d->depth >= MaxObjectDepth) {
        fail(a, QStringLiteral("values nested too deeply to archive"));
        return 0;
    }
    ++a.d->depth;
    plist_t keys = plist_new_array();
    plist_t values = plist_new_array();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        plist_array_append_item(keys, plist_new_uid(stringRef(a, it.key())));
        plist_array_append_item(values, plist_new_uid(valueRef(a, it.value())));
    }
    --a.d->depth;
    plist_t dict = foundationObject(a, {QStringLiteral("NSDictionary"), QStringLiteral("NSObject")});
    setItem(dict, "NS.keys", keys);
    setItem(dict, "NS.objects", values);
    return appendObject(a.d->objects, dict);
}

quint64 P::dateRef(KeyedArchiver& a, const QDateTime& dateTime)
{
    plist_t dict = foundationObject(a, {QStringLiteral("NSDate"), QStringLiteral("NSObject")});
    setItem(dict, "NS.time", plist_new_real(referenceSeconds(dateTime)));
    return appendObject(a.d->objects, dict);
}

quint64 P::timeZoneRef(KeyedArchiver& a, const QString& name)
{
    auto it = a.d->timeZoneUids.constFind(name);
    if (it != a.d->timeZoneUids.constEnd())
        return *it;
    plist_t dict = foundationObject(a, {QStringLiteral("NSTimeZone"), QStringLiteral("NSObject")});
    setItem(dict, "NS.name", plist_new_uid(stringRef(a, name)));
    const QByteArray data = TimeZoneNames::zoneData(name);
    if (!data.isEmpty())
        setItem(dict, "NS.data", plist_new_data(data.constData(), data.size()));
    const quint64 uid = appendObject(a.d->objects, dict);
    a.d->timeZoneUids.insert(name, uid);
    return uid;
}

quint64 P::calendarDateRef(KeyedArchiver& a, const CalendarDate& date)
{
    if (!date.dateTime.isValid())
        return 0;
    const quint64 zone = timeZoneRef(a, TimeZoneNames::name(date.dateTime));
    const quint64 format = date.format.isEmpty() ? 0 : stringRef(a, date.format);
    plist_t dict = foundationObject(
        a, {QStringLiteral("NSCalendarDate"), QStringLiteral("NSDate"), QStringLiteral("NSObject")});
    setItem(dict, "NS.time", plist_new_real(referenceSeconds(date.dateTime)));
    setItem(dict, "NS.timezone", plist_new_uid(zone));
    if (format)
        setItem(dict, "NS.format", plist_new_uid(format));
    return appendObject(a.d->objects, dict);
}

quint64 P::valueRef(KeyedArchiver& a, const QVariant& value)
{
    if (!value.isValid() || !a.d->error.isEmpty())
        return 0;
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<ObjectPtr>())
        return objectRef(a, value.value<ObjectPtr>());
    if (type == QMetaType::fromType<CalendarDate>())
        return calendarDateRef(a, value.value<CalendarDate>());
    switch (type.id()) {
    case QMetaType::QString:
        return stringRef(a, value.toString());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return appendObject(a.d->objects, plist_new_data(bytes.constData(), bytes.size()));
    }
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        return dateTime.isValid() ? dateRef(a, dateTime) : 0;
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return listRef(a, value.toList(), {QStringLiteral("NSArray"), QStringLiteral("NSObject")});
    case QMetaType::QVariantMap:
        return mapRef(a, value.toMap());
    case QMetaType::Bool:
        return appendObject(a.d->objects, plist_new_bool(value.toBool()));
    case QMetaType::Float:
    case QMetaType::Double:
        return appendObject(a.d->objects, plist_new_real(value.toDouble()));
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
        // Binary property lists store 8-byte integers as signed.
        return appendObject(a.d->objects, plist_new_uint(quint64(value.toLongLong())));
    default:
        fail(a,
             QStringLiteral("a value of type '%1' cannot be archived").arg(QString::fromLatin1(type.name())));
        return 0;
    }
}

void KeyedArchiver::encodeObject(const ObjectPtr& object, const QString& key)
{
    P::set(*this, key, plist_new_uid(P::objectRef(*this, object)));
}

void KeyedArchiver::encodeConditionalObject(const ObjectPtr& object, const QString& key)
{
    plist_t node = plist_new_uid(0);
    if (object)
        d->conditionals.emplace_back(node, object);
    P::set(*this, key, node);
}

void KeyedArchiver::encodeObjects(const std::vector<ObjectPtr>& objects, const QString& key)
{
    QVariantList list;
    list.reserve(qsizetype(objects.size()));
    for (const ObjectPtr& object : objects)
        list.append(object ? QVariant::fromValue(object) : QVariant());
    const QStringList chain{QStringLiteral("NSMutableArray"), QStringLiteral("NSArray"),
                            QStringLiteral("NSObject")};
    P::set(*this, key, plist_new_uid(P::listRef(*this, list, chain)));
}

void KeyedArchiver::encodeValue(const QVariant& value, const QString& key)
{
    P::set(*this, key, plist_new_uid(P::valueRef(*this, value)));
}

void KeyedArchiver::encodeBool(bool v, const QString& key)
{
    P::set(*this, key, plist_new_bool(v));
}

void KeyedArchiver::encodeInt32(qint32 v, const QString& key)
{
    P::set(*this, key, plist_new_uint(quint64(qint64(v))));
}

void KeyedArchiver::encodeInt64(qint64 v, const QString& key)
{
    P::set(*this, key, plist_new_uint(quint64(v)));
}

void KeyedArchiver::encodeFloat(float v, const QString& key)
{
    P::set(*this, key, plist_new_real(double(v)));
}

void KeyedArchiver::encodeDouble(double v, const QString& key)
{
    P::set(*this, key, plist_new_real(v));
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
    QVariantList list;
    list.reserve(qsizetype(roots.size()));
    for (const ObjectPtr& object : roots)
        list.append(object ? QVariant::fromValue(object) : QVariant());
    const QStringList chain{QStringLiteral("NSMutableArray"), QStringLiteral("NSArray"),
                           QStringLiteral("NSObject")};
    return archive([&](KeyedArchiver& a) { return P::listRef(a, list, chain); }, error);
}

QByteArray KeyedArchiver::archive(const std::function<quint64(KeyedArchiver&)>& rootRef, QString* error)
{
    const auto failed = [&](const QString& message) {
        if (error)
            *error = QStringLiteral("Could not archive: %1").arg(message);
        return QByteArray();
    };
    KeyedArchiver archiver;
    State& s = *archiver.d;
    quint64 rootUid = 0;
    try {
        rootUid = rootRef(archiver);
    } catch (const std::exception& e) {
        // An object's encodeWithCoder refused its own state by throwing.
        P::fail(archiver, QString::fromUtf8(e.what()));
    }
    if (!s.error.isEmpty())
        return failed(s.error);

    // An object referred to only conditionally is not stored: its reference
    // becomes $null.
    for (auto& [node, object] : s.conditionals) {
        auto it = s.uids.find(object.get());
        plist_set_uid_val(node, it == s.uids.end() ? 0 : it->second);
    }

    plist_t top = plist_new_dict();
    setItem(top, "$archiver", plist_new_string(Archiver));
    setItem(top, "$version", plist_new_uint(Version));
    plist_t topKeys = plist_new_dict();
    setItem(topKeys, "root", plist_new_uid(rootUid));
    setItem(top, "$top", topKeys);
    plist_t objects = plist_new_array();
    for (plist_t& node : s.objects) {
        plist_array_append_item(objects, node);
        node = nullptr;
    }
    setItem(top, "$objects", objects);

    const QByteArray data = BinaryPlistTreeWriter::write(top);
    plist_free(top);
    return data;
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Could not write '%1': %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace platform

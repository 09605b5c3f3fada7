#pragma once

#include "platform/Object.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Writes an object graph as a binary property list in the keyed-archive
// layout: "$archiver" "NSKeyedArchiver", "$version" 100000, "$top"
// {"root": UID}, "$objects" with "$null" at UID 0. Every object is stored
// once however often it is referenced; each object dictionary names its class
// through "$class" (a UID of {"$classname", "$classes"}). Keys are written in
// the order the object encodes them.
//
// Archived objects must derive from Coding; anything else makes the archive
// fail with an error. The encode functions are called from
// Coding::encodeWithCoder on the archiver passed in.
class KeyedArchiver {
public:
    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    // A null object is stored as $null.
    void encodeObject(const ObjectPtr& object, const QString& key);
    // Refers to the object only if it is stored unconditionally somewhere in
    // the same archive (before or after this call); otherwise stores $null.
    void encodeConditionalObject(const ObjectPtr& object, const QString& key);
    // An NSMutableArray of the objects (null entries become $null).
    void encodeObjects(const std::vector<ObjectPtr>& objects, const QString& key);
    // QString (NSString), QByteArray (NSData), QDateTime (NSDate), CalendarDate
    // (NSCalendarDate), QVariantList (NSArray), QVariantMap (NSDictionary),
    // integers and reals (NSNumber), bool; an invalid QVariant is $null.
    // Lists and maps may hold QVariant::fromValue(ObjectPtr). Other types
    // make the archive fail.
    void encodeValue(const QVariant& value, const QString& key);
    void encodeBool(bool v, const QString& key);
    void encodeInt32(qint32 v, const QString& key);
    void encodeInt64(qint64 v, const QString& key);
    void encodeFloat(float v, const QString& key);
    void encodeDouble(double v, const QString& key);

    // Empty QByteArray and *error set when the graph cannot be archived.
    static QByteArray archivedData(const ObjectPtr& root, QString* error = nullptr);
    // Atomic: a failed write leaves any previous file untouched.
    static bool archiveRootObjectToFile(const ObjectPtr& root, const QString& path, QString* error = nullptr);

    // The same with an array of objects as the root (an NSMutableArray), as
    // files that store a list of objects have it.
    static QByteArray archivedDataWithRootObjects(const std::vector<ObjectPtr>& roots,
                                                  QString* error = nullptr);
    static bool archiveRootObjectsToFile(const std::vector<ObjectPtr>& roots, const QString& path,
                                         QString* error = nullptr);

private:
    friend struct KeyedArchiverPrivate;
    static QByteArray archive(const std::function<quint64(KeyedArchiver&)>& rootRef, QString* error);
    static bool writeArchive(const QByteArray& data, const QString& path, QString* error);
    struct State;
    KeyedArchiver();
    std::unique_ptr<State> d;
};

} // namespace platform

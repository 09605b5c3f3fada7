#pragma once

#include "platform/Object.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Reads archives written by KeyedArchiver (or any binary keyed archive of the
// same layout). The input is untrusted: any fault (not a binary property list,
// a missing "$top", a bad UID, an unknown class, a wrong type, nesting deeper
// than a fixed limit, a loop of values) makes unarchiveObject answer null with
// a message in *error; it never crashes or allocates without bound.
//
// Objects are made by the factory registered for their "$classname" (the
// allow-list; a class without one is made as the first class of its
// "$classes" chain that has one, as keyed unarchivers do), remembered, and then given initWithCoder, so every
// UID yields one shared object and cycles between objects resolve. Foundation values come back as QVariant:
// QString, QByteArray, qint64, double, bool, QDateTime (NSDate, UTC), CalendarDate (NSCalendarDate),
// QVariantList, QVariantMap, with objects inside them as QVariant::fromValue(ObjectPtr); $null is an invalid
// QVariant.
//
// Missing keys decode as null, 0 or false. A present value of the wrong type
// is an error, except that decodeObjects answers an empty list for a value
// that is not an array.
class KeyedUnarchiver {
public:
    using Factory = std::function<ObjectPtr()>;

    ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

    // Registering a name again replaces its factory. Thread-safe.
    static void registerClass(const QString& className, Factory factory);
    static ObjectPtr unarchiveObject(const QByteArray& data, QString* error = nullptr);
    static ObjectPtr unarchiveObjectWithFile(const QString& path, QString* error = nullptr);
    // An archive whose root is an array of objects (files that store a list).
    static bool unarchiveObjects(const QByteArray& data, std::vector<ObjectPtr>* objects,
                                 QString* error = nullptr);
    static bool unarchiveObjectsWithFile(const QString& path, std::vector<ObjectPtr>* objects,
                                         QString* error = nullptr);
    // As above, but an object of a class with no factory (and none for any
    // class of its "$classes" chain) reads as null instead of failing the
    // whole archive: its class name is added to *skippedClasses, and null
    // members of the root array are left out.
    static bool unarchiveObjectsWithFile(const QString& path, std::vector<ObjectPtr>* objects, QString* error,
                                         QStringList* skippedClasses);

    // These read keys of the object whose initWithCoder is running.
    bool containsValue(const QString& key) const;
    ObjectPtr decodeObject(const QString& key);
    std::vector<ObjectPtr> decodeObjects(const QString& key);
    QVariant decodeValue(const QString& key);
    bool decodeBool(const QString& key);
    qint32 decodeInt32(const QString& key);
    qint64 decodeInt64(const QString& key);
    float decodeFloat(const QString& key);
    double decodeDouble(const QString& key);

    // The system time zone's id, looked up once for the whole archive:
    // asking for it costs system calls, and an archive holds many dates.
    QByteArray systemTimeZoneId() const;

    // For initWithCoder to report malformed input: unarchiving then fails with
    // this message (the first failure wins; later decodes answer defaults).
    void failWithError(const QString& message);
    bool hasFailed() const;

private:
    friend struct KeyedUnarchiverPrivate;
    static bool unarchiveRoot(const QByteArray& data, QVariant* root, QString* error,
                              QStringList* skippedClasses = nullptr);
    static bool objectsOfRoot(const QVariant& root, std::vector<ObjectPtr>* objects, QString* error,
                              bool skipNull);
    struct State;
    KeyedUnarchiver();
    std::unique_ptr<State> d;
};

} // namespace platform

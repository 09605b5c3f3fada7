#pragma once

#include <QString>
#include <QStringList>

namespace platform {

class KeyedArchiver;
class KeyedUnarchiver;

// Archivable objects are platform::Object subclasses that also derive from
// Coding. Unarchiving makes the object with the factory registered for its
// class name (KeyedUnarchiver::registerClass) and only then calls
// initWithCoder, so a reference back to an object still being decoded
// resolves to that same object.
class Coding {
public:
    virtual ~Coding() = default;

    // Stored as "$classname"; the registered factory is found by it.
    virtual QString archiveClassName() const = 0;
    // Stored as "$classes", most derived first; default { archiveClassName(), "NSObject" }.
    virtual QStringList archiveClassChain() const;

    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
    virtual void initWithCoder(KeyedUnarchiver& coder) = 0;
};

} // namespace platform

#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace platform {
class TypedStreamReader;
}
class RQBaseCondition;

// The allow-list of condition classes: the only classes a class name from the
// condition key table or from a file can make. Unknown names make nothing
// (and are logged), never a crash.
class RQConditionClasses {
public:
    RQConditionClasses() = delete;

    static QStringList typedConditionClassNames();
    static bool isConditionClass(const QString& className);
    // A new condition of the named typed class; null (logged) for any other name.
    static std::shared_ptr<RQBaseCondition> conditionForClassName(const QString& className);
    // The typed, base and compound condition classes, for both archive forms.
    static void registerArchiveClasses();
    static void registerLegacyDecoders(platform::TypedStreamReader& reader);
};

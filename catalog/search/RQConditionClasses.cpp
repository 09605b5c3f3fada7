/*
 * Turns class names into new condition objects through two fixed tables, one for typed conditions
 * and one for compounds. Creation by name uses the typed table, and both archive registrations
 * walk the two tables, so a class added there becomes readable in either form. RQBaseCondition is
 * registered separately: archives can restore it, but conditionForClassName does not make it.
 * Registration has to run before conditions are decoded.
 */
#include "catalog/search/RQConditionClasses.h"

#include "catalog/search/RQAndCondition.h"
#include "catalog/search/RQBooleanCondition.h"
#include "catalog/search/RQCategorizationCondition.h"
#include "catalog/search/RQDateCondition.h"
#include "catalog/search/RQIntegerCondition.h"
#include "catalog/search/RQKeywordCondition.h"
#include "catalog/search/RQMonthCondition.h"
#include "catalog/search/RQOrCondition.h"
#include "catalog/search/RQStringCondition.h"
#include "catalog/support/RQLogger.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/TypedStreamReader.h"

#include <functional>
#include <map>

namespace {

using Factory = std::function<std::shared_ptr<RQBaseCondition>()>;

template <class T> Factory factory()
{
    return [] { return std::make_shared<T>(); };
}

const std::map<QString, Factory>& typedClasses()
{
    // The map orders its keys, so typedConditionClassNames returns the names sorted, whatever the
    // order of this list.
    static const std::map<QString, Factory> classes = {
        {QStringLiteral("RQStringCondition"), factory<RQStringCondition>()},
        {QStringLiteral("RQCategorizationCondition"), factory<RQCategorizationCondition>()},
        {QStringLiteral("RQBooleanCondition"), factory<RQBooleanCondition>()},
        {QStringLiteral("RQIntegerCondition"), factory<RQIntegerCondition>()},
        {QStringLiteral("RQMonthCondition"), factory<RQMonthCondition>()},
        {QStringLiteral("RQDateCondition"), factory<RQDateCondition>()},
        {QStringLiteral("RQKeywordCondition"), factory<RQKeywordCondition>()},
    };
    return classes;
}

template <class T> std::shared_ptr<RQCompoundCondition> compound()
{
    return std::make_shared<T>();
}

const std::map<QString, std::function<std::shared_ptr<RQCompoundCondition>()>>& compoundClasses()
{
    // Used for the archives alone: isConditionClass answers false for these names and
    // conditionForClassName returns null.
    static const std::map<QString, std::function<std::shared_ptr<RQCompoundCondition>()>> classes = {
        {QStringLiteral("RQAndCondition"), compound<RQAndCondition>},
        {QStringLiteral("RQOrCondition"), compound<RQOrCondition>},
        {QStringLiteral("RQCompoundCondition"), compound<RQCompoundCondition>},
    };
    return classes;
}

} // namespace

QStringList RQConditionClasses::typedConditionClassNames()
{
    QStringList names;
    for (const auto& [name, make] : typedClasses())
        names.append(name);
    return names;
}

bool RQConditionClasses::isConditionClass(const QString& className)
{
    return typedClasses().count(className) > 0;
}

std::shared_ptr<RQBaseCondition> RQConditionClasses::conditionForClassName(const QString& className)
{
    const auto it = typedClasses().find(className);
    if (it == typedClasses().end()) {
        RQLogger::appendln(QStringLiteral("No condition class is named \"%1\".").arg(className));
        return nullptr;
    }
    return it->second();
}

void RQConditionClasses::registerArchiveClasses()
{
    for (const auto& [name, make] : typedClasses())
        platform::KeyedUnarchiver::registerClass(name, make);
    platform::KeyedUnarchiver::registerClass(QStringLiteral("RQBaseCondition"),
                                             [] { return std::make_shared<RQBaseCondition>(); });
    for (const auto& [name, make] : compoundClasses())
        platform::KeyedUnarchiver::registerClass(name, make);
}

void RQConditionClasses::registerLegacyDecoders(platform::TypedStreamReader& reader)
{
    using platform::TypedStreamObject;
    // Wraps a factory as a stream decoder. The factory is captured by value because the decoder
    // runs after this function has returned.
    auto typed = [](Factory make) {
        return [make](platform::TypedStreamReader& r, TypedStreamObject& object) {
            auto condition = make();
            // Set before the values are read, so the stream object already carries its condition
            // while anything nested is decoded.
            object.setPayload(platform::ObjectPtr(condition));
            // This method is not virtual; a subclass reads its own value through the
            // initValueWithLegacyReader hook after the two base values.
            condition->initWithLegacyValues(r);
        };
    };
    for (const auto& [name, make] : typedClasses())
        reader.registerClass(name, typed(make));
    reader.registerClass(QStringLiteral("RQBaseCondition"),
                         typed([] { return std::make_shared<RQBaseCondition>(); }));
    for (const auto& [name, make] : compoundClasses()) {
        // Compounds do not derive from RQBaseCondition, so typed() cannot wrap them and the same
        // steps are repeated. The "make = make" capture copies the factory, as a structured
        // binding cannot be captured by plain name before C++20.
        reader.registerClass(name, [make = make](platform::TypedStreamReader& r, TypedStreamObject& object) {
            auto condition = make();
            object.setPayload(platform::ObjectPtr(condition));
            condition->initWithLegacyValues(r);
        });
    }
}

#pragma once

#include "catalog/search/RQSmartCondition.h"
#include "platform/Coding.h"
#include "platform/Object.h"

#include <memory>
#include <vector>

namespace platform {
class TypedStreamReader;
}
class RQVideoClip;

// A list of typed conditions gathered under all-of (RQAndCondition) or any-of
// (RQOrCondition); a smart group's top-level condition. Either kind matches no
// clip while its list is empty. copy() is deep: editing the copy's list or its
// conditions leaves this one untouched.
//
// Keyed archive: "compound-condition-conditions" (the list); the older
// sequential form holds the list alone. Entries that are not typed
// conditions are left out when reading.
class RQCompoundCondition : public platform::Object, public platform::Coding {
public:
    using ConditionList = std::vector<RQSmartConditionPtr>;

    virtual bool isAndCondition() const { return false; }
    virtual bool clipMatches(const RQVideoClip& clip);

    const ConditionList& conditions() const { return m_conditions; }
    void setConditions(const ConditionList& conditions) { m_conditions = conditions; }
    void addToConditions(const RQSmartConditionPtr& condition);
    void insertCondition(const RQSmartConditionPtr& condition, int index); // index clamped
    void removeFromConditions(const RQSmartConditionPtr& condition);
    // The new condition takes the old one's place; nothing when `old` is not held.
    void replaceCondition(const RQSmartConditionPtr& old, const RQSmartConditionPtr& replacement);

    std::shared_ptr<RQCompoundCondition> copy() const;

    QString archiveClassName() const override { return QStringLiteral("RQCompoundCondition"); }
    QStringList archiveClassChain() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    void initWithLegacyValues(platform::TypedStreamReader& reader);

protected:
    virtual std::shared_ptr<RQCompoundCondition> newCompound() const;

private:
    ConditionList m_conditions;
};

using RQCompoundConditionPtr = std::shared_ptr<RQCompoundCondition>;

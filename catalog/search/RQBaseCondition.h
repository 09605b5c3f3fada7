#pragma once

#include "catalog/search/RQSmartCondition.h"

namespace platform {
class TypedStreamReader;
}
class RQClipProperty;

// The common base of the typed conditions: the condition key table entry and
// the operator. Keyed archive: "base-condition-info" (the whole entry, so a
// saved condition keeps its key, display name and class name whatever the
// table later says) and "base-condition-operator"; the older sequential form
// holds the same two values without keys. Typed conditions add their own value
// after these.
//
// A condition read from a file is outside input: a missing operator or key,
// or a key path that names no clip property, makes clipMatches answer false
// and is logged once per condition; it never stops the caller.
class RQBaseCondition : public RQSmartCondition {
public:
    RQBaseCondition() = default;

    // The entry; when none is set yet, the table's first (none for an empty table).
    QVariantMap conditionInfo() override;
    void setConditionInfo(const QVariantMap& info) override;
    QString conditionKey() override;
    QString conditionOperator() const override { return m_operator; }
    void setConditionOperator(const QString& name) override
    {
        m_operator = name;
        m_propertyResolved = false;
    }
    // The entry's "conditionClassName" when it names a condition class, else empty.
    QString conditionClass();

    bool clipMatches(const RQVideoClip& clip) override;
    QStringList possibleConditionOperators() const override { return {}; }
    QString userReadableDescription() override;
    QVariantList conditionValues() const override { return {}; }
    void setConditionValue(const QVariant&, int) override {}
    int entryType() const override { return TextEntry; }
    QVariantList possibleValues() const override { return {}; }
    // A new condition of the same class with the same entry, operator and value.
    RQSmartConditionPtr copy() const override;

    QString archiveClassName() const override { return QStringLiteral("RQBaseCondition"); }
    QStringList archiveClassChain() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    // The older form: the two base values, then the class's own.
    void initWithLegacyValues(platform::TypedStreamReader& reader);

protected:
    // For the subclasses' copy and archive code.
    virtual std::shared_ptr<RQBaseCondition> newCondition() const;
    virtual void copyValueTo(RQBaseCondition& /*copy*/) const {}
    virtual void encodeValueWithCoder(platform::KeyedArchiver& /*coder*/) const {}
    virtual void initValueWithCoder(platform::KeyedUnarchiver& /*coder*/) {}
    virtual void initValueWithLegacyReader(platform::TypedStreamReader& /*reader*/) {}
    // Shared start of every clipMatches: the property the key path names, or
    // null (logged once) when the operator or key is missing or unknown.
    const RQClipProperty* propertyForMatching();
    // Logs `problem` the first time this condition meets a problem.
    void reportProblem(const QString& problem);
    // "<displayKey> <operator text>" of the typed descriptions.
    QString descriptionStart();
    bool hasConditionInfo() const { return m_hasConditionInfo; }
    // Sets the entry without the subclass's reaction (copies and archives).
    void storeConditionInfo(const QVariantMap& info);

private:
    QVariantMap m_conditionInfo;
    bool m_hasConditionInfo = false;
    QString m_operator;
    const RQClipProperty* m_property = nullptr;
    bool m_propertyResolved = false;
    bool m_problemReported = false;
};

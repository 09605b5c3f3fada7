#pragma once

#include "catalog/search/RQBaseCondition.h"

// Tests a text property. contains and does not contain ignore letter case;
// starts with, ends with and is equal to respect it. An empty match text
// occurs in no text. Keyed archive: "string-condition-match-value".
class RQStringCondition : public RQBaseCondition {
public:
    RQStringCondition(); // contains, the empty text

    QString matchValue() const { return m_matchValue; }
    void setMatchValue(const QString& value) { m_matchValue = value.isNull() ? QStringLiteral("") : value; }

    bool clipMatches(const RQVideoClip& clip) override;
    QStringList possibleConditionOperators() const override;
    QString userReadableDescription() override;
    QVariantList conditionValues() const override { return {m_matchValue}; }
    void setConditionValue(const QVariant& value, int index) override; // texts only
    int entryType() const override;

    QString archiveClassName() const override { return QStringLiteral("RQStringCondition"); }

protected:
    std::shared_ptr<RQBaseCondition> newCondition() const override;
    void copyValueTo(RQBaseCondition& copy) const override;
    void encodeValueWithCoder(platform::KeyedArchiver& coder) const override;
    void initValueWithCoder(platform::KeyedUnarchiver& coder) override;
    void initValueWithLegacyReader(platform::TypedStreamReader& reader) override;

private:
    QString m_matchValue;
};

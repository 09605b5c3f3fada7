#pragma once

#include "catalog/model/RQClipCategorization.h"
#include "catalog/search/RQBaseCondition.h"

#include <optional>

// Tests the legacy clip categorization that older catalogs carry: is equal to
// or is not equal to one categorization (a clip without one is "not equal").
// Smart groups turn it into a keyword condition where a keyword of the same
// name exists. Keyed archive: "categorization-condition-categorization" (an
// integer; the older form a 16-bit value).
//
// A categorization travels through conditionValues, possibleValues and
// setConditionValue as its value, a qint16 QVariant.
class RQCategorizationCondition : public RQBaseCondition {
public:
    RQCategorizationCondition(); // is equal to, the lowest categorization

    qint16 categorizationValue() const { return m_categorization; }
    // None when no categorization has the stored value.
    std::optional<RQClipCategorization> clipCategorization() const;
    void setClipCategorization(const RQClipCategorization& categorization);

    bool clipMatches(const RQVideoClip& clip) override;
    QStringList possibleConditionOperators() const override;
    QString userReadableDescription() override;
    QVariantList conditionValues() const override;
    void setConditionValue(const QVariant& value, int index) override;
    int entryType() const override { return ChoiceEntry; }
    QVariantList possibleValues() const override;

    QString archiveClassName() const override { return QStringLiteral("RQCategorizationCondition"); }

protected:
    std::shared_ptr<RQBaseCondition> newCondition() const override;
    void copyValueTo(RQBaseCondition& copy) const override;
    void encodeValueWithCoder(platform::KeyedArchiver& coder) const override;
    void initValueWithCoder(platform::KeyedUnarchiver& coder) override;
    void initValueWithLegacyReader(platform::TypedStreamReader& reader) override;

private:
    qint16 m_categorization = 0;
};

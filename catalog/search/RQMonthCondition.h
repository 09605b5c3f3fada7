#pragma once

#include "catalog/search/RQBaseCondition.h"

// Tests a month number (1 January .. 12 December): is equal to or is not
// equal to; a clip without the value matches neither. Keyed archive:
// "month-condition-month" (an integer; the older form a 16-bit value).
class RQMonthCondition : public RQBaseCondition {
public:
    RQMonthCondition(); // is equal to, January

    qint16 month() const { return m_month; }
    void setMonth(qint16 month) { m_month = month; }

    bool clipMatches(const RQVideoClip& clip) override;
    QStringList possibleConditionOperators() const override;
    QString userReadableDescription() override;
    QVariantList conditionValues() const override { return {int(m_month)}; }
    void setConditionValue(const QVariant& value, int index) override; // numbers only
    int entryType() const override { return ChoiceEntry; }
    // The twelve localized month names, January first.
    QVariantList possibleValues() const override;

    QString archiveClassName() const override { return QStringLiteral("RQMonthCondition"); }

protected:
    std::shared_ptr<RQBaseCondition> newCondition() const override;
    void copyValueTo(RQBaseCondition& copy) const override;
    void encodeValueWithCoder(platform::KeyedArchiver& coder) const override;
    void initValueWithCoder(platform::KeyedUnarchiver& coder) override;
    void initValueWithLegacyReader(platform::TypedStreamReader& reader) override;

private:
    qint16 m_month = 1;
};

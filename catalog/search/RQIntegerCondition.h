#pragma once

#include "catalog/search/RQBaseCondition.h"

// Tests a number: is equal to, is less than, is greater than; a clip without
// the value matches none of them. Setting the key entry sets the number to
// the entry's "defaultValue" (0 when absent). The editor hands typed text;
// its leading integer is stored (0 for anything else). Keyed archive:
// "integer-condition-number-value".
class RQIntegerCondition : public RQBaseCondition {
public:
    RQIntegerCondition(); // is equal to, 0

    qint64 numberValue() const { return m_numberValue; }
    void setNumberValue(qint64 value) { m_numberValue = value; }
    void setConditionInfo(const QVariantMap& info) override;

    bool clipMatches(const RQVideoClip& clip) override;
    QStringList possibleConditionOperators() const override;
    QString userReadableDescription() override;
    QVariantList conditionValues() const override { return {m_numberValue}; }
    void setConditionValue(const QVariant& value, int index) override;
    int entryType() const override { return TextEntry; }

    QString archiveClassName() const override { return QStringLiteral("RQIntegerCondition"); }

    // The integer a text starts with, after blanks, as the editor's field gives it.
    static qint64 leadingInteger(const QString& text);

protected:
    std::shared_ptr<RQBaseCondition> newCondition() const override;
    void copyValueTo(RQBaseCondition& copy) const override;
    void encodeValueWithCoder(platform::KeyedArchiver& coder) const override;
    void initValueWithCoder(platform::KeyedUnarchiver& coder) override;
    void initValueWithLegacyReader(platform::TypedStreamReader& reader) override;

private:
    qint64 m_numberValue = 0;
};

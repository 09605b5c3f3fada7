#pragma once

#include "catalog/search/RQBaseCondition.h"
#include "platform/CalendarDate.h"

// Tests a date. is equal to and is not equal to compare calendar days (year,
// month and day, each date read in its own time zone); is less than and is
// greater than compare the full instants; is empty matches a clip without
// the date, which matches none of the others. Keyed archive:
// "date-condition-date" (a calendar date).
class RQDateCondition : public RQBaseCondition {
public:
    RQDateCondition(); // is equal to, now

    platform::CalendarDate date() const { return m_date; }
    void setDate(const platform::CalendarDate& date) { m_date = date; }

    bool clipMatches(const RQVideoClip& clip) override;
    QStringList possibleConditionOperators() const override;
    QString userReadableDescription() override;
    // The date alone; nothing when the condition has none.
    QVariantList conditionValues() const override;
    // A calendar date, or a plain date and time (kept in its own time zone);
    // no value (an invalid QVariant) leaves the condition without a date;
    // values of other kinds are ignored.
    void setConditionValue(const QVariant& value, int index) override;
    int entryType() const override;

    QString archiveClassName() const override { return QStringLiteral("RQDateCondition"); }

protected:
    std::shared_ptr<RQBaseCondition> newCondition() const override;
    void copyValueTo(RQBaseCondition& copy) const override;
    void encodeValueWithCoder(platform::KeyedArchiver& coder) const override;
    void initValueWithCoder(platform::KeyedUnarchiver& coder) override;
    void initValueWithLegacyReader(platform::TypedStreamReader& reader) override;

private:
    platform::CalendarDate m_date;
};

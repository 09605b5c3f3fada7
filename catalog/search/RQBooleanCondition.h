#pragma once

#include "catalog/search/RQBaseCondition.h"

// Tests a flag: exists matches a clip whose flag is set, does not exist one
// whose flag is clear; a clip without the value matches neither. No value of
// its own, nothing archived beyond the base values.
class RQBooleanCondition : public RQBaseCondition {
public:
    RQBooleanCondition(); // exists

    bool clipMatches(const RQVideoClip& clip) override;
    QStringList possibleConditionOperators() const override;
    QString userReadableDescription() override { return descriptionStart(); }
    int entryType() const override { return NoEntry; }

    QString archiveClassName() const override { return QStringLiteral("RQBooleanCondition"); }

protected:
    std::shared_ptr<RQBaseCondition> newCondition() const override;
};

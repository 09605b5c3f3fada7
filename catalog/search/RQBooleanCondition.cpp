/*
 * Resolves the entry's key path to a clip property through propertyForMatching, reads the flag
 * from the clip, and lets the operator decide whether a set or a clear flag is a match.
 */
#include "catalog/search/RQBooleanCondition.h"

#include "catalog/search/RQClipProperty.h"
#include "catalog/search/RQConditionOperator.h"

using Op = RQConditionOperator;

RQBooleanCondition::RQBooleanCondition()
{
    setConditionOperator(Op::existsConditionOperator());
}

QStringList RQBooleanCondition::possibleConditionOperators() const
{
    return {Op::existsConditionOperator(), Op::doesNotExistConditionOperator()};
}

bool RQBooleanCondition::clipMatches(const RQVideoClip& clip)
{
    const RQClipProperty* property = propertyForMatching();
    if (!property)
        return false;
    const QVariant v = property->valueForClip(clip);
    // An invalid QVariant reads as false in toBool, so without this exit "does not exist" would
    // match clips that have no value at all.
    if (!v.isValid())
        return false;
    const QString op = conditionOperator();
    if (op == Op::existsConditionOperator())
        return v.toBool();
    if (op == Op::doesNotExistConditionOperator())
        return !v.toBool();
    return false;
}

std::shared_ptr<RQBaseCondition> RQBooleanCondition::newCondition() const
{
    return std::make_shared<RQBooleanCondition>();
}

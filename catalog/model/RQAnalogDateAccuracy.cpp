/*
 * Looks up date accuracies by their 16-bit value in the cached resource list, leaving loading,
 * ordering and searching to RQValueListResource.
 */
#include "catalog/model/RQAnalogDateAccuracy.h"

#include "catalog/display/RQValueListResource.h"

// Ignores the name, unlike operator==, so two accuracies can compare as 0 and still be unequal.
int RQAnalogDateAccuracy::compare(const RQAnalogDateAccuracy& other) const
{
    return RQValueListResource::compareValues(m_accuracyValue, other.m_accuracyValue);
}

std::vector<RQAnalogDateAccuracy> RQAnalogDateAccuracy::possibleDateAccuracies()
{
    return RQValueListResource::cachedItems<RQAnalogDateAccuracy>(QStringLiteral("dateaccuracies"));
}

std::optional<RQAnalogDateAccuracy> RQAnalogDateAccuracy::dateAccuracyForValue(qint16 value)
{
    return RQValueListResource::itemForValue(possibleDateAccuracies(), &RQAnalogDateAccuracy::accuracyValue,
                                             value);
}

QString RQAnalogDateAccuracy::nameForAccuracyValue(qint16 value)
{
    const auto accuracy = dateAccuracyForValue(value);
    return accuracy ? accuracy->name() : QString();
}

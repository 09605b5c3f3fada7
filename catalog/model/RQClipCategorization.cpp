/*
 * Answers lookups by a categorization's 16-bit value. The name lookup builds on the value lookup,
 * which searches the list that RQValueListResource hands out for the resource name.
 */
#include "catalog/model/RQClipCategorization.h"

#include "catalog/display/RQValueListResource.h"

int RQClipCategorization::compare(const RQClipCategorization& other) const
{
    // Names take no part: two items with equal values and different names give 0 here, although
    // operator== calls them unequal.
    return RQValueListResource::compareValues(m_catValue, other.m_catValue);
}

std::vector<RQClipCategorization> RQClipCategorization::possibleClipCategorizations()
{
    return RQValueListResource::cachedItems<RQClipCategorization>(QStringLiteral("clipcategorizations"));
}

std::optional<RQClipCategorization> RQClipCategorization::categorizationForCatValue(qint16 value)
{
    return RQValueListResource::itemForValue(possibleClipCategorizations(), &RQClipCategorization::catValue,
                                             value);
}

QString RQClipCategorization::nameForCatValue(qint16 value)
{
    const auto categorization = categorizationForCatValue(value);
    return categorization ? categorization->name() : QString();
}

/*
 * Stops at the first condition that matches, so later ones are not asked; newCompound makes
 * another object of this class.
 */
#include "catalog/search/RQOrCondition.h"

bool RQOrCondition::clipMatches(const RQVideoClip& clip)
{
    for (const auto& condition : conditions()) {
        if (condition->clipMatches(clip))
            return true;
    }
    return false;
}

std::shared_ptr<RQCompoundCondition> RQOrCondition::newCompound() const
{
    return std::make_shared<RQOrCondition>();
}

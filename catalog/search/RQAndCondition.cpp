/*
 * Tests a clip against each condition in turn and stops at the first that refuses it.
 */
#include "catalog/search/RQAndCondition.h"

bool RQAndCondition::clipMatches(const RQVideoClip& clip)
{
    // Without this test an empty list would fall through the loop and match every clip.
    if (conditions().empty())
        return false;
    for (const auto& condition : conditions()) {
        if (!condition->clipMatches(clip))
            return false;
    }
    return true;
}

std::shared_ptr<RQCompoundCondition> RQAndCondition::newCompound() const
{
    return std::make_shared<RQAndCondition>();
}

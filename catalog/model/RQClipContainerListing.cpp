/*
 * Finds, inserts and moves groups by shared pointer identity in a list the caller owns; moveTo()
 * relies on the clamping in insertAt().
 */
#include "catalog/model/RQClipContainerListing.h"

#include <algorithm>

int RQClipContainerListing::indexOf(const RQVideoClipContainerList& groups, const RQVideoClipContainerPtr& group)
{
    const auto it = std::find(groups.begin(), groups.end(), group);
    return it == groups.end() ? RQVideoClipContainer::kNotFound : int(it - groups.begin());
}

void RQClipContainerListing::insertAt(RQVideoClipContainerList& groups, const RQVideoClipContainerPtr& group,
                                      int index)
{
    groups.insert(groups.begin() + std::clamp(index, 0, int(groups.size())), group);
}

void RQClipContainerListing::moveTo(RQVideoClipContainerList& groups, int current, int index)
{
    // Copied before the erase destroys the entry. `current` must be a valid position; kNotFound is
    // not checked.
    const RQVideoClipContainerPtr group = groups[size_t(current)];
    groups.erase(groups.begin() + current);
    // From [A, B, C], current 0 and index 2 give [B, A, C].
    insertAt(groups, group, current < index ? index - 1 : index);
}

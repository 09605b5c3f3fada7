#pragma once

#include "catalog/model/RQVideoClipContainer.h"

// The list work a tape and a clip group share on their child containers;
// the owners keep their own undo, notices and editability rules.
class RQClipContainerListing {
public:
    RQClipContainerListing() = delete;

    // The group's position, RQVideoClipContainer::kNotFound when absent.
    static int indexOf(const RQVideoClipContainerList& groups, const RQVideoClipContainerPtr& group);
    // Inserts at `index` clamped to the list's bounds.
    static void insertAt(RQVideoClipContainerList& groups, const RQVideoClipContainerPtr& group, int index);
    // Moves the group at `current` so that it lands before the one that was
    // at `index` (the end when past it).
    static void moveTo(RQVideoClipContainerList& groups, int current, int index);
};

#pragma once

#include "catalog/model/RQVideoClipContainer.h"

#include <QDateTime>

// What a tape (or a parent group) needs from a clip group beyond the
// container interface. A clip group is a model object that implements both
// this interface and RQVideoClipContainer, and archives itself (platform::Coding)
// under the class name "RQClipGroup"; a tape adopts only containers that
// implement this interface.
class RQClipGroupNode {
public:
    virtual ~RQClipGroupNode() = default;

    // This group when its own clip list holds the clip, then the answers of
    // its child groups, in order.
    virtual RQVideoClipContainerList clipGroupsThatContainClip(const RQVideoClipPtr& clip) const = 0;
    // Drops the search result and the criteria here and in every child group.
    virtual void clearSearchCriteria() = 0;
    // The recording date of the first of the group's clips that has one;
    // invalid when none has.
    virtual QDateTime firstClipDateRecorded() const = 0;
};

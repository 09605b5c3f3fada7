#pragma once

#include "catalog/model/RQVideoClipContainer.h"

#include <Qt>

class QKeyEvent;
class RQVideoClipMatrix;

// What the clip matrix asks of its owner (the section controller). All but
// the first are optional: the defaults answer "not handled".
class RQVideoClipMatrixDelegate {
public:
    virtual ~RQVideoClipMatrixDelegate() = default;

    // The drag operations allowed inside the application.
    virtual Qt::DropActions possibleSourceDragOperations() const = 0;
    // A key before the matrix's own handling; true when handled.
    virtual bool keyDownInMatrix(QKeyEvent* event, RQVideoClipMatrix* matrix) { return false; }
    // Delete commands, and removing the clips after they were moved elsewhere;
    // false when the delegate does not handle them.
    virtual bool handleDeleteAction(RQVideoClipMatrix* matrix) { return false; }
    // Reordering drops; false when the delegate cannot move clips.
    virtual bool moveClipsBeforeClip(const RQVideoClipList& clips, const RQVideoClipPtr& clip)
    {
        return false;
    }
    virtual bool moveClipsAfterClip(const RQVideoClipList& clips, const RQVideoClipPtr& clip)
    {
        return false;
    }
    // The container whose clips the matrix shows; a drop is a reordering only
    // when it comes from a matrix of the same container.
    virtual RQVideoClipContainerPtr matrixContainer() const { return nullptr; }
};

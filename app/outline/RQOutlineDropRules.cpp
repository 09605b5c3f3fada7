/*
 * Turns the facts of a proposed drop into one Qt drop action, touching neither the model nor the
 * drag event. The kind of drag picks the branch, and clips and clip groups have helpers of their
 * own because their rules take several steps. A drop that no rule grants is answered with
 * IgnoreAction.
 */
#include "app/outline/RQOutlineDropRules.h"

namespace {

using Drag = RQOutlineDropRules::Drag;
using Target = RQOutlineDropRules::Target;
using Facts = RQOutlineDropRules::Facts;

bool isTopLevel(Target target)
{
    return target == Target::TopLevelTapes || target == Target::TopLevelGroups;
}

Qt::DropAction clips(const Facts& f)
{
    if (f.target != Target::ClipContainer || f.targetIsClipSource || f.childIndex != -1 ||
        !f.outlineHasSelectedItem)
        return Qt::IgnoreAction;
    if (f.targetNeedsSameSource && !f.targetIsFromSameSource)
        return Qt::IgnoreAction;
    // A move wins over a copy: a source offering both gets MoveAction where the target allows
    // moves and CopyAction elsewhere.
    if (f.sourceOffersMove && f.targetAllowsMove)
        return Qt::MoveAction;
    return f.sourceOffersCopy ? Qt::CopyAction : Qt::IgnoreAction;
}

Qt::DropAction clipGroup(const Facts& f)
{
    if (f.childIndex == -1 || f.target == Target::Root || isTopLevel(f.target))
        return Qt::IgnoreAction;
    // A group cannot become a child of itself or of one of its own descendants.
    if (f.targetInDraggedSubtree)
        return Qt::IgnoreAction;
    if (f.targetIsDraggedParent) {
        // The index counts gaps while the group is still in place. With the group at 2, the gaps 2
        // and 3 both leave it where it is, while 1 or 4 moves it.
        const bool inPlace =
            f.childIndex == f.draggedIndexInParent || f.childIndex == f.draggedIndexInParent + 1;
        return inPlace ? Qt::IgnoreAction : Qt::MoveAction;
    }
    // Reordering under the same parent was settled above, so only a move to another parent depends
    // on the roots.
    if (!f.targetHasRoot)
        return Qt::IgnoreAction;
    return f.sameRoot ? Qt::MoveAction : Qt::IgnoreAction;
}

} // namespace

Qt::DropAction RQOutlineDropRules::validate(const Facts& f)
{
    switch (f.drag) {
    case Drag::Clips:
        return clips(f);
    case Drag::Tapes:
        // A tape group of a removable volume is read-only: a tape dropped
        // there would leave its own group and land nowhere.
        if (f.childIndex == -1 || f.target != Target::TapeGroup || f.targetOnRemovableMedia)
            return Qt::IgnoreAction;
        return Qt::MoveAction;
    case Drag::ClipGroup:
        return clipGroup(f);
    case Drag::CatalogGroup:
        return f.childIndex != -1 && f.target == Target::TopLevelGroups ? Qt::MoveAction : Qt::IgnoreAction;
    case Drag::TapeGroup:
        return f.childIndex != -1 && f.target == Target::TopLevelTapes ? Qt::MoveAction : Qt::IgnoreAction;
    case Drag::Files:
        if (f.target == Target::Tape && f.childIndex == -1 && !f.targetAllClipsImported && f.targetEditable &&
            f.sourceOffersCopy)
            return Qt::CopyAction;
        return Qt::IgnoreAction;
    case Drag::Other:
        break;
    }
    return Qt::IgnoreAction;
}

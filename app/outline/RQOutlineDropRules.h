#pragma once

#include <Qt>

// The outline's drop rules as one decision over plain facts, so they can be
// judged apart from the model and the drag. The data source gathers the facts
// of a proposed drop and acts on the answer.
//
// A child index of -1 is a drop onto the target; any other value a drop
// between the target's children at that index.
class RQOutlineDropRules {
public:
    // What is dragged, from the first private type found on the drag data.
    enum class Drag { Clips, Tapes, ClipGroup, CatalogGroup, TapeGroup, Files, Other };
    // The proposed target. ClipContainer: a clip group of a tape, a
    // catalog-wide group or a smart group.
    enum class Target { Root, TopLevelTapes, TopLevelGroups, TapeGroup, Tape, ClipContainer, Other };

    struct Facts {
        Drag drag = Drag::Other;
        Target target = Target::Root;
        int childIndex = -1;
        bool sourceOffersCopy = false;
        bool sourceOffersMove = false;

        // Clips.
        bool targetIsClipSource = false; // the container the clips are dragged out of
        bool outlineHasSelectedItem = false;
        bool targetNeedsSameSource = false;  // doesSourceClipContainerNeedToBeFromSameSource
        bool targetIsFromSameSource = false; // as the outline's selected item
        bool targetAllowsMove = false;       // allowsDraggedClipsToBeMovedFromSource

        // Tapes.
        bool targetOnRemovableMedia = false; // a read-only tape group of a removable volume

        // Clip group (the dragged group against the target).
        bool targetIsDraggedParent = false;
        int draggedIndexInParent = -1;
        bool targetHasRoot = false;          // the target answers rootVideoClipContainer
        bool sameRoot = false;               // the dragged group's root is the target's root or the target
        bool targetInDraggedSubtree = false; // the target is the dragged group or lies below it

        // Files.
        bool targetAllClipsImported = false;
        bool targetEditable = false;
    };

    static Qt::DropAction validate(const Facts& facts);
};

#pragma once

#include <QString>

// Whether a main window command may run now: one rule table keyed by the
// command's action name ("delete:", "importClips:", ...), a pure function of
// a snapshot of the selection, cheap enough to run on every selection or undo
// change. Menu titles and check marks are set elsewhere.
class RQCommandRules {
public:
    // What the rules read of the main window's state.
    struct Selection {
        int selectedClips = 0;
        // Of the one selected clip.
        bool singleClipHasDVFile = false;
        bool singleClipIsCompressed = false;
        // Of all selected clips (true when none is selected).
        bool allClipsHaveDVFile = true;
        bool allClipsAreCompressed = true;
        int selectedContainers = 0;
        bool singleContainerIsEditable = false;
        // The one selected outline item is a tape group: the default one, on removable media.
        bool tapeGroupSelected = false;
        bool tapeGroupIsUngrouped = false;
        bool tapeGroupIsOnRemovableMedia = false;
        bool tapeGroupIsEditable = false;
        // The item in the outline's selected row is a clip container or the "Groups" row.
        bool selectedRowTakesGroups = false;
        bool tapeSelected = false;
        bool tapeHasCapturedClips = false;
        bool captureWindowVisible = false;
        bool smartGroupSelected = false;
        bool singleItemSortsGroupsByClipDate = false;
        bool canUndo = false;
        bool canRedo = false;
        // The current clip-area controller can split its clip now (the movie viewer).
        bool clipAreaCanSplitAtFront = false;
    };

    RQCommandRules() = delete;

    // True for every action the table does not name.
    static bool validateAction(const QString& action, const Selection& selection);
    // A menu item's enabling: the menu's own cases (the display mode and
    // keyword items always, splitting and renaming by their state), else
    // validateAction. Toolbar items use validateAction alone.
    static bool validateMenuItem(const QString& action, const Selection& selection);
};

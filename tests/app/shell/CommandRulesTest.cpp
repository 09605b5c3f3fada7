/*
 * Checks which commands are enabled for which state of the selection by calling RQCommandRules
 * alone, with no application or window. Each row holds an action name, a function that changes a
 * default Selection, and the expected answer. A loop makes a fresh Selection for each row, so rows
 * do not influence one another and their order does not matter. The first test covers
 * validateAction(); the second covers validateMenuItem(), which has cases of its own and otherwise
 * gives the table's answer.
 */
#include "app/shell/RQCommandRules.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Selection = RQCommandRules::Selection;

TEST(CommandRulesTest, EveryRowOfTheTable)
{
    // The state is a function and not a finished Selection, so a row names just the fields it is
    // about and leaves the others at their defaults.
    struct Case {
        const char* action;
        std::function<void(Selection&)> state;
        bool enabled;
    };
    // Makes a state function for n selected clips. The number is captured by value because the
    // function runs later, in the loop below.
    const auto clips = [](int n) { return [n](Selection& s) { s.selectedClips = n; }; };
    const auto none = [](Selection&) {};
    // Rows come in groups that change one condition at a time. For "revealDVClipInFinder:", one
    // clip with a DV file gives true, two clips with the same flag give false, and one clip
    // without the flag gives false, so both the count and the flag matter. The
    // "openDVMovieViewerForClips:" row with an untouched Selection expects true, so
    // allClipsHaveDVFile has to default to a value that allows it.
    const Case cases[] = {
        {"openMovieViewerForClips:", none, false},
        {"openMovieViewerForClips:", clips(2), true},
        {"revealDVClipInFinder:", [](Selection& s) { s.selectedClips = 1, s.singleClipHasDVFile = true; },
         true},
        {"revealDVClipInFinder:", [](Selection& s) { s.selectedClips = 2, s.singleClipHasDVFile = true; },
         false},
        {"revealDVClipInFinder:", clips(1), false},
        {"revealCompressedClipInFinder:",
         [](Selection& s) { s.selectedClips = 1, s.singleClipIsCompressed = true; }, true},
        {"revealCompressedClipInFinder:", clips(1), false},
        // Delete: a tape group that is neither Ungrouped nor removable, else one editable container.
        {"delete:", [](Selection& s) { s.tapeGroupSelected = true; }, true},
        {"delete:", [](Selection& s) { s.tapeGroupSelected = s.tapeGroupIsUngrouped = true; }, false},
        {"delete:", [](Selection& s) { s.tapeGroupSelected = s.tapeGroupIsOnRemovableMedia = true; }, false},
        {"delete:", [](Selection& s) { s.selectedContainers = 1, s.singleContainerIsEditable = true; }, true},
        {"delete:", [](Selection& s) { s.selectedContainers = 1; }, false},
        {"delete:", [](Selection& s) { s.selectedContainers = 2, s.singleContainerIsEditable = true; },
         false},
        {"archiveClipsInVideoSource:", none, false},
        {"archiveClipsInVideoSource:", clips(1), true},
        {"archiveClipsInVideoSource:", [](Selection& s) { s.selectedContainers = 1; }, true},
        {"addNewGroup:", none, false},
        {"addNewGroup:", [](Selection& s) { s.selectedRowTakesGroups = true; }, true},
        {"importClips:", none, false},
        {"importClips:", [](Selection& s) { s.tapeSelected = true; }, true},
        {"changeTapeDVLocation:", [](Selection& s) { s.tapeSelected = true; }, true},
        {"captureVideo:", [](Selection& s) { s.tapeSelected = true; }, true},
        {"captureVideo:", [](Selection& s) { s.tapeSelected = s.captureWindowVisible = true; }, false},
        {"deleteOriginalCapturedClips:", [](Selection& s) { s.tapeSelected = true; }, false},
        {"deleteOriginalCapturedClips:", [](Selection& s) { s.tapeSelected = s.tapeHasCapturedClips = true; },
         true},
        {"undo:", none, false},
        {"undo:", [](Selection& s) { s.canUndo = true; }, true},
        {"redo:", [](Selection& s) { s.canUndo = true; }, false},
        {"redo:", [](Selection& s) { s.canRedo = true; }, true},
        {"changeDateRecordedDates:", none, false},
        {"exportClips:", clips(1), true},
        {"openDVMovieViewerForClips:", none, true},
        {"openDVMovieViewerForClips:",
         [](Selection& s) { s.selectedClips = 2, s.allClipsHaveDVFile = false; }, false},
        {"openCompressedMovieViewerForClips:", [](Selection& s) { s.allClipsAreCompressed = false; }, false},
        {"editSmartGroup:", none, false},
        {"editSmartGroup:", [](Selection& s) { s.smartGroupSelected = true; }, true},
        {"sortGroupsByClipDate:", none, false},
        {"sortGroupsByClipDate:", [](Selection& s) { s.singleItemSortsGroupsByClipDate = true; }, true},
        // Not in the table: always.
        {"newTape:", none, true},
        {"printClips:", none, true},
    };
    for (const Case& c : cases) {
        // Created inside the loop so that a flag set by one row cannot leak into the next.
        Selection s;
        c.state(s);
        // The action name is printed on failure to point to the row, and EXPECT lets the remaining
        // rows run.
        EXPECT_EQ(RQCommandRules::validateAction(QString::fromLatin1(c.action), s), c.enabled) << c.action;
    }
}

// The menu's own cases before the table; toolbar items read the table alone.
TEST(CommandRulesTest, MenuItemsOwnCases)
{
    struct Case {
        const char* action;
        std::function<void(Selection&)> state;
        bool enabled;
    };
    const auto none = [](Selection&) {};
    // Renaming and deleting follow different rules for tape groups. With tapeGroupSelected alone,
    // delete is enabled in the table above but renaming is not, as it also needs
    // tapeGroupIsEditable. For Ungrouped it is the other way round: it may be renamed when
    // editable, yet not deleted.
    const Case cases[] = {
        {"changedClipDisplayMode:", none, true},
        {"toggleKeywords:", none, true},
        {"splitAtFront:", none, false},
        {"splitAtFront:", [](Selection& s) { s.clipAreaCanSplitAtFront = true; }, true},
        // Renaming: an editable tape group, or one editable container.
        {"editNameInOutlineView:", none, false},
        {"editNameInOutlineView:", [](Selection& s) { s.tapeGroupSelected = s.tapeGroupIsEditable = true; },
         true},
        {"editNameInOutlineView:", [](Selection& s) { s.tapeGroupSelected = true; }, false},
        {"editNameInOutlineView:",
         [](Selection& s) { s.tapeGroupSelected = s.tapeGroupIsUngrouped = s.tapeGroupIsEditable = true; },
         true},
        {"editNameInOutlineView:",
         [](Selection& s) { s.selectedContainers = 1, s.singleContainerIsEditable = true; }, true},
        {"editNameInOutlineView:", [](Selection& s) { s.selectedContainers = 1; }, false},
        {"editNameInOutlineView:",
         [](Selection& s) { s.selectedContainers = 2, s.singleContainerIsEditable = true; }, false},
        // Every other action: the table.
        {"delete:", none, false},
        {"export:", none, true},
        {"showPrintWindow:", none, true},
    };
    for (const Case& c : cases) {
        Selection s;
        c.state(s);
        // The rows for "delete:", "export:" and "showPrintWindow:" have no menu case of their own
        // and show that the question is passed on to the table.
        EXPECT_EQ(RQCommandRules::validateMenuItem(QString::fromLatin1(c.action), s), c.enabled) << c.action;
    }
    // The same action with the same default Selection gets false from validateMenuItem() above and
    // true here, because the split rule belongs to the menu and an action unknown to the table
    // counts as enabled.
    EXPECT_TRUE(RQCommandRules::validateAction(QStringLiteral("splitAtFront:"), Selection{}))
        << "a toolbar item of any other action is enabled";
}

} // namespace

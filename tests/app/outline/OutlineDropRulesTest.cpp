/*
 * Checks the drop rules as a pure function from a set of facts to one drop action, with no
 * catalog, view or mime data involved. Small builders make facts that describe an acceptable clip,
 * clip group or file drop, and each table row alters them to show what turns the answer. A single
 * loop then runs the table through validate and prints the row's text on failure.
 */
#include "app/outline/RQOutlineDropRules.h"

#include <gtest/gtest.h>

namespace {

using Rules = RQOutlineDropRules;
using Drag = Rules::Drag;
using Target = Rules::Target;

// Sets what the rules need in every case: what is dragged, over what, and where. Both copy and
// move are on offer, so a refusal comes from the other facts unless a row withdraws the offer. A
// childIndex of -1 means onto the target, 0 or more a gap between its children.
Rules::Facts facts(Drag drag, Target target, int childIndex)
{
    Rules::Facts f;
    f.drag = drag;
    f.target = target;
    f.childIndex = childIndex;
    f.sourceOffersCopy = true;
    f.sourceOffersMove = true;
    return f;
}

// Source, target and position against the answer; each row changes one fact.
TEST(OutlineDropRules, Table)
{
    struct Row {
        const char* what;
        Rules::Facts f;
        Qt::DropAction expected;
    };
    // The base is a drop that would move: onto a clip container, with a row selected and a target
    // that allows moving. The change runs last so that it can override any of this, including
    // target and childIndex.
    auto clips = [](auto change) {
        Rules::Facts f = facts(Drag::Clips, Target::ClipContainer, -1);
        f.outlineHasSelectedItem = true;
        f.targetAllowsMove = true;
        change(f);
        return f;
    };
    // The base alone is refused, as the row for another tape shows: a clip group also needs either
    // sameRoot or targetIsDraggedParent. Rows inside the same parent rely on targetIsDraggedParent
    // and leave sameRoot alone. With the dragged group at index 3, gaps 3 and 4 touch it and would
    // move nothing, so they are ignored, while 2 and 5 are moves.
    auto group = [](int childIndex, auto change) {
        Rules::Facts f = facts(Drag::ClipGroup, Target::ClipContainer, childIndex);
        f.targetHasRoot = true;
        change(f);
        return f;
    };
    // The base is a drop onto an editable tape, which answers with a copy. Files are not moved
    // even though facts offers both actions, and withdrawing the copy offer leads to a refusal
    // instead of a move.
    auto files = [](auto change) {
        Rules::Facts f = facts(Drag::Files, Target::Tape, -1);
        f.targetEditable = true;
        change(f);
        return f;
    };
    // Leaves the base as it is, for rows that test the base itself.
    const auto same = [](Rules::Facts&) {};
    // Conditions are kept in order of the kind dragged. Rows that expect a refusal differ from an
    // accepted one as little as possible, so a failing row points to the rule that broke. A new
    // rule needs a row on each side of its limit.
    const Row rows[] = {
        {"clips onto a group, move offered and allowed", clips(same), Qt::MoveAction},
        {"clips, target copies only", clips([](auto& f) { f.targetAllowsMove = false; }), Qt::CopyAction},
        {"clips, source offers copy only", clips([](auto& f) { f.sourceOffersMove = false; }),
         Qt::CopyAction},
        {"clips, source offers nothing",
         clips([](auto& f) { f.sourceOffersMove = f.sourceOffersCopy = false; }), Qt::IgnoreAction},
        {"clips onto a tape", clips([](auto& f) { f.target = Target::Tape; }), Qt::IgnoreAction},
        {"clips onto a top-level item", clips([](auto& f) { f.target = Target::TopLevelGroups; }),
         Qt::IgnoreAction},
        {"clips onto their own container", clips([](auto& f) { f.targetIsClipSource = true; }),
         Qt::IgnoreAction},
        {"clips between rows", clips([](auto& f) { f.childIndex = 0; }), Qt::IgnoreAction},
        {"clips, nothing selected", clips([](auto& f) { f.outlineHasSelectedItem = false; }),
         Qt::IgnoreAction},
        {"clips into another tape's group", clips([](auto& f) { f.targetNeedsSameSource = true; }),
         Qt::IgnoreAction},
        {"clips into a group of the same tape",
         clips([](auto& f) { f.targetNeedsSameSource = f.targetIsFromSameSource = true; }), Qt::MoveAction},

        {"tapes between a group's tapes", facts(Drag::Tapes, Target::TapeGroup, 2), Qt::MoveAction},
        {"tapes onto a group", facts(Drag::Tapes, Target::TapeGroup, -1), Qt::IgnoreAction},
        {"tapes between a tape's groups", facts(Drag::Tapes, Target::Tape, 0), Qt::IgnoreAction},
        {"tapes among the tape groups", facts(Drag::Tapes, Target::TopLevelTapes, 0), Qt::IgnoreAction},
        {"tapes into a removable volume's group",
         [] {
             // Gap 0 in a tape group would be accepted for tapes, as the row with gap 2 shows; the
             // removable volume alone turns this into a refusal. The lambda is called on the spot
             // because the row needs a fact that facts doesn't take.
             auto f = facts(Drag::Tapes, Target::TapeGroup, 0);
             f.targetOnRemovableMedia = true;
             return f;
         }(),
         Qt::IgnoreAction},

        {"group at its own index",
         group(3, [](auto& f) { f.targetIsDraggedParent = true, f.draggedIndexInParent = 3; }),
         Qt::IgnoreAction},
        {"group right after itself",
         group(4, [](auto& f) { f.targetIsDraggedParent = true, f.draggedIndexInParent = 3; }),
         Qt::IgnoreAction},
        {"group two further",
         group(5, [](auto& f) { f.targetIsDraggedParent = true, f.draggedIndexInParent = 3; }),
         Qt::MoveAction},
        {"group before itself",
         group(2, [](auto& f) { f.targetIsDraggedParent = true, f.draggedIndexInParent = 3; }),
         Qt::MoveAction},
        {"group into another group of its tape", group(0, [](auto& f) { f.sameRoot = true; }),
         Qt::MoveAction},
        {"group into its own subtree",
         group(0, [](auto& f) { f.sameRoot = f.targetInDraggedSubtree = true; }), Qt::IgnoreAction},
        {"group into another tape", group(0, same), Qt::IgnoreAction},
        {"group onto an item", group(-1, [](auto& f) { f.sameRoot = true; }), Qt::IgnoreAction},
        {"group between top-level children", group(0, [](auto& f) { f.target = Target::TopLevelTapes; }),
         Qt::IgnoreAction},
        {"group at the root", group(0, [](auto& f) { f.target = Target::Root; }), Qt::IgnoreAction},
        {"group into a tape group", group(0, [](auto& f) { f.targetHasRoot = false; }), Qt::IgnoreAction},

        {"smart group among Groups", facts(Drag::CatalogGroup, Target::TopLevelGroups, 1), Qt::MoveAction},
        {"smart group onto Groups", facts(Drag::CatalogGroup, Target::TopLevelGroups, -1), Qt::IgnoreAction},
        {"smart group into a group", facts(Drag::CatalogGroup, Target::ClipContainer, 0), Qt::IgnoreAction},
        {"tape group among Tapes", facts(Drag::TapeGroup, Target::TopLevelTapes, 0), Qt::MoveAction},
        {"tape group among Groups", facts(Drag::TapeGroup, Target::TopLevelGroups, 0), Qt::IgnoreAction},

        {"files onto a tape", files(same), Qt::CopyAction},
        {"files between rows", files([](auto& f) { f.childIndex = 1; }), Qt::IgnoreAction},
        {"files onto an imported tape", files([](auto& f) { f.targetAllClipsImported = true; }),
         Qt::IgnoreAction},
        {"files onto a locked tape", files([](auto& f) { f.targetEditable = false; }), Qt::IgnoreAction},
        {"files onto a group", files([](auto& f) { f.target = Target::ClipContainer; }), Qt::IgnoreAction},
        {"files without copy", files([](auto& f) { f.sourceOffersCopy = false; }), Qt::IgnoreAction},
        {"anything else", facts(Drag::Other, Target::Tape, -1), Qt::IgnoreAction},
    };
    // EXPECT rather than ASSERT, so one wrong rule doesn't hide the results of the rows after it.
    for (const Row& row : rows)
        EXPECT_EQ(Rules::validate(row.f), row.expected) << row.what;
}

} // namespace

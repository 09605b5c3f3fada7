/*
 * Drives the outline's data source directly, as an item model and as a drag-and-drop target, over
 * a small catalog: tapes alpha, beta and cid in Ungrouped, dee in B, clip groups under alpha and
 * two catalog-wide groups. Tests that edit the catalog directly call reloadData before they read
 * rows. Drag tests call startDrag first, which leaves the dragged items in the data source;
 * validateDrop then judges a target without moving anything, and acceptDrop carries the move out.
 * A child index of -1 means a drop onto an item, 0 or more a gap between its children.
 */
#include "tests/app/OutlineFixture.h"

#include "app/outline/RQOutline.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace rqtest;
using platform::ObjectPtr;

namespace {

// Reads the direct children of parent in row order, column 0 only, without descending. An invalid
// index stands for the root, so passing {} gives the top-level items.
QStringList childTexts(OutlineViewDataSource& ds, const QModelIndex& parent)
{
    QStringList texts;
    for (int row = 0; row < ds.rowCount(parent); ++row)
        texts << ds.data(ds.index(row, 0, parent)).toString();
    return texts;
}

TEST(OutlineDataSource, TreeTextsAndExpandability)
{
    OutlineFixture o;
    auto& ds = *o.ds;
    EXPECT_EQ(childTexts(ds, {}), QStringList({"Tapes", "Groups"}));
    const QModelIndex tapes = o.indexOf(OutlineViewDataSource::topLevelTapesItem());
    EXPECT_EQ(childTexts(ds, tapes), QStringList({"Ungrouped", "B"}));
    EXPECT_EQ(childTexts(ds, o.indexOf(o.ungrouped)), QStringList({"alpha", "beta", "cid"}));
    EXPECT_EQ(childTexts(ds, o.indexOf(o.a)), QStringList({"g1", "g2"}));
    EXPECT_EQ(childTexts(ds, o.indexOf(obj(o.g1))), QStringList({"g11"}));
    EXPECT_EQ(childTexts(ds, o.indexOf(OutlineViewDataSource::topLevelGroupsItem())),
              QStringList({"n1", "n2"}));

    // An empty tape group still expands; a tape without clip groups does not.
    auto empty = o.f.catalog->createNewVideoSourceGroup();
    // The group was made behind the model's back, so the reload has to bring it in before indexOf
    // can look up its row.
    ds.reloadData();
    EXPECT_TRUE(ds.hasChildren(o.indexOf(empty)));
    EXPECT_FALSE(ds.hasChildren(o.indexOf(o.c)));
    EXPECT_TRUE(ds.hasChildren(o.indexOf(o.a)));
    EXPECT_EQ(ds.objectValueForItem(std::make_shared<platform::Object>()), QStringLiteral("??"));
    // The top level has two items, at 0 and 1, so index 2 with a null parent is just past the end
    // and must give null.
    EXPECT_EQ(ds.childOfItem(nullptr, 2), nullptr);
    EXPECT_EQ(ds.childOfItem(std::make_shared<platform::Object>(), 0), nullptr);
}

// Every change of the catalog followed by a reload, watched by Qt's model checker.
TEST(OutlineDataSource, ReloadsPassTheModelTesterWithoutAReset)
{
    OutlineFixture o;
    // In Fatal mode the first inconsistency between the model's signals and its rows aborts the
    // run, so a wrong insert, remove or move shows up at the reload that caused it.
    QAbstractItemModelTester tester(o.ds, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A reset would satisfy the tester but throw away the view's selection and expansion. The spy
    // is there to prove that the reloads work by row changes alone.
    QSignalSpy resets(o.ds, &QAbstractItemModel::modelAboutToBeReset);
    const auto reload = [&] {
        // finishPass comes before the reload so that work the catalog has put off is done when the
        // model compares its rows with it.
        CatalogFixture::finishPass();
        o.ds->reloadData();
    };
    // Ungrouped goes from alpha, beta, cid to cid, alpha, beta: a move within one parent.
    o.ungrouped->moveVideoSource(o.c, 0);
    reload();
    // Inserting alpha into B also takes it out of Ungrouped, so one reload sees a row change
    // parents together with its clip groups.
    o.groupB->insertVideoSource(o.a, 0);
    reload();
    // Two changes are folded into one reload: g2 moves ahead of g1, and g11 changes its parent
    // from g1 to g2.
    o.a->moveVideoClipContainer(o.g2, 0);
    o.g1->removeFromClipContainers(o.g11);
    o.g2->addToClipContainers(o.g11);
    reload();
    // A move and a removal under the same parent: n1, n2 becomes n2, n1 and then just n2.
    o.f.catalog->moveNonTapeClipContainer(o.n2, 0);
    o.f.catalog->removeNonTapeClipGroup(o.n1);
    reload();
    o.f.catalog->removeVideoSource(o.b);
    // B still holds alpha and dee at this point. Removing the group does not remove its tapes:
    // they are appended to Ungrouped, which after the loss of beta holds only cid, giving the cid,
    // alpha, dee checked below.
    o.f.catalog->removeVideoSourceGroup(o.groupB);
    reload();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(childTexts(*o.ds, o.indexOf(o.ungrouped)), QStringList({"cid", "alpha", "dee"}));
    EXPECT_EQ(childTexts(*o.ds, o.indexOf(o.a)), QStringList({"g2", "g1"}));
    EXPECT_EQ(childTexts(*o.ds, o.indexOf(obj(o.g2))), QStringList({"g11"}));
}

TEST(OutlineDataSource, ReloadKeepsSelectionAndExpansion)
{
    OutlineFixture o;
    // The fixture's view starts expanded, so one collapsed item is needed to show that a reload
    // doesn't simply expand everything again.
    o.view.collapse(o.indexOf(o.b));
    // One selected row will move and the other sits under a group that gets renamed. Both have to
    // be followed by item, not by row number.
    o.select({o.c, obj(o.g11)});
    o.ungrouped->moveVideoSource(o.c, 0);
    o.g1->setName(QStringLiteral("renamed"));
    CatalogFixture::finishPass();
    o.ds->reloadData();
    EXPECT_TRUE(o.view.selectionModel()->isSelected(o.indexOf(o.c)));
    EXPECT_TRUE(o.view.selectionModel()->isSelected(o.indexOf(obj(o.g11))));
    // The count rules out a leftover selection on the row that cid occupied before the move.
    EXPECT_EQ(o.view.selectedRows().size(), 2u);
    EXPECT_TRUE(o.view.isExpanded(o.indexOf(o.ungrouped)));
    EXPECT_TRUE(o.view.isExpanded(o.indexOf(obj(o.g1))));
    EXPECT_FALSE(o.view.isExpanded(o.indexOf(o.b)));
    EXPECT_EQ(o.ds->data(o.indexOf(obj(o.g1))).toString(), QStringLiteral("renamed"));
}

TEST(OutlineDataSource, RenamingGoesThroughTheModel)
{
    OutlineFixture o;
    // A rename through setData reaches the catalog object at once and can be undone, unlike the
    // direct setName used elsewhere, whose undo isn't checked.
    EXPECT_TRUE(o.ds->setData(o.indexOf(o.b), QStringLiteral("Bravo")));
    EXPECT_EQ(o.b->name(), QStringLiteral("Bravo"));
    EXPECT_TRUE(o.f.undo->canUndo());
    o.ds->setData(o.indexOf(o.groupB), QStringLiteral("Holiday"));
    EXPECT_EQ(o.groupB->name(), QStringLiteral("Holiday"));
    // The result of setData is not checked here; what matters is that the fixed title stays as it
    // was and that the item isn't offered for editing.
    o.ds->setData(o.indexOf(OutlineViewDataSource::topLevelTapesItem()), QStringLiteral("x"));
    EXPECT_EQ(o.ds->data(o.indexOf(OutlineViewDataSource::topLevelTapesItem())).toString(),
              QStringLiteral("Tapes"));
    EXPECT_FALSE(o.ds->flags(o.indexOf(OutlineViewDataSource::topLevelTapesItem())) & Qt::ItemIsEditable);
}

TEST(OutlineDataSource, PersistentTextsRoundTripAndBadOnesGiveNothing)
{
    OutlineFixture o;
    const std::vector<ObjectPtr> items = {OutlineViewDataSource::topLevelTapesItem(),
                                          OutlineViewDataSource::topLevelGroupsItem(),
                                          o.a,
                                          obj(o.g11),
                                          o.groupB,
                                          obj(o.n2)};
    // Texts are turned back into items and compared by model index, so the check is that both lead
    // to the same row.
    for (const ObjectPtr& item : items) {
        const QString text = o.ds->persistentObjectForItem(item);
        ASSERT_FALSE(text.isEmpty());
        const ObjectPtr back = o.ds->itemForPersistentObject(text);
        EXPECT_EQ(o.ds->indexForItem(back), o.ds->indexForItem(item)) << text.toStdString();
    }
    // Groups are saved by their position, counted from 0: n2 follows n1 and B follows Ungrouped,
    // so both get 1. With two tape groups, "tapeGroup:2" below is the first position out of range.
    EXPECT_EQ(o.ds->persistentObjectForItem(obj(o.n2)), QStringLiteral("nonTapeClipGroup:1"));
    EXPECT_EQ(o.ds->persistentObjectForItem(o.groupB), QStringLiteral("tapeGroup:1"));
    // Covers positions out of range, negative, missing and not numeric, unknown tape ids with and
    // without a group part, and a title with a trailing space, which shows that titles must match
    // exactly.
    for (const char* text :
         {"tapeGroup:2", "tapeGroup:-1", "tapeGroup:", "nonTapeClipGroup:x", "nonTapeClipGroup:9",
          "tape:no-such-id", "tape:no-such-id,0", "Tapes ", "whatever"})
        EXPECT_EQ(o.ds->itemForPersistentObject(QString::fromLatin1(text)), nullptr) << text;
    // A saved value may hold something other than a string; a number gives null like any bad text.
    EXPECT_EQ(o.ds->itemForPersistentObject(QVariant(3)), nullptr);
    EXPECT_TRUE(o.ds->persistentObjectForItem(std::make_shared<platform::Object>()).isEmpty());
}

TEST(OutlineDataSource, DragStartRefusals)
{
    OutlineFixture o;
    // The caller owns the mime data that startDrag returns, hence the unique_ptr here and in the
    // other drag tests.
    std::unique_ptr<QMimeData> tapes(o.startDrag({o.a, o.d}));
    ASSERT_TRUE(tapes);
    EXPECT_EQ(tapes->data(RQPrivateDragData::VideoSourceType), QByteArray("blah"));
    // The payload is a fixed marker and names no tape. The dragged objects themselves travel in
    // dragItems, which is what a drop reads.
    EXPECT_EQ(o.ds->dragItems().size(), 2u);

    auto removable = RQVideoSourceGroup::createWithRemovableMediaPath(QStringLiteral("/media/disc"));
    o.b->setEditable(false);
    const std::vector<std::vector<ObjectPtr>> refused = {
        {o.a, obj(o.g1)},                             // a tape with a clip group
        {OutlineViewDataSource::topLevelTapesItem()}, // a top-level item
        {o.b},                                        // a locked tape
        {obj(o.other)},                               // a group of a locked tape
        {removable},                                  // a tape group of a removable volume
        {nullptr},
    };
    for (const auto& items : refused) {
        EXPECT_EQ(o.startDrag(items), nullptr);
        // On the first round dragItems still holds the two tapes from the drag above, so this also
        // shows that a refused start clears the items of an earlier one.
        EXPECT_TRUE(o.ds->dragItems().empty());
    }
    // With several tapes only the first one's lock counts.
    std::unique_ptr<QMimeData> mixed(o.startDrag({o.a, o.b}));
    EXPECT_TRUE(mixed);
    std::unique_ptr<QMimeData> group(o.startDrag({obj(o.g11)}));
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->hasFormat(RQPrivateDragData::ClipGroupType));
    std::unique_ptr<QMimeData> catalogWide(o.startDrag({obj(o.n1)}));
    // Groups of a tape and catalog-wide groups carry different formats, which lets the drop side
    // tell them apart and keep each in its own area.
    EXPECT_TRUE(catalogWide->hasFormat(RQPrivateDragData::NonTapeClipGroupType));
}

TEST(OutlineDataSource, TapesFromTwoGroupsKeepTheirOrderAndStaySelected)
{
    OutlineFixture o;
    // A third group holding cid gives a target that neither dragged tape belongs to: alpha comes
    // from Ungrouped and dee from B.
    auto third = o.f.catalog->createNewVideoSourceGroup();
    third->addToVideoSources(o.c);
    CatalogFixture::finishPass();
    o.ds->reloadData();
    // The new group's row appeared with the reload, so the view is expanded again to have all
    // tapes visible before the selection is made.
    o.view.expandAll();
    o.select({o.a, o.d});
    std::unique_ptr<QMimeData> data(o.startDrag({o.a, o.d}));
    const ObjectPtr target = third;
    // Index 1 is the gap after cid. The two checks below refuse the same drag onto the group
    // itself and between the clip groups of a tape.
    ASSERT_EQ(o.ds->validateDrop(data.get(), Qt::MoveAction, target, 1), Qt::MoveAction);
    EXPECT_EQ(o.ds->validateDrop(data.get(), Qt::MoveAction, target, -1), Qt::IgnoreAction);
    EXPECT_EQ(o.ds->validateDrop(data.get(), Qt::MoveAction, o.a, 0), Qt::IgnoreAction);
    ASSERT_TRUE(o.ds->acceptDrop(data.get(), target, 1));
    // Both tapes land at the gap in the order of the drag, although they came from different
    // parents, and B is left empty but still exists.
    EXPECT_EQ(o.tapeNames(third), QStringList({"cid", "alpha", "dee"}));
    EXPECT_EQ(o.tapeNames(o.groupB), QStringList());
    // The rows were taken from their old parents and put under a new one, so the selection has to
    // be carried across the move.
    EXPECT_TRUE(o.view.selectionModel()->isSelected(o.indexOf(o.a)));
    EXPECT_TRUE(o.view.selectionModel()->isSelected(o.indexOf(o.d)));
    EXPECT_EQ(o.view.selectedRows().size(), 2u);
    // A completed drop ends the drag: the items must not linger, or a later drop could move them
    // again.
    EXPECT_TRUE(o.ds->dragItems().empty());
}

// The child index counts the rows as they were before the drag, with the dragged tapes still in
// place. For alpha and beta dropped at 3, both lie before the gap, so the insertion point among
// the remaining tapes is 3 - 2 = 1, after cid. For alpha and cid dropped at 2, only alpha lies
// before it, so they go in at 1, after beta.
TEST(OutlineDataSource, TapesMovedInsideTheirGroupLandInDraggedOrder)
{
    struct Case {
        std::vector<int> dragged; // indexes into alpha, beta, cid
        int childIndex;
        QStringList expected;
    } cases[] = {{{0, 1}, 3, {"cid", "alpha", "beta"}},
                 {{1, 2}, 0, {"beta", "cid", "alpha"}},
                 {{0, 2}, 2, {"beta", "alpha", "cid"}}};
    for (const Case& c : cases) {
        // A drop changes the order for good, so each case starts from a fresh catalog.
        OutlineFixture o;
        const std::vector<ObjectPtr> tapes = {o.a, o.b, o.c};
        std::vector<ObjectPtr> dragged;
        for (int i : c.dragged)
            dragged.push_back(tapes[size_t(i)]);
        std::unique_ptr<QMimeData> data(o.startDrag(dragged));
        ASSERT_TRUE(o.ds->acceptDrop(data.get(), o.ungrouped, c.childIndex));
        EXPECT_EQ(o.tapeNames(o.ungrouped), c.expected) << c.childIndex;
    }
}

TEST(OutlineDataSource, ClipGroupDropsStayInsideTheirTapeAndOutOfTheirOwnSubtree)
{
    OutlineFixture o;
    // g1 is the first group of alpha, which makes indexes 0 and 1 the gaps on either side of it; a
    // drop there would change nothing.
    std::unique_ptr<QMimeData> data(o.startDrag({obj(o.g1)}));
    const struct {
        ObjectPtr target;
        int childIndex;
        Qt::DropAction expected;
    } cases[] = {
        {o.a, 0, Qt::IgnoreAction},          // its own place
        {o.a, 1, Qt::IgnoreAction},          // directly after itself
        {o.a, 2, Qt::MoveAction},            // after g2
        {obj(o.g2), 0, Qt::MoveAction},      // into a sibling of the same tape
        {obj(o.g11), 0, Qt::IgnoreAction},   // into its own child
        {obj(o.g1), 0, Qt::IgnoreAction},    // into itself
        {obj(o.other), 0, Qt::IgnoreAction}, // into a group of another tape
        {o.b, 0, Qt::IgnoreAction},          // into another tape
        {obj(o.n1), 0, Qt::IgnoreAction},    // into a catalog-wide group
        {o.a, -1, Qt::IgnoreAction},         // onto an item
    };
    for (const auto& c : cases)
        EXPECT_EQ(o.ds->validateDrop(data.get(), Qt::MoveAction, c.target, c.childIndex), c.expected)
            << o.ds->objectValueForItem(c.target).toStdString() << " " << c.childIndex;

    // The same drag is still valid after ten judgements, since validateDrop leaves the drag items
    // alone.
    ASSERT_TRUE(o.ds->acceptDrop(data.get(), obj(o.g2), 0));
    EXPECT_EQ(o.a->clipContainers().size(), 1u);
    ASSERT_EQ(o.g2->clipContainers().size(), 1u);
    EXPECT_EQ(o.g2->clipContainers().front(), o.g1);
    // Both directions of the link are checked, because a move has to update the new parent's list
    // and the group's own parent pointer.
    EXPECT_EQ(o.g1->parentVideoClipContainer(), o.g2);
}

TEST(OutlineDataSource, CatalogGroupsMoveOnlyAmongTheGroupsItem)
{
    OutlineFixture o;
    std::unique_ptr<QMimeData> data(o.startDrag({obj(o.n2)}));
    const ObjectPtr groups = OutlineViewDataSource::topLevelGroupsItem();
    // n2 is dropped ahead of n1, a real change of place. The same gap index under Tapes, or a drop
    // onto the Groups item itself, is refused.
    EXPECT_EQ(o.ds->validateDrop(data.get(), Qt::MoveAction, groups, 0), Qt::MoveAction);
    EXPECT_EQ(o.ds->validateDrop(data.get(), Qt::MoveAction, OutlineViewDataSource::topLevelTapesItem(), 0),
              Qt::IgnoreAction);
    EXPECT_EQ(o.ds->validateDrop(data.get(), Qt::MoveAction, groups, -1), Qt::IgnoreAction);
    ASSERT_TRUE(o.ds->acceptDrop(data.get(), groups, 0));
    EXPECT_EQ(childTexts(*o.ds, o.indexOf(groups)), QStringList({"n2", "n1"}));
}

TEST(OutlineDataSource, PrivateTypesFromAnotherProcessAreRefused)
{
    OutlineFixture o;
    // A drag of this process is kept going on purpose, so dragItems is not empty. The foreign data
    // has the same type and bytes, so it must be told apart by the object itself; otherwise
    // dropping it would move alpha.
    std::unique_ptr<QMimeData> ours(o.startDrag({o.a}));
    QMimeData foreign;
    foreign.setData(RQPrivateDragData::VideoSourceType, "blah");
    EXPECT_EQ(o.ds->validateDrop(&foreign, Qt::MoveAction, o.groupB, 0), Qt::IgnoreAction);
    EXPECT_FALSE(o.ds->acceptDrop(&foreign, o.groupB, 0));
    // The refusal has to leave B untouched, not just return false.
    EXPECT_EQ(o.tapeNames(o.groupB), QStringList({"dee"}));
}

TEST(OutlineDataSource, ClipsAreDroppedOntoAGroupFromTheMainWindowSelection)
{
    OutlineFixture o;
    const RQVideoClipList clips = o.a->allClips();
    // The data source asks this callback which clips are being dragged; the mime data carries only
    // the type and the container they come from.
    o.ds->setSelectedVideoClipsProvider([&] { return clips; });
    o.select({o.a});
    RQPrivateDragData data(RQPrivateDragData::VideoClipType, "hi there");
    // Rules about the same tape and the same container depend on this value, so it has to be set
    // before the drop is judged.
    data.setClipSourceContainer(o.a);
    const Qt::DropActions both = Qt::CopyAction | Qt::MoveAction;
    EXPECT_EQ(o.ds->validateDrop(&data, both, obj(o.n1), -1), Qt::CopyAction); // catalog-wide groups copy
    EXPECT_EQ(o.ds->validateDrop(&data, both, obj(o.g1), -1), Qt::MoveAction);
    // With only copying on offer, a target that would normally move falls back to a copy.
    EXPECT_EQ(o.ds->validateDrop(&data, Qt::CopyAction, obj(o.g1), -1), Qt::CopyAction);
    EXPECT_EQ(o.ds->validateDrop(&data, both, obj(o.g1), 0), Qt::IgnoreAction);     // between rows
    EXPECT_EQ(o.ds->validateDrop(&data, both, o.a, -1), Qt::IgnoreAction);          // a tape
    EXPECT_EQ(o.ds->validateDrop(&data, both, obj(o.other), -1), Qt::IgnoreAction); // another tape's group
    data.setClipSourceContainer(o.g1);
    EXPECT_EQ(o.ds->validateDrop(&data, both, obj(o.g1), -1), Qt::IgnoreAction); // where they come from
    // The callback would still return clips here. The refusal comes from the outline having no
    // selected row.
    o.view.deselectAll();
    EXPECT_EQ(o.ds->validateDrop(&data, both, obj(o.n1), -1), Qt::IgnoreAction); // nothing selected

    // Selecting alpha again lifts the refusal just seen. The source container is still g1, which
    // is not the target n1, so the drop goes through.
    o.select({o.a});
    ASSERT_TRUE(o.ds->acceptDrop(&data, obj(o.n1), -1));
    EXPECT_EQ(o.n1->allClips(), clips);
}

} // namespace

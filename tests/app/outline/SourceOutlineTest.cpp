/*
 * Runs the source outline inside a test main window controller over a small catalog and checks the
 * rules around its rows: in-place renaming, double-click, the delete key, icons, saved expansion,
 * selection and the context menu. The controller's hooks only count calls, so a test can see that
 * a command was reached without carrying it out. Several reactions are put off until the end of
 * the event pass, and tests call endPass before they look at those.
 */
#include "app/outline/OutlineViewDataSource.h"
#include "app/outline/RQSourceOutline.h"
#include "app/shell/MainWindowController.h"
#include "catalog/model/RQNonTapeClipGroup.h"
#include "platform/UserDefaults.h"
#include "tests/app/TestMainWindowController.h"
#include "tests/catalog/CatalogFixture.h"
#include "widgets/RQPrivateDragData.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace rqtest;
using platform::ObjectPtr;

namespace {

// Stands for a smart group: the outline knows one by the kind of data it drags.
class FakeSmartGroup : public RQNonTapeClipGroup {
public:
    QString draggingPasteboardType() const override { return RQPrivateDragData::SmartClipGroupType; }
};

// The main window over a catalog of tapes "open", "locked" and a tape group "Trips".
struct SourceOutlineTest : ::testing::Test {
    CatalogFixture f;
    // Declared after the fixture, so it is destroyed first, while the catalog it shows still
    // exists.
    std::unique_ptr<TestMainWindowController> controller;
    // Belongs to the controller; valid from SetUp until the controller goes.
    RQSourceOutline* outline = nullptr;
    int deletes = 0;
    int smartEdits = 0;

    void SetUp() override
    {
        // Starts from an empty place, so tapes left in the folder can't appear next to the ones
        // added here.
        QDir(f.folder).removeRecursively();
        f.open();
        f.addTape(QStringLiteral("open"));
        f.addTape(QStringLiteral("locked"))->setEditable(false);
        f.catalog->createNewVideoSourceGroup()->setName(QStringLiteral("Trips"));
        CatalogFixture::finishPass();
        controller = std::make_unique<TestMainWindowController>();
        // Both hooks are set before init so that they are in place whatever the controller does
        // there. Returning true reports the delete as handled.
        controller->deleteOutlineItem = [this] {
            ++deletes;
            return true;
        };
        controller->smartGroupEdit = [this] { ++smartEdits; };
        controller->init();
        // The cast gives null if the controller built another kind of outline; the assertion then
        // stops the test before its body uses the pointer.
        outline = dynamic_cast<RQSourceOutline*>(controller->outline());
        ASSERT_TRUE(outline);
        // Tapes lie two levels down, and the tests address them by row number, which needs their
        // parents open.
        outline->outlineView()->expandAll();
    }
    // Gives the first tape of that name, or null if there is none. It reads the controller's
    // catalog, not the fixture's, so the objects are the ones the outline shows.
    ObjectPtr tape(const QString& name) const
    {
        for (const auto& t : controller->masterCatalog()->videoSources()) {
            if (t->name() == name)
                return t;
        }
        return nullptr;
    }
    ObjectPtr tapeGroup(const QString& name) const
    {
        for (const auto& g : controller->masterCatalog()->videoSourceGroups()) {
            if (g->name() == name)
                return g;
        }
        return nullptr;
    }
    // Clears the selection first, so the result doesn't depend on what the previous case left
    // selected.
    void selectAlone(const ObjectPtr& item)
    {
        outline->deselectAll();
        outline->selectRow(outline->rowForItem(item), false);
    }
    // Hands the key straight to the outline's handler, without focus or an event loop. The result
    // tells whether the outline took the key.
    bool pressDelete()
    {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        return outline->handleKeyDownEvent(*outline->outlineView(), &key);
    }
};

TEST_F(SourceOutlineTest, InPlaceEditingIsRefusedWhereTheNameIsFixed)
{
    auto& view = *outline->outlineView();
    const ObjectPtr ungrouped = controller->masterCatalog()->ungroupedVideoSourceGroup();
    const struct {
        ObjectPtr item;
        bool editable;
    } cases[] = {{OutlineViewDataSource::topLevelTapesItem(), false},
                 {OutlineViewDataSource::topLevelGroupsItem(), false},
                 {ungrouped, false},
                 {tape(QStringLiteral("locked")), false},
                 {tape(QStringLiteral("open")), true},
                 {tapeGroup(QStringLiteral("Trips")), true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(c.item);
        // A null event stands for an edit that no mouse click started, so the answer depends on
        // the item alone.
        EXPECT_EQ(outline->shouldEditTableColumn(view, c.item, nullptr), c.editable)
            << outline->dataSource()->objectValueForItem(c.item).toStdString();
    }
    // Through the view: editing the locked tape's row opens no editor.
    const QModelIndex locked = outline->dataSource()->indexForItem(tape(QStringLiteral("locked")));
    // Calling edit on the view skips the outline's own question above, which shows that the view
    // honours the same rule.
    view.edit(locked);
    EXPECT_FALSE(view.isEditing());
}

TEST_F(SourceOutlineTest, DoubleClickNearTheLeftEdgeOfASmartGroupOpensItsEditor)
{
    auto& view = *outline->outlineView();
    // Not part of the catalog: the decision needs only the item and the click position.
    const auto smart = std::make_shared<FakeSmartGroup>();
    // The point is in viewport coordinates with a fixed height of 5; only x matters here. The
    // result is whether the name should be edited in place.
    const auto doubleClickAt = [&](int x) {
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(x, 5),
                          view.viewport()->mapToGlobal(QPointF(x, 5)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        return outline->shouldEditTableColumn(view, smart, &click);
    };
    // At 20 the click counts as one on the icon side: no name editing, and the group's editor is
    // requested instead. At 120 it is on the name and the usual editing goes ahead.
    EXPECT_FALSE(doubleClickAt(20));
    EXPECT_EQ(smartEdits, 0); // opened after the event, not during it
    endPass();
    EXPECT_EQ(smartEdits, 1);
    EXPECT_TRUE(doubleClickAt(120));
    EXPECT_TRUE(outline->shouldEditTableColumn(view, smart, nullptr));
    // Another pass shows that neither the click on the name nor the edit without an event has
    // queued a second opening.
    endPass();
    EXPECT_EQ(smartEdits, 1);
}

TEST_F(SourceOutlineTest, DeleteKeyFollowsTheDeleteCommandsRule)
{
    const ObjectPtr ungrouped = controller->masterCatalog()->ungroupedVideoSourceGroup();
    const struct {
        ObjectPtr item;
        bool handled;
    } cases[] = {{tape(QStringLiteral("locked")), false}, // a locked tape is not trashed
                 {OutlineViewDataSource::topLevelTapesItem(), false},
                 {tape(QStringLiteral("open")), true},
                 {tapeGroup(QStringLiteral("Trips")), true},
                 {ungrouped, true}}; // its sheet says why it stays
    // Goes up only for handled cases, so a refused key that still reached the delete hook would
    // fail the comparison.
    int expectedDeletes = 0;
    for (const auto& c : cases) {
        selectAlone(c.item);
        EXPECT_EQ(pressDelete(), c.handled)
            << outline->dataSource()->objectValueForItem(c.item).toStdString();
        expectedDeletes += c.handled ? 1 : 0;
        EXPECT_EQ(deletes, expectedDeletes);
    }
    // Other keys must be reported as not handled, leaving them to the view.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(outline->handleKeyDownEvent(*outline->outlineView(), &letter));
}

TEST_F(SourceOutlineTest, IconsFollowKindAndLock)
{
    // Images are compared by cacheKey, which copies of one image share. The test therefore asks
    // for the controller's very image, not one that merely looks the same.
    EXPECT_EQ(outline->iconForItem(tape(QStringLiteral("open"))).cacheKey(),
              controller->tapeImage().cacheKey());
    EXPECT_EQ(outline->iconForItem(tape(QStringLiteral("locked"))).cacheKey(),
              controller->tapeLockedImage().cacheKey());
    EXPECT_EQ(outline->iconForItem(tapeGroup(QStringLiteral("Trips"))).cacheKey(),
              controller->tapeGroupImage().cacheKey());
    EXPECT_EQ(outline->iconForItem(RQVideoSourceGroup::createWithRemovableMediaPath("/media/x")).cacheKey(),
              controller->dvdImage().cacheKey());
    EXPECT_EQ(outline->iconForItem(std::make_shared<FakeSmartGroup>()).cacheKey(),
              controller->smartGroupImage().cacheKey());
    EXPECT_EQ(outline->iconForItem(OutlineViewDataSource::topLevelGroupsItem()).cacheKey(),
              controller->groupImage().cacheKey());
}

TEST_F(SourceOutlineTest, ExpandedItemsAreRememberedForTheNextOutline)
{
    auto& view = *outline->outlineView();
    // SetUp expanded everything, so the outline is closed first and the saved list holds just the
    // two items opened here.
    view.collapseAll();
    outline->expandItem(OutlineViewDataSource::topLevelTapesItem());
    outline->expandItem(tapeGroup(QStringLiteral("Trips")));
    const QStringList saved = platform::UserDefaults::standardUserDefaults()
                                  .objectForKey(RQSourceOutline::kExpandedItemsKey)
                                  .toStringList();
    // Items are saved as texts, groups by position from 0: Ungrouped is 0 and Trips is 1.
    EXPECT_EQ(saved, QStringList({"Tapes", "tapeGroup:1"}));

    // A second outline on the same controller has only the saved list to go by. Ungrouped, which
    // was not in it, must stay closed.
    RQSourceOutline next(*controller);
    EXPECT_TRUE(next.isItemExpanded(OutlineViewDataSource::topLevelTapesItem()));
    EXPECT_TRUE(next.isItemExpanded(tapeGroup(QStringLiteral("Trips"))));
    EXPECT_FALSE(next.isItemExpanded(controller->masterCatalog()->ungroupedVideoSourceGroup()));
    // The second outline's widget is deleted by hand while the outline object itself is still
    // alive on the stack.
    delete next.widget();
}

TEST_F(SourceOutlineTest, RightClickSelectsTheRowAloneAndTabEndsEditingInPlace)
{
    auto& view = *outline->outlineView();
    // A definite size and a visible view give visualRect a real row to point at.
    view.resize(300, 400);
    view.show();
    const ObjectPtr open = tape(QStringLiteral("open"));
    // Another row is selected beforehand, so the right click has something to replace.
    selectAlone(tape(QStringLiteral("locked")));
    const QModelIndex openIndex = outline->dataSource()->indexForItem(open);
    // Asking for the menu is what moves the selection to the row under the pointer.
    QMenu* menu = view.menuForEvent(view.visualRect(openIndex).center());
    EXPECT_EQ(menu->title(), QStringLiteral("Clip"));
    EXPECT_EQ(outline->selectedRows(), std::vector<int>{outline->rowForItem(open)});

    view.editNameInOutlineView();
    ASSERT_TRUE(view.isEditing());
    // The item view creates its line edit as a child of the viewport, so it can be found there
    // once editing has begun.
    auto* editor = view.viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("renamed"));
    // Tab commits the text but must not carry on to the next row, which is why the current index
    // is compared at the end.
    QTest::keyClick(editor, Qt::Key_Tab);
    endPass();
    EXPECT_FALSE(view.isEditing());
    EXPECT_EQ(std::dynamic_pointer_cast<RQVideoSource>(open)->name(), QStringLiteral("renamed"));
    EXPECT_EQ(view.currentIndex(), openIndex);
}

TEST_F(SourceOutlineTest, TheSelectedRowAgainWithoutExtendingLeavesItSelectedAlone)
{
    const int open = outline->rowForItem(tape(QStringLiteral("open")));
    const int locked = outline->rowForItem(tape(QStringLiteral("locked")));
    selectAlone(tape(QStringLiteral("locked")));
    // With extending on, the row is added to the selection and becomes the current one, while
    // locked stays selected.
    outline->selectRow(open, true);
    ASSERT_EQ(outline->selectedRows().size(), 2u);
    ASSERT_EQ(outline->selectedRow(), open);

    // The row asked for is already current and selected. Taking that as nothing to do would leave
    // locked selected too.
    outline->selectRow(open, false);
    EXPECT_EQ(outline->selectedRows(), std::vector<int>{open});
    // Extending with a row that is already selected keeps it selected; it doesn't toggle it off.
    outline->selectRow(open, true);
    EXPECT_EQ(outline->selectedRows(), std::vector<int>{open});
    // Two equal row numbers would make the checks above meaningless.
    EXPECT_NE(open, locked);
}

TEST_F(SourceOutlineTest, ContextMenuItemsFollowTheirRulesAsTheSelectionChanges)
{
    QMenu* menu = outline->outlineView()->defaultMenu();
    // The actions carry their command names as object names; findChild gives null if the menu has
    // no such entry.
    QAction* editName = menu->findChild<QAction*>(QStringLiteral("editNameInOutlineView:"));
    QAction* deleteDV = menu->findChild<QAction*>(QStringLiteral("deleteOriginalCapturedClips:"));
    ASSERT_TRUE(editName && deleteDV);

    selectAlone(tape(QStringLiteral("open")));
    // Menu items are updated after the event pass, not at the selection change, so each case needs
    // this before it reads isEnabled.
    endPass();
    EXPECT_TRUE(editName->isEnabled());
    EXPECT_FALSE(deleteDV->isEnabled()) << "no captured clips";
    // Switching from an editable tape to a locked one and on to a group shows that the state
    // follows the selection both ways, off and on again.
    selectAlone(tape(QStringLiteral("locked")));
    endPass();
    EXPECT_FALSE(editName->isEnabled());
    selectAlone(tapeGroup(QStringLiteral("Trips")));
    endPass();
    EXPECT_TRUE(editName->isEnabled());
    selectAlone(RQOutlineTopLevelItem::tapes());
    endPass();
    EXPECT_FALSE(editName->isEnabled());
}

} // namespace

// Each user action is one undo step, titled by what the user did, both ways.
#include "app/cliparea/MultiVideoClipViewController.h"
#include "app/cliparea/RQContainerTableClipViewController.h"
#include "app/cliparea/RQVideoClipMatrix.h"
#include "app/cliparea/SingleContainerVideoClipViewController.h"
#include "app/outline/OutlineViewDataSource.h"
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "panels/RQDateChangeController.h"
#include "panels/RQNewGroupController.h"
#include "panels/RQNewTapeController.h"
#include "platform/UndoManager.h"
#include "tests/app/AssembledApplication.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTimeZone>

#include <functional>

namespace {

using platform::ObjectPtr;

// Fixture that carries out user actions through focus, keys, menu commands and drops, so that each
// one registers its undo step the way it does for a user. The helpers build on each other:
// select() makes an item current, renameInOutline() opens the editor for it and typeAndReturn()
// completes the edit.
class UndoTitles : public AssembledApplicationTest {
protected:
    void SetUp() override
    {
        AssembledApplicationTest::SetUp();
        // A fatal failure in the base SetUp() returns only from that method, so without this check
        // the lines below could use a window that was never made.
        if (HasFatalFailure())
            return;
        // Fixes the date format, so that the typed "2004-07-02 09:00" is read the same way under
        // any regional setting.
        platform::UserDefaults::standardUserDefaults().setString(
            QStringLiteral("%Y-%m-%d %H:%M"), QStringLiteral("NSShortTimeDateFormatString"));
        window->showWindow();
        endPass();
    }

    void select(const ObjectPtr& item)
    {
        // An item inside a collapsed parent has no row, so everything is expanded before the row
        // is looked up.
        outlineView()->expandAll();
        outlineView()->deselectAll();
        outlineView()->selectRow(window->outline()->rowForItem(item), false);
        endPass();
    }
    QAction* menuItem(const char* name) const
    {
        // Gives nullptr for an unknown name, and the callers use the result unchecked.
        return mainWindow()->findChild<QAction*>(QString::fromLatin1(name));
    }
    // Types into whatever has the focus, then Return.
    static void typeAndReturn(const QString& text)
    {
        // Kept for all the keys, so that they go to one widget even if the focus moves meanwhile.
        // Ctrl+A makes the text replace the present name instead of adding to it.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focused, text);
        QTest::keyClick(focused, Qt::Key_Return);
        endPass();
    }
    void renameInOutline(const ObjectPtr& item, const QString& name)
    {
        select(item);
        outlineView()->setFocus();
        menuItem("editNameInOutlineViewMenuItem")->trigger();
        endPass();
        // If no editor had opened, the keys of typeAndReturn() would go to the outline itself.
        ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << "the name is edited";
        typeAndReturn(name);
    }
    // A drag from the outline's own rows onto a row, as the window system delivers it.
    bool dragInOutline(const ObjectPtr& dragged, const ObjectPtr& onto)
    {
        OutlineViewDataSource* ds = outlineView()->dataSource();
        // The mime data is owned here and must outlive the events, which carry only a pointer to
        // it.
        std::unique_ptr<QMimeData> data(ds->writeItems({dragged}));
        return dropOnRow(onto, data.get(), Qt::MoveAction, true);
    }
    // Onto the row, or on its upper edge (in front of its item).
    bool dropOnRow(const ObjectPtr& onto, const QMimeData* data, Qt::DropActions offered,
                   bool upperEdge = false)
    {
        outlineView()->expandAll();
        // Needs the expanded outline, as a hidden row has an empty rectangle.
        const QRect row = outlineView()->visualRect(outlineView()->dataSource()->indexForItem(onto));
        // The height within the row decides between "onto" and "in front of". For a row 20 pixels
        // high with its top at 40, the upper edge gives 41 and the centre 49.
        const QPoint at = upperEdge ? QPoint(row.center().x(), row.top() + 1) : row.center();
        QDragEnterEvent enter(at, offered, data, Qt::LeftButton, Qt::NoModifier);
        // Item views take their drag events through the viewport, so enter, move and drop are sent
        // there, in the order a real drag has.
        QCoreApplication::sendEvent(outlineView()->viewport(), &enter);
        QDragMoveEvent move(at, offered, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(outlineView()->viewport(), &move);
        // A refused move ends the drag: a drop is not delivered where the target did not accept
        // it.
        if (!move.isAccepted())
            return false;
        QDropEvent drop(at, offered, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(outlineView()->viewport(), &drop);
        endPass();
        return drop.isAccepted();
    }
    SingleContainerVideoClipViewController* shownSection() const
    {
        // The first section only, or nullptr when the clip browser is not shown or has no
        // sections.
        auto* browser = dynamic_cast<MultiVideoClipViewController*>(window->currentClipViewController());
        return browser && !browser->activeSections().empty() ? browser->activeSections()[0] : nullptr;
    }
    std::shared_ptr<RQClipGroup> groupNamed(const RQVideoClipContainerPtr& parent, const QString& name) const
    {
        // Searches the direct children only. A child with the right name that is no clip group
        // also gives nullptr.
        for (const auto& child : parent->clipContainers())
            if (child->name() == name)
                return std::dynamic_pointer_cast<RQClipGroup>(child);
        return nullptr;
    }
};

TEST_F(UndoTitles, EveryUserActionIsOneStepTitledByTheAction)
{
    // Filled in by the steps and captured by reference, so later steps depend on earlier ones. The
    // pointers stay in use after their creation was undone and redone, which means that redo has
    // to bring back the same objects.
    std::shared_ptr<RQVideoTape> tape;
    std::shared_ptr<RQClipGroup> beach, dunes;
    struct Step {
        const char* action; // the title after "Undo " and "Redo "
        std::function<void()> perform;
    };
    // The order matters, since each step works on what the one before left: both groups must exist
    // before one is moved, and both clips before one is deleted.
    const Step steps[] = {
        {"New Tape",
         [&] {
             window->newTapeMenuItem()->trigger();
             endPass();
             ASSERT_NE(openSheetOf<RQNewTapeController>(), nullptr);
             typeAndReturn(QStringLiteral("Summer"));
             tape = tapeNamed(QStringLiteral("Summer"));
             ASSERT_NE(tape, nullptr);
             // Two clips to work with, outside the user's steps.
             window->undoManager()->disableUndoRegistration();
             // If these additions were registered, they would get into the undo stack and "New
             // Tape" would no longer be the latest step on its own.
             for (const char* name : {"one", "two"}) {
                 auto clip = RQVideoClip::create();
                 clip->setName(QString::fromLatin1(name));
                 clip->setDateRecorded(QDateTime(QDate(2004, 7, 1), QTime(9, 0), QTimeZone::utc()));
                 tape->addToClips(clip);
             }
             // Pairs with the disable call above; without it none of the later steps would be
             // recorded.
             window->undoManager()->enableUndoRegistration();
             endPass();
         }},
        {"Video Tape Name Change", [&] { renameInOutline(tape, QStringLiteral("Trip")); }},
        {"Video Tape Name Change",
         [&] {
             // In the clip area's table of tapes.
             select(RQOutlineTopLevelItem::tapes());
             auto* tapes =
                 dynamic_cast<RQContainerTableClipViewController*>(window->currentClipViewController());
             ASSERT_NE(tapes, nullptr);
             QTableView* table = tapes->tableView();
             table->setFocus();
             // The tape made by the first step is the only one, so its name is in the first cell.
             table->edit(table->model()->index(0, 0));
             ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
             typeAndReturn(QStringLiteral("Trip 2"));
             ASSERT_EQ(tape->name(), QStringLiteral("Trip 2"));
         }},
        {"New Group",
         [&] {
             select(tape);
             menuItem("addNewGroupMenuItem")->trigger();
             endPass();
             ASSERT_NE(openSheetOf<RQNewGroupController>(), nullptr);
             typeAndReturn(QStringLiteral("Beach"));
             beach = groupNamed(tape, QStringLiteral("Beach"));
             ASSERT_NE(beach, nullptr);
         }},
        {"New Group",
         [&] {
             select(tape);
             menuItem("addNewGroupMenuItem")->trigger();
             endPass();
             typeAndReturn(QStringLiteral("Dunes"));
             // The second group gives "Move Group" an order to change.
             dunes = groupNamed(tape, QStringLiteral("Dunes"));
             ASSERT_NE(dunes, nullptr);
         }},
        {"Group Name Change", [&] { renameInOutline(beach, QStringLiteral("Shore")); }},
        {"Add Clips to Group",
         [&] {
             select(tape);
             ASSERT_NE(shownSection(), nullptr);
             shownSection()->selectVideoClips(tape->allClips());
             endPass();
             // The drag data comes from the clip area's own selection, as it would if the user
             // dragged the two clips.
             std::unique_ptr<QMimeData> data(shownSection()->imageMatrix()->mimeDataForSelection());
             ASSERT_TRUE(dropOnRow(beach, data.get(), Qt::CopyAction | Qt::MoveAction));
             ASSERT_EQ(beach->allClips().size(), 2u);
         }},
        {"Move Group",
         [&] {
             // Dropped on the upper edge of Beach's row: in front of it.
             ASSERT_TRUE(dragInOutline(dunes, beach));
             ASSERT_EQ(tape->clipContainers().front(), dunes);
         }},
        {"Date Recorded Changes",
         [&] {
             auto* sheet = new RQDateChangeController(*window);
             sheet->setVideoClips(tape->allClips());
             sheet->displayOurWindow();
             // One day later than the date both clips were given, so there is a real change to
             // record.
             sheet->setObjectValue(QStringLiteral("2004-07-02 09:00"),
                                   RQDateChangeController::proposedDateRecordedKey(), 0);
             sheet->updateButtonClicked();
             endPass();
         }},
        {"Delete Clip",
         [&] {
             select(tape);
             shownSection()->selectVideoClips({tape->allClips().front()});
             endPass();
             // Delete acts on the focused widget, and selecting the tape may have left the focus
             // in the outline.
             shownSection()->imageMatrix()->setFocus();
             pressKeys(QKeySequence(Qt::Key_Delete));
             ASSERT_EQ(tape->allClips().size(), 1u);
         }},
        {"Delete Group",
         [&] {
             select(dunes);
             menuItem("deleteMenuItem")->trigger();
             endPass();
             // Of the two groups only the one now named Shore is left.
             ASSERT_EQ(tape->clipContainers().size(), 1u);
         }},
    };
    const auto undo = window->undoManager();
    // For "New Tape" the titles run "Undo New Tape", then "Redo New Tape" after undoing, then
    // "Undo New Tape" again after redoing. Ending with the redo leaves the result in place for the
    // next step.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.action);
        const QString title = QString::fromLatin1(step.action);
        step.perform();
        // An ASSERT that fails inside a step leaves only its lambda, so the loop must stop here
        // before later steps use null pointers.
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_EQ(undo->undoMenuItemTitle(), QStringLiteral("Undo ") + title);
        pressKeys(QKeySequence::Undo);
        EXPECT_EQ(undo->redoMenuItemTitle(), QStringLiteral("Redo ") + title);
        // Spelled out because the standard redo sequence is a different key on some platforms.
        pressKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        EXPECT_EQ(undo->undoMenuItemTitle(), QStringLiteral("Undo ") + title);
    }
}

} // namespace

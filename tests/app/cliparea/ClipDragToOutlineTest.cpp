// Clips dragged from the clip matrix onto the outline, with the application
// assembled as the entry function does: the real outline, the real clip
// browser, the real import controller and DV files imported through it.
#include "app/cliparea/MultiVideoClipViewController.h"
#include "app/cliparea/RQClipAreaServices.h"
#include "app/cliparea/RQVideoClipMatrix.h"
#include "app/cliparea/SingleContainerVideoClipViewController.h"
#include "app/import/ClipImportController.h"
#include "app/outline/OutlineViewDataSource.h"
#include "app/outline/RQSourceOutline.h"
#include "app/outline/RQVideoSourceOutlineView.h"
#include "app/shell/MainWindowController.h"
#include "catalog/files/RQClipFileService.h"
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "catalog/support/Prefs.h"
#include "platform/UndoManager.h"
#include "tests/app/AssembledApplication.h"
#include "tests/support/EventLoop.h"
#include "tests/support/dv/DVFixture.h"
#include "widgets/PopUpImage.h"
#include "widgets/RQRecordingAlertService.h"
#include "widgets/RQWhiteHighlightTextFieldCell.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each test starts with two empty tapes, Holiday and Other, shown in a real main window. The
// helpers cover the user's steps: write DV files, drop something on an outline row, select a row,
// click a cell in the matrix. They build on one another, so importing is itself a drop on the
// outline.
class ClipDragToOutline : public AssembledApplicationTest {
protected:
    void SetUp() override
    {
        AssembledApplicationTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before the window is used.
        if (HasFatalFailure())
            return;
        Prefs::sharedPrefs().setCreatesCompressedMoviesWhenImporting(false);
        mainWindow()->resize(900, 600);
        window->showWindow();
        // The tapes are added after this line because addTape() reloads the outline through this
        // pointer.
        outline = dynamic_cast<RQSourceOutline*>(window->outline());
        ASSERT_NE(outline, nullptr);
        holiday = addTape(QStringLiteral("Holiday"));
        other = addTape(QStringLiteral("Other"));
        endPass();
    }

    // The reload comes last, so the outline reads a group that already holds the tape. Without a
    // row for the tape, indexForItem() would have nothing to find later.
    std::shared_ptr<RQVideoTape> addTape(const QString& name)
    {
        auto tape = RQVideoTape::create();
        catalog()->setupNewVideoSource(tape, name);
        catalog()->addToVideoSourceCache(tape);
        catalog()->ungroupedVideoSourceGroup()->addToVideoSources(tape);
        outline->reloadData();
        return tape;
    }

    // The number sets the file name, the recording time and the timecode, so two files are never
    // mistaken for the same footage: 1 gives "Clip 1.dv", recorded on 1 May at 10:01. It is also
    // the day of the month, so it has to stay between 1 and 31.
    QString writeDV(int n)
    {
        rqtest::DVFixture dv;
        dv.recordings = {rqtest::DVRecording{6, QDateTime(QDate(2006, 5, n), QTime(10, n, 0), Qt::LocalTime),
                                             rqtest::DVTimecodeValue{0, n, 0, 0}}};
        const QString path = QDir(footage.path()).filePath(QStringLiteral("Clip %1.dv").arg(n));
        dv.writeRaw(path);
        return path;
    }

    RQVideoSourceOutlineView* view() const { return outline->outlineView(); }
    QPoint rowCentre(const platform::ObjectPtr& item) const
    {
        // A row under a collapsed parent has an empty visual rectangle, and its centre would point
        // at no row. The result is in viewport coordinates, which is what dropOn() needs for its
        // events.
        view()->expandAll();
        return view()->visualRect(view()->dataSource()->indexForItem(item)).center();
    }

    // A drag over the outline and a drop at the item's row, as the window system delivers them.
    bool dropOn(const platform::ObjectPtr& item, const QMimeData* data, Qt::DropActions offered)
    {
        const QPoint at = rowCentre(item);
        QDragEnterEvent enter(at, offered, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view()->viewport(), &enter);
        QDragMoveEvent move(at, offered, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view()->viewport(), &move);
        // An event can be accepted and still carry IgnoreAction, so both are checked. A refused
        // drag ends with a leave event and no drop, and the caller gets false.
        if (!move.isAccepted() || move.dropAction() == Qt::IgnoreAction) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(view()->viewport(), &leave);
            return false;
        }
        QDropEvent drop(at, offered, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view()->viewport(), &drop);
        // Work the drop has put off until the next pass is done before the caller looks at the
        // result.
        rqtest::endPass();
        return drop.isAccepted();
    }

    // Returns void because the fatal ASSERT macros can only be used in such functions. The import
    // sheet is opened by the drop itself and then found by its controller's class.
    void importTwoClipsByDrop()
    {
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(writeDV(1)), QUrl::fromLocalFile(writeDV(2))});
        ASSERT_TRUE(dropOn(holiday, &files, Qt::CopyAction));
        QWidget* sheet = RQWindowController::findWindowForControllerClass<ClipImportController>();
        // The QPointer turns null when the controller is deleted, and that is how the end of the
        // import is noticed below.
        QPointer<ClipImportController> controller =
            sheet ? qobject_cast<ClipImportController*>(RQWindowController::delegateOfWindow(sheet))
                  : nullptr;
        ASSERT_TRUE(controller);
        // Switched off on the sheet as well as in the preferences, so the import does not depend
        // on how the box starts out.
        controller->outlets().compressClipsDuringImportingCB->setChecked(false);
        controller->outlets().importOrCloseButton->click();
        // One click has to be enough: the import runs and the controller goes away without further
        // input, within 60 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.isNull(); }, 60000));
        rqtest::endPass();
        ASSERT_EQ(holiday->allClips().size(), 2u);
    }

    void selectInOutline(const platform::ObjectPtr& item)
    {
        // Expanded first, because an item under a collapsed parent has no row number to select.
        view()->expandAll();
        view()->selectRow(view()->rowForIndex(view()->dataSource()->indexForItem(item)), false);
        rqtest::endPass();
    }

    // Null when the clip area shows another kind of controller or a browser without sections.
    // Otherwise it is the matrix of the first section, which is enough while one tape is selected.
    RQVideoClipMatrix* shownMatrix() const
    {
        auto* browser = dynamic_cast<MultiVideoClipViewController*>(window->currentClipViewController());
        return browser && !browser->activeSections().empty() ? browser->activeSections()[0]->imageMatrix()
                                                             : nullptr;
    }

    void click(RQVideoClipMatrix* matrix, int cell, Qt::KeyboardModifiers modifiers = {})
    {
        const QPointF at = matrix->layout().cellFrame(cell).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, matrix->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, modifiers);
        QMouseEvent release(QEvent::MouseButtonRelease, at, matrix->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(matrix, &press);
        QCoreApplication::sendEvent(matrix, &release);
        // A plain click selects only after about a tenth of a second, so 150 ms lets the selection
        // settle before the next click or check.
        QTest::qWait(150);
        rqtest::endPass();
    }

    // Belongs to the window; the fixture only borrows it.
    RQSourceOutline* outline = nullptr;
    std::shared_ptr<RQVideoTape> holiday, other;
    // Removed with its files when the fixture goes, so the imported footage stays readable for the
    // whole test.
    QTemporaryDir footage;
};

// One and the same drag data is offered to two tapes and then to a group. It carries file URLs
// next to the clip marker, and plain DV files dropped on a tape open the import sheet, so the
// outline has to go by the marker and not by the files.
TEST_F(ClipDragToOutline, ClipsDroppedOnAGroupJoinItAndAreNeverImportedAgain)
{
    importTwoClipsByDrop();
    auto group = RQClipGroup::create();
    group->setName(QStringLiteral("Best"));
    holiday->addToClipContainers(group);
    // The group needs a row before anything can be dropped on it.
    outline->reloadData();

    selectInOutline(holiday);
    RQVideoClipMatrix* matrix = shownMatrix();
    ASSERT_NE(matrix, nullptr);
    ASSERT_EQ(matrix->videoClips().size(), 2u);
    click(matrix, 0);
    // The first click has settled and left the anchor on cell 0, so Shift extends the selection
    // from 0 to 1.
    click(matrix, 1, Qt::ShiftModifier);
    ASSERT_EQ(window->selectedVideoClips(), holiday->displayClips());

    // What the matrix's drag carries: the clip marker and the clips' DV files.
    std::unique_ptr<QMimeData> data(matrix->mimeDataForSelection());
    // One URL for each imported clip. If they were missing, the check for a second import further
    // down would prove nothing.
    ASSERT_EQ(data->urls().size(), 2);
    // Taken from the real delegate, so the outline is offered the same operations as in a real
    // drag.
    const Qt::DropActions offered = matrix->delegate()->possibleSourceDragOperations();

    EXPECT_FALSE(dropOn(other, data.get(), offered)) << "clips never land on a tape";
    // The clips' own tape refuses them just as a foreign one does.
    EXPECT_FALSE(dropOn(holiday, data.get(), offered));
    EXPECT_EQ(other->allClips().size(), 0u);
    EXPECT_FALSE(view()->dataSource()->placeholderTape()) << "a clip drag offers no New Tape";

    ASSERT_TRUE(dropOn(group, data.get(), offered));
    // Joining a group shares the clips: the group lists the same two and the tape keeps both.
    EXPECT_EQ(group->allClips(), holiday->allClips());
    EXPECT_EQ(holiday->allClips().size(), 2u);
    EXPECT_FALSE(openSheetOf<ClipImportController>()) << "the DV files are not imported again";
    EXPECT_TRUE(alerts->alerts().empty());
}

} // namespace

namespace {

// Renaming in the outline and undoing it: the outline row and the clip area's
// title show the current name at once, without a click.
TEST_F(ClipDragToOutline, RenameAndItsUndoReachTheOutlineRowAndTheTitle)
{
    // A clip made by hand is enough here, since only the count in the title depends on it.
    auto clip = RQVideoClip::create();
    clip->setName(QStringLiteral("Beach"));
    holiday->addToClips(clip);
    rqtest::endPass();
    selectInOutline(holiday);
    auto* browser = dynamic_cast<MultiVideoClipViewController*>(window->currentClipViewController());
    ASSERT_TRUE(browser && browser->activeSections().size() == 1);
    QLabel* title = browser->activeSections()[0]->titleTF();
    EXPECT_EQ(title->text(), QStringLiteral("Holiday (1 clips - 0 filtered)"));

    OutlineViewDataSource* ds = view()->dataSource();
    const QModelIndex row = ds->indexForItem(holiday);
    std::vector<QModelIndex> repainted;
    QObject::connect(
        ds, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
            // dataChanged reports a range of rows, so the tape's row counts as repainted when it
            // lies anywhere between the two ends under the same parent.
            if (from.parent() == row.parent() && from.row() <= row.row() && row.row() <= to.row())
                repainted.push_back(from);
        });
    // The "%2" in the name is deliberate input: a title put together with chained QString::arg()
    // calls would replace it with a count, and the comparison below would fail.
    ASSERT_TRUE(ds->setData(row, QStringLiteral("Trip %2 x"), Qt::EditRole));
    rqtest::endPass();
    EXPECT_EQ(title->text(), QStringLiteral("Trip %2 x (1 clips - 0 filtered)"));

    // Forgets the repaint caused by the rename, so that what is recorded from here on comes from
    // the undo.
    repainted.clear();
    ASSERT_TRUE(window->undoManager()->canUndo());
    pressKeys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(holiday->name(), QStringLiteral("Holiday"));
    EXPECT_FALSE(repainted.empty()) << "the row is told its text changed";
    // The index is looked up again, because a plain QModelIndex is not kept up to date by its
    // model.
    EXPECT_EQ(ds->data(ds->indexForItem(holiday)).toString(), QStringLiteral("Holiday"));
    EXPECT_EQ(title->text(), QStringLiteral("Holiday (1 clips - 0 filtered)"));
}

} // namespace

namespace {

TEST_F(ClipDragToOutline, AddButtonPopsItsMenuFromTheArrowKeys)
{
    PopUpImage* add = window->addPopUpButton();
    ASSERT_NE(add, nullptr);
    ASSERT_EQ(add->menu(), window->addPopUpMenu());
    for (int key : {Qt::Key_Down, Qt::Key_Up}) {
        bool shown = false;
        // Queued before the key press, because a menu that runs its own event loop would keep
        // keyClick() from returning until it is closed. The timer then fires inside that loop,
        // notes that the menu is visible and closes it.
        QTimer::singleShot(0, add->menu(), [&] {
            shown = add->menu()->isVisible();
            add->menu()->close();
        });
        add->setFocus();
        QTest::keyClick(add, Qt::Key(key));
        // Gives the timer a chance to fire if the key press returned without running an event
        // loop.
        QTest::qWait(20);
        EXPECT_TRUE(shown) << key;
    }
}

// What the window looks like: outline rows in the window's font, the name
// editor readable on a selected row, the tables' white-highlight cell, a
// section title that keeps its counts in a narrow window.
TEST_F(ClipDragToOutline, OutlineTablesAndTitleStayReadable)
{
    EXPECT_EQ(view()->font().pointSizeF(), QApplication::font().pointSizeF());

    selectInOutline(holiday);
    QStyleOptionViewItem option;
    option.initFrom(view());
    // Deleting the editor early is fine although the viewport is its parent: a destroyed child
    // widget takes itself off its parent's list.
    std::unique_ptr<QWidget> editor(view()->itemDelegate()->createEditor(
        view()->viewport(), option, view()->dataSource()->indexForItem(holiday)));
    ASSERT_TRUE(editor);
    const QPalette palette = editor->palette();
    EXPECT_GT(palette.color(QPalette::Active, QPalette::Highlight).alpha(), 0) << "selected text is seen";
    // Equal colours would make the name being edited invisible.
    EXPECT_NE(palette.color(QPalette::Active, QPalette::Text),
              palette.color(QPalette::Active, QPalette::Base));

    // The tapes heading shows a table instead of a clip browser, hence the cast to an item view.
    selectInOutline(RQOutlineTopLevelItem::tapes());
    auto* table = window->currentClipViewController()->clipViewForDisplay();
    auto* tableView = qobject_cast<QAbstractItemView*>(table);
    ASSERT_NE(tableView, nullptr);
    EXPECT_TRUE(qobject_cast<RQWhiteHighlightTextFieldCell*>(tableView->itemDelegate()));

    auto clip = RQVideoClip::create();
    holiday->setName(QStringLiteral("A tape with a rather long name for a narrow window"));
    holiday->addToClips(clip);
    rqtest::endPass();
    selectInOutline(holiday);
    // Narrowed only after the tape is shown, so an existing title has to adapt to the new width.
    window->mainWindow()->resize(420, 400);
    rqtest::endPass();
    auto* browser = dynamic_cast<MultiVideoClipViewController*>(window->currentClipViewController());
    ASSERT_TRUE(browser && browser->activeSections().size() == 1);
    QLabel* title = browser->activeSections()[0]->titleTF();
    const QString full =
        QStringLiteral("A tape with a rather long name for a narrow window (1 clips - 0 filtered)");
    EXPECT_EQ(title->toolTip(), full);
    // Only the name may be shortened; the counts at the end stay whole, and the full text moves to
    // the tool tip.
    EXPECT_TRUE(title->text().endsWith(QStringLiteral("(1 clips - 0 filtered)")))
        << title->text().toStdString();
    // The title's right edge in viewport coordinates. mapTo() requires the viewport to be an
    // ancestor of the title.
    const QPoint right = title->mapTo(browser->videoClipView()->viewport(), QPoint(title->width(), 0));
    EXPECT_LE(right.x(), browser->videoClipView()->viewport()->width()) << "the title is not cut at the edge";
}

} // namespace

/*
 * Drives a clip matrix with hand-made mouse, key and drag events and checks the selection,
 * notices, layout, moves, dragged files and menu that come of it. MatrixFixture puts the matrix in
 * a scroll area of known width, fills its model with generated clips and counts its selection
 * notices, while the delegate writes down moves and deletions without carrying them out, so clip
 * indexes stay valid throughout a test. Two delays shape the tests: a plain click selects only
 * after a short timer, and notices arrive in the next pass of the event loop. Counts are therefore
 * read after a wait or after rqtest::endPass().
 */
#include "app/cliparea/RQClipAreaServices.h"
#include "app/cliparea/RQVideoClipMatrix.h"
#include "app/cliparea/RQVideoClipMatrixDelegate.h"
#include "platform/FileCreationDate.h"
#include "platform/NotificationCenter.h"
#include "tests/app/ClipAreaFixture.h"
#include "tests/support/EventLoop.h"
#include "widgets/RQTitledVideoClipCell.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QFile>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Expected widths and drop points rest on this size. A quarter of a cell is 32 points wide, so an
// x of 10 lies in the left quarter and one 5 points from the right edge lies in the right quarter.
const QSizeF kCell(128, 108);

// Drags are recorded, not run: offscreen drags do not run.
class TestMatrix : public RQVideoClipMatrix {
public:
    // Grows by one for each drag the matrix would have started.
    int drags = 0;

protected:
    void startDrag() override { ++drags; }
};

// Stands in for the controller behind a matrix. The container stays null until a test sets it,
// which the drop tests do because the matrix compares containers to tell a reordering from a
// foreign drag.
struct RecordingDelegate : RQVideoClipMatrixDelegate {
    RQVideoClipContainerPtr container;
    int deletes = 0;
    std::vector<std::tuple<int, RQVideoClipList, RQVideoClipPtr>> moves; // side, clips, target

    Qt::DropActions possibleSourceDragOperations() const override { return Qt::CopyAction | Qt::MoveAction; }
    // The incremented count is never zero here, so the result converts to true and the deletion
    // counts as handled.
    bool handleDeleteAction(RQVideoClipMatrix*) override { return ++deletes; }
    bool moveClipsBeforeClip(const RQVideoClipList& clips, const RQVideoClipPtr& clip) override
    {
        // Sides use the same numbers as dragSide(): -1 before the clip, 1 after it. Returning true
        // reports the move as done although the clips stay where they are.
        moves.emplace_back(-1, clips, clip);
        return true;
    }
    bool moveClipsAfterClip(const RQVideoClipList& clips, const RQVideoClipPtr& clip) override
    {
        moves.emplace_back(1, clips, clip);
        return true;
    }
    RQVideoClipContainerPtr matrixContainer() const override { return container; }
};

// A matrix of clips in a scroll area 4 cells (and a bit) wide.
struct MatrixFixture {
    QScrollArea area;
    // Passed to the scroll area by setWidget(), which then owns and deletes it.
    TestMatrix* matrix = new TestMatrix;
    RecordingDelegate delegate;
    RQVideoClipList clips;
    int notices = 0;
    platform::ObserverToken observer;

    // The default width is 552 points: four cells take 512, and the remaining 40 are too few for a
    // fifth. Ten clips then fill two rows and half of a third, which leaves cells 10 and 11 empty;
    // several tests click there.
    explicit MatrixFixture(int count = 10, int visibleWidth = 4 * 128 + 40)
    {
        area.show();
        // Without scroll bars and a frame the viewport is as wide as the area itself, so the
        // number of columns does not depend on the widget style.
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setFrameShape(QFrame::NoFrame);
        area.resize(visibleWidth, 600);
        area.setWidget(matrix);
        matrix->setDelegate(&delegate);
        matrix->setCellSize(kCell);
        clips = rqtest::makeCellClips(count);
        load(clips);
        // Restricted to this matrix as sender, so fixtures living side by side in one test do not
        // count each other's notices.
        observer = platform::NotificationCenter::defaultCenter().addObserver(
            RQVideoClipMatrix::selectionDidChangeNotification(),
            [this](const platform::Notification&) { ++notices; }, matrix->noticeSender());
    }

    void load(const RQVideoClipList& list) { matrix->model()->setClips(list); }

    QPoint centre(int index) const { return matrix->layout().cellFrame(index).center().toPoint(); }

    // Follows Qt's rule for mouse events: a move has no causing button and names only the buttons
    // held, while a press or release names the left button as its cause.
    void send(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = {},
              Qt::MouseButtons buttons = {})
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), matrix->mapToGlobal(QPointF(at)), button, buttons, modifiers);
        QCoreApplication::sendEvent(matrix, &event);
    }
    // Returns right after the release. With Shift or Control the selection has changed by then;
    // after a plain click it is still waiting for the timer.
    void click(int index, Qt::KeyboardModifiers modifiers = {})
    {
        send(QEvent::MouseButtonPress, centre(index), modifiers, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, centre(index), modifiers);
    }
    // Qt's order for a double click: the second press arrives as a MouseButtonDblClick event and
    // not as another press.
    void doubleClick(int index)
    {
        click(index);
        send(QEvent::MouseButtonDblClick, centre(index), {}, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, centre(index));
    }
    void key(int key)
    {
        // Sent straight to the matrix, so it needs no keyboard focus.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(matrix, &event);
    }

    // Keeps the order of the arguments. Selections come back in cell order, so expected lists are
    // written in ascending order however the cells were picked.
    RQVideoClipList clipsAt(std::initializer_list<int> indexes) const
    {
        RQVideoClipList list;
        for (int i : indexes)
            list.push_back(clips[size_t(i)]);
        return list;
    }
    void selectNow(std::initializer_list<int> indexes)
    {
        matrix->selectVideoClips(clipsAt(indexes));
        rqtest::endPass();
        // Ending the pass delivers the notices of this selection, and the reset then leaves a test
        // counting only its own.
        notices = 0;
    }
};

TEST(ClipMatrixSelection, PlainClickSelectsAfterATenthOfASecond)
{
    MatrixFixture f;
    f.selectNow({0});
    int actions = 0;
    QObject::connect(f.matrix, &RQVideoClipMatrix::action, [&] { ++actions; });
    f.click(2);
    rqtest::endPass();
    // A pass has gone by but the timer has not fired, so clip 0 is still selected. A matrix that
    // selected on the press itself would fail here.
    EXPECT_EQ(f.matrix->selectedVideoClips(), f.clipsAt({0}));
    EXPECT_TRUE(rqtest::waitFor([&] { return f.matrix->selectedVideoClips() == f.clipsAt({2}); }));
    EXPECT_GE(f.notices, 1);
    EXPECT_EQ(actions, 2) << "the click's action and the delayed selection's";
}

// The first click of the pair starts the delayed selection, and the double click has to call it
// off. If it did not, clip 3 alone would be left of the selected 1 and 3.
TEST(ClipMatrixSelection, DoubleClickOpensWithoutAnIntermediateSelection)
{
    MatrixFixture f;
    f.selectNow({1, 3});
    int opened = 0;
    QObject::connect(f.matrix, &RQVideoClipMatrix::doubleAction, [&] { ++opened; });
    f.doubleClick(3);
    // Longer than the selection delay, so a timer that was not stopped would show.
    QTest::qWait(150);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(f.matrix->selectedVideoClips(), f.clipsAt({1, 3}));
    EXPECT_EQ(f.notices, 0);

    // On a cell not yet selected the double click selects it at once.
    f.doubleClick(5);
    EXPECT_EQ(f.matrix->selectedVideoClips(), f.clipsAt({5}));
    EXPECT_EQ(opened, 2);
}

TEST(ClipMatrixSelection, ControlTogglesAndShiftAddsTheRun)
{
    MatrixFixture f;
    f.click(1);
    // The anchor has to be on 1 before the Shift click, which then adds everything from 1 to 6.
    ASSERT_TRUE(rqtest::waitFor([&] { return f.matrix->selectedVideoClips() == f.clipsAt({1}); }));
    f.click(6, Qt::ShiftModifier);
    EXPECT_EQ(f.matrix->selectedVideoClips(), f.clipsAt({1, 2, 3, 4, 5, 6}));
    // Takes out cell 3 alone; the cells on both sides of it stay selected.
    f.click(3, Qt::ControlModifier);
    EXPECT_EQ(f.matrix->selectedVideoClips(), f.clipsAt({1, 2, 4, 5, 6}));
    f.click(8, Qt::ControlModifier);
    EXPECT_EQ(f.matrix->selectedVideoClips(), f.clipsAt({1, 2, 4, 5, 6, 8}));
    // The anchor is now 8; shift back to 7 keeps the earlier selection.
    f.click(7, Qt::ShiftModifier);
    EXPECT_EQ(f.matrix->selectedVideoClips(), f.clipsAt({1, 2, 4, 5, 6, 7, 8}));
    rqtest::endPass();
    EXPECT_GE(f.notices, 3);
    // A click on an empty cell (10 and 11 are empty) deselects everything.
    f.click(11);
    EXPECT_TRUE(f.matrix->selectedVideoClips().empty());
}

TEST(ClipMatrixSelection, DragStartsBeyondTenPointsWithoutModifiers)
{
    struct Case {
        int distance;
        Qt::KeyboardModifiers modifiers;
        int drags;
    };
    // The threshold is exclusive: 10 points do nothing and 11 start a drag. With Shift or Control
    // even 30 points start none.
    const Case cases[] = {{10, {}, 0}, {11, {}, 1}, {30, Qt::ShiftModifier, 0}, {30, Qt::ControlModifier, 0}};
    for (const Case& c : cases) {
        // A new matrix for each case, so no press, selection or count carries over.
        MatrixFixture f;
        const QPoint from = f.centre(2);
        f.send(QEvent::MouseButtonPress, from, c.modifiers, Qt::LeftButton);
        f.send(QEvent::MouseMove, from + QPoint(c.distance, 0), c.modifiers, Qt::LeftButton);
        // The second move is as far from the press as the first, yet the count for 11 points stays
        // at 1: a drag that has begun is not started again.
        f.send(QEvent::MouseMove, from + QPoint(0, c.distance), c.modifiers, Qt::LeftButton);
        // The pressed clip is selected as soon as the mouse moves.
        EXPECT_EQ(f.matrix->selectedVideoClips(), f.clipsAt({2}));
        f.send(QEvent::MouseButtonRelease, from + QPoint(0, c.distance), c.modifiers);
        EXPECT_EQ(f.matrix->drags, c.drags) << c.distance << " points";
    }
    // A press on no clip never drags.
    MatrixFixture f;
    // Cell 11 is empty, and 40 points would be well past the threshold.
    f.send(QEvent::MouseButtonPress, f.centre(11), {}, Qt::LeftButton);
    f.send(QEvent::MouseMove, f.centre(11) + QPoint(40, 0), {}, Qt::LeftButton);
    EXPECT_EQ(f.matrix->drags, 0);
}

TEST(ClipMatrixSelection, ArrowKeysWrapAtTheRowEnds)
{
    MatrixFixture f; // 4 columns
    ASSERT_EQ(f.matrix->numberOfColumns(), 4);
    f.selectNow({4});
    // From 4, the first cell of the second row, Left goes to 3, the last cell of the first row;
    // Right goes back the same way.
    f.key(Qt::Key_Left);
    EXPECT_EQ(f.matrix->selectedVideoClips(), f.clipsAt({3}));
    f.key(Qt::Key_Right);
    EXPECT_EQ(f.matrix->selectedVideoClips(), f.clipsAt({4}));
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.matrix->selectedVideoClips(), f.clipsAt({8}));
    // One row below 8 would be cell 12, and the clips end at 9.
    f.key(Qt::Key_Down); // no row below with a clip there
    EXPECT_EQ(f.matrix->selectedVideoClips(), f.clipsAt({8}));
    f.key(Qt::Key_Up);
    EXPECT_EQ(f.matrix->selectedVideoClips(), f.clipsAt({4}));
    rqtest::endPass();
    // Five keys but four notices: the Down that found no clip changed nothing and announced
    // nothing.
    EXPECT_EQ(f.notices, 4);
}

TEST(ClipMatrixSelection, EverySelectionCallSchedulesItsOwnNotice)
{
    MatrixFixture f;
    f.notices = 0;
    f.matrix->selectCellAtRow(0, 1);
    f.matrix->selectCellAtRow(1, 2);
    // Adds no notice of its own and does not withdraw the two already scheduled.
    f.matrix->deselectAllCellsNoNotification();
    EXPECT_EQ(f.notices, 0) << "deferred to the next pass";
    rqtest::endPass();
    // Two calls within one pass give two notices; they are not merged into one.
    EXPECT_EQ(f.notices, 2);
    // Clips the matrix does not show are skipped.
    f.matrix->selectVideoClips({rqtest::makeCellClip(QStringLiteral("elsewhere")), f.clips[7]});
    EXPECT_EQ(f.matrix->selectedVideoClips(), f.clipsAt({7}));
}

// The matrix keeps no selection of its own: rows selected in the model's
// selection model are its selected clips and highlighted cells, and a
// reload of the model clears them.
TEST(ClipMatrixSelection, TheSelectionModelIsTheSelection)
{
    MatrixFixture f;
    QAbstractItemModel* model = f.matrix->model();
    // Goes past the matrix on purpose: its list of clips and its highlights have to follow the
    // selection model alone.
    f.matrix->selectionModel()->select(QItemSelection(model->index(2, 0), model->index(4, 0)),
                                       QItemSelectionModel::Select);
    EXPECT_EQ(f.matrix->selectedVideoClips(), f.clipsAt({2, 3, 4}));
    EXPECT_TRUE(f.matrix->cell(3)->isHighlighted());
    EXPECT_FALSE(f.matrix->cell(5)->isHighlighted());
    // The false takes cells out of the selection. The range from 4 to 11 is cut off at 9, the last
    // clip, and of the selected 2, 3 and 4 only 4 lies in it.
    f.matrix->setSelectionFrom(4, 11, 4, false); // past the last clip: stops at it
    EXPECT_EQ(f.matrix->selectedVideoClips(), f.clipsAt({2, 3}));
    f.click(7, Qt::ControlModifier);
    EXPECT_EQ(f.matrix->selectionModel()->currentIndex().row(), 7) << "the anchor";
    // The same clips are loaded again, so it is the reload itself that clears the selection and
    // not the loss of a clip.
    f.load(f.clips);
    EXPECT_FALSE(f.matrix->selectionModel()->hasSelection());
    EXPECT_FALSE(f.matrix->cell(2)->isHighlighted());
    EXPECT_EQ(f.matrix->selectedCellIndex(), -1);
}

TEST(ClipMatrixLayoutChanges, WidthChangesReflowOnlyAcrossAWholeCell)
{
    MatrixFixture f(10, 4 * 128 + 10);
    f.selectNow({5, 9});
    // A copy to compare with: at 612 points there is still no room for a fifth cell, which needs
    // 640, so the layout has to stay exactly the same.
    const RQClipMatrixLayout before = f.matrix->layout();
    f.area.resize(4 * 128 + 100, 600);
    f.matrix->setFrame(QRectF(0, 0, 4 * 128 + 100, 10));
    EXPECT_EQ(f.matrix->layout(), before);

    // 641 points hold five cells, and ten clips then need two rows.
    f.area.resize(5 * 128 + 1, 600);
    f.matrix->setFrame(QRectF(0, -20, 5 * 128 + 1, 10));
    EXPECT_EQ(f.matrix->numberOfColumns(), 5);
    EXPECT_EQ(f.matrix->numberOfRows(), 2);
    EXPECT_EQ(f.matrix->y(), 0) << "a negative origin becomes 0";
    // The selection follows the clips and not their places: clip 5 moves from the second row's
    // second column to its first and stays selected.
    EXPECT_EQ(f.matrix->selectedVideoClips(), f.clipsAt({5, 9}));
    EXPECT_EQ(f.matrix->videoClips(), f.clips);
    // The matrix takes its size from the cells, 640 by 216, and not from the frame it was given,
    // which was 641 wide and 10 high.
    EXPECT_EQ(f.matrix->size(), QSize(5 * 128, 2 * 108))
        << f.matrix->width() << "x" << f.matrix->height() << " cell " << f.matrix->cellSize().width()
        << " spacing " << f.matrix->layout().spacing().width() << " matrixsize "
        << f.matrix->layout().matrixSize().width();

    // Narrower than a single cell. One column is the minimum, so the ten clips stand in ten rows.
    f.area.resize(60, 600);
    f.matrix->possiblyResizeMatrixUsingClips(f.clips, true);
    EXPECT_EQ(f.matrix->numberOfColumns(), 1);
    EXPECT_EQ(f.matrix->numberOfRows(), 10);
}

// --- Dragging out and dropping in

QMimeData* dragDataOf(RQVideoClipMatrix& source)
{
    // The result belongs to the caller, as no drag object is there to take it over.
    return source.mimeDataForSelection();
}

// The application delivers moves and drops only to the widget that took the
// drag's entry, as during a real drag.
bool sendDragEnter(RQVideoClipMatrix* target, const QMimeData* data, QPoint at)
{
    QDragEnterEvent event(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
    return event.isAccepted();
}

bool sendDragMove(RQVideoClipMatrix* target, const QMimeData* data, QPoint at)
{
    // A refused entry already settles the answer, so false can mean that either the entry or the
    // move was turned down.
    if (!sendDragEnter(target, data, at))
        return false;
    QDragMoveEvent event(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
    return event.isAccepted();
}

bool sendDrop(RQVideoClipMatrix* target, const QMimeData* data, QPoint at)
{
    // The move places the drop line and the drop acts on that line, so a drop sent without it
    // would find no target.
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    if (sendDragEnter(target, data, at))
        QCoreApplication::sendEvent(target, &move);
    // Sent even when the entry was refused, so the tests see a refusal at the drop itself and not
    // only at the move.
    QDropEvent event(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
    return event.isAccepted();
}

// Drags clips 5 and 6 over single cells of their own matrix. Where the pointer stands in a cell
// decides the outcome: the left quarter means before the clip, the right quarter after it, and the
// middle half offers nothing.
TEST(ClipMatrixDrop, ReorderingInsideTheMatrix)
{
    MatrixFixture f;
    f.delegate.container = rqtest::makeTape(QStringLiteral("A"));
    f.selectNow({5, 6});
    std::unique_ptr<QMimeData> data(dragDataOf(*f.matrix));
    // The source matrix can be found from the drag data alone, and the drop relies on this to tell
    // where the clips come from.
    ASSERT_EQ(RQVideoClipMatrix::sourceMatrixOf(data.get()), f.matrix);
    const QRectF cell1 = f.matrix->layout().cellFrame(1);

    // The middle half of a cell: no drop line, nothing offered.
    EXPECT_FALSE(sendDragMove(f.matrix, data.get(), cell1.center().toPoint()));
    EXPECT_EQ(f.matrix->dragSide(), 0);
    // Its left quarter: the bar from 2 points left of the cell.
    const QPoint left = (cell1.topLeft() + QPointF(10, 50)).toPoint();
    EXPECT_TRUE(sendDragMove(f.matrix, data.get(), left));
    EXPECT_EQ(f.matrix->dragSide(), -1);
    // The bar is 3 points wide and stays 10 points short of the cell at top and bottom, so a cell
    // 108 high gets a bar of 88.
    EXPECT_EQ(f.matrix->lastDropLineRect(),
              QRectF(cell1.left() - 2, cell1.top() + 10, 3, cell1.height() - 20));
    EXPECT_TRUE(sendDrop(f.matrix, data.get(), left));
    ASSERT_EQ(f.delegate.moves.size(), 1u);
    EXPECT_EQ(std::get<0>(f.delegate.moves[0]), -1);
    EXPECT_EQ(std::get<1>(f.delegate.moves[0]), f.clipsAt({5, 6}));
    // The target is the clip under the pointer, and the side says where the dragged clips go
    // relative to it.
    EXPECT_EQ(std::get<2>(f.delegate.moves[0]), f.clips[1]);
    EXPECT_EQ(f.matrix->dragSide(), 0) << "the drop erases the line";

    // Right quarter of cell 2: after it.
    const QRectF cell2 = f.matrix->layout().cellFrame(2);
    const QPoint right = (cell2.topRight() + QPointF(-5, 50)).toPoint();
    EXPECT_TRUE(sendDragMove(f.matrix, data.get(), right));
    EXPECT_TRUE(sendDrop(f.matrix, data.get(), right));
    EXPECT_EQ(std::get<0>(f.delegate.moves.back()), 1);
    EXPECT_EQ(std::get<2>(f.delegate.moves.back()), f.clips[2]);

    // An empty cell's edge offers nothing; a drop without a line is refused.
    const QRectF empty = f.matrix->layout().cellFrame(11);
    EXPECT_FALSE(sendDragMove(f.matrix, data.get(), (empty.topLeft() + QPointF(5, 50)).toPoint()));
    EXPECT_FALSE(sendDrop(f.matrix, data.get(), (empty.topLeft() + QPointF(5, 50)).toPoint()));
    // Still the two moves from before: the refused drop never reached the delegate.
    EXPECT_EQ(f.delegate.moves.size(), 2u);

    // Something without the clip type is never taken.
    QMimeData files;
    // URLs alone are not enough, even at a point where a clip drag was accepted a moment ago.
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x.dv"))});
    EXPECT_FALSE(sendDragMove(f.matrix, &files, left));
}

TEST(ClipMatrixDrop, ClipsOfAnotherContainerAreNeverTakenAsAReordering)
{
    // Three matrices at once: the first and the third show the same container, the second another
    // one.
    MatrixFixture ours, theirs, sameContainer;
    ours.delegate.container = rqtest::makeTape(QStringLiteral("Ours"));
    theirs.delegate.container = rqtest::makeTape(QStringLiteral("Theirs"));
    sameContainer.delegate.container = ours.delegate.container;
    ours.selectNow({0});
    theirs.selectNow({3});
    sameContainer.selectNow({4});
    const QPoint left = (ours.matrix->layout().cellFrame(2).topLeft() + QPointF(10, 50)).toPoint();

    std::unique_ptr<QMimeData> fromTheirs(dragDataOf(*theirs.matrix));
    // The point is a valid drop place, so only the differing container can be the reason for the
    // refusal.
    EXPECT_FALSE(sendDragMove(ours.matrix, fromTheirs.get(), left));
    EXPECT_FALSE(sendDrop(ours.matrix, fromTheirs.get(), left));
    EXPECT_TRUE(ours.delegate.moves.empty());
    // Refused, the drag ends without an operation: the source keeps its clips.
    theirs.matrix->dragEnded(Qt::IgnoreAction, nullptr);
    EXPECT_EQ(theirs.delegate.deletes, 0);

    // Another section of the same container: its own selection is moved.
    std::unique_ptr<QMimeData> fromSame(dragDataOf(*sameContainer.matrix));
    EXPECT_TRUE(sendDragMove(ours.matrix, fromSame.get(), left));
    EXPECT_TRUE(sendDrop(ours.matrix, fromSame.get(), left));
    ASSERT_EQ(ours.delegate.moves.size(), 1u);
    // The moved clips are those selected in the matrix the drag came from; clip 0, selected in the
    // receiving matrix, plays no part.
    EXPECT_EQ(std::get<1>(ours.delegate.moves[0]), sameContainer.clipsAt({4}));

    // A matrix destroyed meanwhile is no source.
    std::unique_ptr<QMimeData> stale;
    {
        // Destroyed with its matrix at the end of this block, while the drag data lives on outside
        // it. The container matches, so only the missing source can make the drop fail.
        MatrixFixture gone;
        gone.delegate.container = ours.delegate.container;
        gone.selectNow({1});
        stale.reset(dragDataOf(*gone.matrix));
    }
    EXPECT_FALSE(sendDragMove(ours.matrix, stale.get(), left));
}

// What happens to the clips is settled when the drag ends, from the action and the widget that
// took the drop. The delegate is asked to delete only for a move into a widget of this application
// other than the matrix itself.
TEST(ClipMatrixDrag, OnlyAMoveIntoAnotherPlaceRemovesTheClips)
{
    MatrixFixture f;
    QWidget outline;
    f.matrix->dragEnded(Qt::MoveAction, f.matrix); // a reordering
    f.matrix->dragEnded(Qt::MoveAction, nullptr);  // outside the application: a copy
    f.matrix->dragEnded(Qt::CopyAction, &outline);
    EXPECT_EQ(f.delegate.deletes, 0);
    f.matrix->dragEnded(Qt::MoveAction, &outline);
    EXPECT_EQ(f.delegate.deletes, 1);
}

TEST(ClipMatrixDrag, FilesOfTheSelectedClips)
{
    MatrixFixture f;
    f.selectNow({0, 1, 2});
    std::unique_ptr<QMimeData> none(f.matrix->mimeDataForSelection());
    EXPECT_FALSE(none->hasUrls()) << "no clip has a file";
    // The clip type is present even without any files, so clips that have none can still be
    // recognised and dropped.
    EXPECT_EQ(none->data(RQVideoClipMatrix::videoClipPasteboardType()), QByteArray("hi there"));

    // Clip 0 has its DV file; clip 1 was split from one, clip 2 has none.
    const QString dv = QDir::home().filePath(QStringLiteral("tape.dv"));
    QFile file(dv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("DV");
    file.close();
    // Both clips name the same file and record its creation date as read from disk, so it is the
    // split flag set below that makes the difference between them.
    for (int i : {0, 1}) {
        f.clips[size_t(i)]->setPathToOriginalClip(dv);
        f.clips[size_t(i)]->setOriginalClipCreationDate(platform::FileCreationDate::ofFile(dv, false));
    }
    f.clips[1]->setHasBeenSplit(true);
    QStringList console;
    auto& services = RQClipAreaServices::shared();
    services.console = [&](const QString& line) { console << line; };
    // An empty path means that no movie could be made. The split clip is then left out of the list
    // and a line goes to the console, while clip 0 is still delivered.
    services.createRefMovieToDVClip = [](const RQVideoClipPtr&) { return QString(); };
    EXPECT_EQ(f.matrix->dvFilenamesForSelectedCells(), QStringList{dv});
    EXPECT_EQ(console, QStringList{QStringLiteral(
                           "_dvFilenamesForSelectedCells: failed to create ref movie to our DV clip.")});

    services.createRefMovieToDVClip = [](const RQVideoClipPtr&) { return QStringLiteral("/tmp/ref.mov"); };
    std::unique_ptr<QMimeData> data(f.matrix->mimeDataForSelection());
    // In cell order: clip 0 gives its own file, split clip 1 the reference movie made for it, and
    // clip 2 nothing.
    EXPECT_EQ(data->urls(),
              (QList<QUrl>{QUrl::fromLocalFile(dv), QUrl::fromLocalFile(QStringLiteral("/tmp/ref.mov"))}));
    // The services are shared with other tests, and the console hook refers to a local list, so
    // both hooks are removed before the test returns.
    services.createRefMovieToDVClip = nullptr;
    services.console = nullptr;
}

TEST(ClipMatrixMenu, TheCellUnderThePointerBecomesTheSelection)
{
    MatrixFixture f;
    f.selectNow({1, 2});
    f.matrix->prepareMenuAtPoint(f.centre(2));
    EXPECT_EQ(f.matrix->selectedVideoClips(), f.clipsAt({1, 2})) << "already selected: kept";
    // A cell outside the selection replaces it, so a menu command acts on the clip under the
    // pointer.
    f.matrix->prepareMenuAtPoint(f.centre(6));
    EXPECT_EQ(f.matrix->selectedVideoClips(), f.clipsAt({6}));
    // Far outside the cells: with no clip under the pointer, the selection is emptied.
    f.matrix->prepareMenuAtPoint(QPoint(2000, 2000));
    EXPECT_TRUE(f.matrix->selectedVideoClips().empty());
    QStringList titles;
    // Joined into one string with "-" for separators, so a single comparison covers wording, order
    // and grouping.
    for (QAction* action : RQVideoClipMatrix::defaultMenu()->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles.join(QLatin1Char('|')),
              QStringLiteral(
                  "Play DV Clip|Play Compressed Clip|-|Compress Clips...|-|Delete Clip|Delete Compressed "
                  "Clip|Delete Original DV Clip|-|Show DV Clip in File Manager|Show Compressed Clip in File "
                  "Manager"));
}

} // namespace

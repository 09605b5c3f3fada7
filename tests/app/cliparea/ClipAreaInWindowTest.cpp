// The clip-area controllers in the main window: the outline selection picks
// them and the clip selection reaches the window.
#include "app/cliparea/MultiVideoClipViewController.h"
#include "app/cliparea/RQClipAreaServices.h"
#include "app/cliparea/RQVideoClipMatrix.h"
#include "app/cliparea/RQVideoTapeClipViewController.h"
#include "app/cliparea/SingleContainerVideoClipViewController.h"
#include "app/shell/MainWindowController.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "tests/app/MainWindowFakes.h"
#include "tests/app/TestMainWindowController.h"
#include "tests/support/EventLoop.h"

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs the window with the real clip-area controllers and a fake outline: selecting the top-level
// item gives the table of tapes, selecting one tape gives the clip browser, and a click there must
// arrive in the window's own selection.
TEST(ClipAreaInWindow, TapesShowAsTableOrAsClipsAndTheSelectionReachesTheWindow)
{
    FakeOutline* outline = nullptr;
    auto controller = std::make_unique<TestMainWindowController>();
    // Assigned before init(), which has to build the outline through it. The controller owns the
    // outline; the test keeps a plain pointer, valid until controller.reset().
    controller->outlineFactory = [&outline](MainWindowController& owner) {
        auto made = std::make_unique<FakeOutline>();
        outline = made.get();
        outline->selectionDidChange = [&owner] { owner.outlineSelectionDidChange(); };
        return made;
    };
    // The shared services are in place before init() starts building the window.
    RQClipAreaServices::installDefaults();
    controller->init();
    ASSERT_NE(outline, nullptr);
    const auto catalog = controller->masterCatalog();
    auto tape = RQVideoTape::create();
    catalog->setupNewVideoSource(tape, QStringLiteral("Holiday"));
    catalog->addToVideoSourceCache(tape);
    catalog->ungroupedVideoSourceGroup()->addToVideoSources(tape);
    for (int i = 0; i < 3; ++i) {
        auto clip = RQVideoClip::create();
        clip->setName(QStringLiteral("Clip %1").arg(i));
        tape->addToClips(clip);
    }
    // The row numbers used below come from this order: 0 is the top-level item, 1 the group and 2
    // the tape.
    outline->rows = {RQOutlineTopLevelItem::tapes(), catalog->ungroupedVideoSourceGroup(), tape};
    rqtest::endPass();

    outline->userSelects({0});
    auto* table = dynamic_cast<RQVideoTapeClipViewController*>(controller->currentClipViewController());
    ASSERT_NE(table, nullptr);
    // The table is compared with the whole catalog, not just with the tape added here.
    EXPECT_EQ(table->videoTapes().size(), catalog->videoSources().size());

    outline->userSelects({2});
    auto* browser = dynamic_cast<MultiVideoClipViewController*>(controller->currentClipViewController());
    ASSERT_NE(browser, nullptr);
    // One selected tape needs one section, whose matrix must show the tape's clips in display
    // order.
    ASSERT_EQ(browser->activeSections().size(), 1u);
    RQVideoClipMatrix* matrix = browser->activeSections()[0]->imageMatrix();
    EXPECT_EQ(matrix->videoClips(), tape->displayClips());
    EXPECT_TRUE(controller->imageSizeSlider()->isEnabled());

    // Takes the point from the layout, so the click hits the second cell whatever the cell size
    // is.
    const QPointF at = matrix->layout().cellFrame(1).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, matrix->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, matrix->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        {});
    QCoreApplication::sendEvent(matrix, &press);
    QCoreApplication::sendEvent(matrix, &release);
    // Runs the event loop for a while and then ends the pass, so that delayed work after the click
    // is done before the selection is compared.
    QTest::qWait(150);
    rqtest::endPass();
    EXPECT_EQ(controller->selectedVideoClips(), RQVideoClipList{tape->displayClips()[1]});

    // The controller goes first, while the services it was built with still exist; then the
    // process-wide services are put back to their empty state for the next test.
    controller.reset();
    RQClipAreaServices::shared() = RQClipAreaServices{};
}

} // namespace

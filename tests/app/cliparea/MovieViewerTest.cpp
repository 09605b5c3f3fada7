// The embedded movie viewer: its layout rules, and a user opening a clip
// from the clip browser, shuttling, stepping and splitting it.
#include "app/cliparea/MultiVideoClipViewController.h"
#include "app/cliparea/RQClipAreaServices.h"
#include "app/cliparea/RQMovieViewerClipViewController.h"
#include "app/cliparea/RQVideoClipMatrix.h"
#include "app/cliparea/SingleContainerVideoClipViewController.h"
#include "app/shell/MainWindowController.h"
#include "catalog/files/RQClipFileService.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "catalog/support/Prefs.h"
#include "media/RQClipMovies.h"
#include "platform/FileCreationDate.h"
#include "platform/UndoManager.h"
#include "tests/app/ClipAreaFixture.h"
#include "tests/app/MainWindowFakes.h"
#include "tests/app/TestMainWindowController.h"
#include "tests/support/EventLoop.h"
#include "tests/support/dv/NumberedMovie.h"
#include "widgets/RQMovieView.h"
#include "widgets/RQRecordingAlertService.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

using Viewer = RQMovieViewerClipViewController;
using rqtest::NumberedMovie;

namespace {

// The frame is the largest 4:3 rectangle, or 16:9 for an anamorphic clip, that fits the bounds,
// and it is centred. Bounds of 400 by 300 with an anamorphic clip give 400 by 225, leaving 75
// spare, so y is 37.5. A preferred width of 0 means no preference.
TEST(MovieViewerLayout, FitsTheClipsAspectAndTheViewingWidth)
{
    struct Case {
        QSizeF bounds;
        bool anamorphic;
        double preferred;
        QRectF frame;
        // The maximum is the fitted width, not the width of the bounds: 600 by 300 fits a frame
        // 400 wide, so the slider ends at 400. The minimum is 120 unless the fitted width is
        // smaller.
        double sliderMin, sliderMax;
    };
    const Case cases[] = {
        {{400, 300}, false, 0, {0, 0, 400, 300}, 120, 400},
        {{400, 300}, false, 200, {100, 75, 200, 150}, 120, 400},
        {{400, 300}, true, 0, {0, 37.5, 400, 225}, 120, 400},
        {{400, 300}, false, 500, {0, 0, 400, 300}, 120, 400}, // wider than fits: ignored
        {{600, 300}, false, 0, {100, 0, 400, 300}, 120, 400},
        // Narrower than the smallest viewing width: the slider still has min <= max.
        {{100, 300}, false, 0, {0, 112.5, 100, 75}, 100, 100},
    };
    for (const Case& c : cases) {
        const Viewer::Layout layout = Viewer::layoutForBounds(c.bounds, c.anamorphic, c.preferred);
        EXPECT_EQ(layout.frame, c.frame) << c.bounds.width() << " " << c.preferred;
        EXPECT_EQ(layout.sliderMinimum, c.sliderMin);
        EXPECT_EQ(layout.sliderMaximum, c.sliderMax);
        // The slider shows the width really used: a preferred 200 reads 200, while an ignored 500
        // reads 400.
        EXPECT_EQ(layout.sliderValue, c.frame.width());
    }
}

// The main window as main() assembles its clip area, one tape with clips
// whose originals are 50-frame numbered DV files.
class MovieViewerInWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        av_log_set_level(AV_LOG_ERROR);
        RQClipFileService::install();
        RQClipMovies::install();
        alerts = RQRecordingAlertService::install();
        RQClipAreaServices::installDefaults();
        controller = std::make_unique<TestMainWindowController>();
        // The window controller gets ownership of the fake, and outline just borrows it. The
        // pointer is null until this factory has run, and the code after init() dereferences it,
        // so the factory has to be set first.
        controller->outlineFactory = [this](MainWindowController& owner) {
            auto made = std::make_unique<FakeOutline>();
            outline = made.get();
            outline->selectionDidChange = [&owner] { owner.outlineSelectionDidChange(); };
            return made;
        };
        controller->init();
        // The application's one main window is this one.
        RQClipAreaServices::shared().openMovieViewer = [this](const RQVideoClipList& clips,
                                                              const RQVideoClipContainerPtr& container) {
            // Opening comes first because the viewer is looked up as the current controller. Only
            // then can it be given the handler that takes its clips back to the browser.
            controller->openMovieViewerForVideoClips(clips, container);
            if (auto* viewer = dynamic_cast<Viewer*>(controller->currentClipViewController()))
                viewer->closeHandler = [this](const RQVideoClipList& clips,
                                              const RQVideoClipContainerPtr& in) {
                    controller->closeMovieViewerAndSelectClips(clips, in);
                };
        };
        const auto catalog = controller->masterCatalog();
        tape = RQVideoTape::create();
        catalog->setupNewVideoSource(tape, QStringLiteral("Holiday"));
        catalog->addToVideoSourceCache(tape);
        catalog->ungroupedVideoSourceGroup()->addToVideoSources(tape);
        for (int i = 0; i < 3; ++i)
            addClip(i);
        // Row 2 is the tape, so selecting it below brings up the browser with its clips.
        outline->rows = {RQOutlineTopLevelItem::tapes(), catalog->ungroupedVideoSourceGroup(), tape};
        rqtest::endPass();
        outline->userSelects({2});
        // Forgets whatever the setup registered, so that an undo in a test can reach only what the
        // test did.
        controller->undoManager()->removeAllActions();
    }
    void TearDown() override
    {
        // The window goes first, while the services it was built with are still in place. They are
        // then replaced with empty ones because openMovieViewer captures this fixture.
        controller.reset();
        RQClipAreaServices::shared() = RQClipAreaServices{};
    }

    void addClip(int i)
    {
        const QString path = QDir::home().filePath(QStringLiteral("Footage/%1.dv").arg(i));
        QDir().mkpath(QFileInfo(path).path());
        NumberedMovie movie;
        movie.frames = 50;
        // Numbers start at 100 times the clip's index, so one number names both clip and frame:
        // 111 is frame 11 of clip 1.
        movie.firstNumber = i * 100;
        movie.writeRawDV(path);
        auto clip = RQVideoClip::create();
        clip->setName(QStringLiteral("Clip %1").arg(i));
        clip->setFilesystemName(QStringLiteral("clip%1").arg(i));
        clip->setPathToOriginalClip(path);
        // Read from the file on disk, so this has to follow writeRawDV().
        clip->setOriginalClipCreationDate(platform::FileCreationDate::ofFile(path, false));
        // 50 frames in 2 seconds makes 25 frames a second.
        clip->setDurationInSeconds(2.0f);
        tape->addToClips(clip);
    }

    // Selects the clip in the browser and presses Return, as a user does.
    Viewer* openWithReturn(int index)
    {
        // Works only while the browser is showing, not from an open viewer. A helper that returns
        // a value cannot use ASSERT_NE, hence the expectation followed by a null return, which
        // callers assert on.
        auto* browser = dynamic_cast<MultiVideoClipViewController*>(controller->currentClipViewController());
        EXPECT_NE(browser, nullptr);
        if (!browser)
            return nullptr;
        RQVideoClipMatrix* matrix = browser->activeSections()[0]->imageMatrix();
        matrix->selectVideoClips({tape->displayClips()[size_t(index)]});
        // Ending the pass after the selection and again after the key lets work deferred by each
        // step finish before the next one.
        rqtest::endPass();
        QTest::keyClick(matrix, Qt::Key_Return);
        rqtest::endPass();
        return dynamic_cast<Viewer*>(controller->currentClipViewController());
    }
    // Reads the number out of the displayed picture instead of asking for a position, so a view
    // that reports the right frame but draws another one fails.
    int shown(Viewer* viewer) { return NumberedMovie::numberIn(viewer->movieView()->currentImage()); }

    FakeOutline* outline = nullptr;
    RQRecordingAlertService* alerts = nullptr;
    std::unique_ptr<TestMainWindowController> controller;
    std::shared_ptr<RQVideoTape> tape;
};

TEST_F(MovieViewerInWindow, ReturnOpensTheClipAndTheKeysShuttleAndStepExactly)
{
    Viewer* viewer = openWithReturn(1);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->ourClips(), RQVideoClipList{tape->displayClips()[1]});
    EXPECT_EQ(viewer->movieKindTF()->text(), QStringLiteral("Original DV"));
    EXPECT_TRUE(viewer->clipDetailsTF()->text().startsWith(QStringLiteral("Clip 1 - ")));
    EXPECT_TRUE(viewer->previousButton()->isEnabled());
    EXPECT_TRUE(viewer->nextButton()->isEnabled());
    RQMovieView* view = viewer->movieView();
    EXPECT_EQ(shown(viewer), 100);

    // Shift with Right moves ten frames and Right alone moves one: 100 + 10 + 1 = 111.
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(shown(viewer), 111);
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(shown(viewer), 110);
    QTest::keyClick(view, Qt::Key_L);
    EXPECT_TRUE(view->isPlaying());
    // A second L while playing does not stop the movie but raises its rate to 1.25.
    QTest::keyClick(view, Qt::Key_L);
    EXPECT_FLOAT_EQ(view->rate(), 1.25f);
    QTest::keyClick(view, Qt::Key_K);
    EXPECT_FALSE(view->isPlaying());

    // Moves on to clip 2, the last on the tape, which is why Next is disabled. The window's own
    // selection has to follow the viewer.
    viewer->viewNextClip();
    EXPECT_EQ(viewer->ourClips(), RQVideoClipList{tape->displayClips()[2]});
    EXPECT_EQ(shown(viewer), 200);
    EXPECT_FALSE(viewer->nextButton()->isEnabled());
    EXPECT_EQ(controller->selectedVideoClips(), RQVideoClipList{tape->displayClips()[2]});

    // Closing swaps the viewer out without destroying it, so the same pointer can still be asked
    // for its clips.
    viewer->closeViewer();
    EXPECT_NE(controller->currentClipViewController(), viewer);
    EXPECT_TRUE(viewer->ourClips().empty()) << "swapped out, the viewer lets go of its clips";
}

TEST_F(MovieViewerInWindow, SplitDividesTheClipAtTheShownFrame)
{
    Viewer* viewer = openWithReturn(0);
    ASSERT_NE(viewer, nullptr);
    const RQVideoClipPtr clip = viewer->ourClips().front();
    ASSERT_TRUE(viewer->splitAtFrontButton()->isEnabled());

    // At the first frame (time 0) a split does nothing.
    viewer->splitAtFrontButton()->click();
    EXPECT_EQ(tape->allClips().size(), 3u);

    // Shift and Alt together jump further than the 50 frames reach, and the position stops at the
    // last frame, 49.
    QTest::keyClick(viewer->movieView(), Qt::Key_Right, Qt::ShiftModifier | Qt::AltModifier); // past the end
    EXPECT_EQ(shown(viewer), 49);
    viewer->splitAtFrontButton()->click();
    EXPECT_EQ(tape->allClips().size(), 3u) << "a split at the last frame leaves an empty clip: nothing";

    // Back to frame 0, then two jumps of ten lead to frame 20, well inside the clip.
    QTest::keyClick(viewer->movieView(), Qt::Key_Home);
    QTest::keyClick(viewer->movieView(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(viewer->movieView(), Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(shown(viewer), 20);
    viewer->splitAtFrontButton()->click();
    rqtest::endPass();
    ASSERT_EQ(tape->allClips().size(), 4u);
    // After a split the viewer holds the new second part. The original keeps frames 0 to 20, which
    // is 21 frames, and the new clip has 21 to 49, which is 29.
    const RQVideoClipPtr made = viewer->ourClips().front();
    ASSERT_NE(made, clip);
    EXPECT_EQ(shown(viewer), 21) << "the shown frame ends the first clip, the new one plays on after it";

    // Together the two clips play each frame of the file once.
    std::vector<int> numbers;
    // The original part comes first, because the numbers are compared in order with 0 to 49. A
    // frame lost or played twice at the cut would break the match.
    for (const RQVideoClipPtr& part : {clip, made}) {
        RQMoviePlayer player;
        player.setMovie(RQClipMovies::sourceMovie(*part));
        for (int f = 0; f < player.frameCount(); ++f)
            numbers.push_back(NumberedMovie::numberIn(player.imageAtFrame(f)));
    }
    std::vector<int> expected(50);
    for (int i = 0; i < 50; ++i)
        expected[size_t(i)] = i;
    EXPECT_EQ(numbers, expected);

    // Undoing once has to take the count from 4 back to 3, so the new clip and the shortening of
    // the old one cannot be separate steps.
    controller->undoManager()->undo();
    rqtest::endPass();
    EXPECT_EQ(tape->allClips().size(), 3u) << "one undo step";
}

TEST_F(MovieViewerInWindow, ThumbnailFromTheShownFrameAndCopyingFromThePreviousClip)
{
    // Clip 0 needs its description before clip 1 is opened, since it is the previous clip that
    // gets copied from below.
    tape->displayClips()[0]->setClipDescription(QStringLiteral("Sunny"));
    Viewer* viewer = openWithReturn(1);
    ASSERT_NE(viewer, nullptr);
    // Alt with Right moves 30 frames, from 100 to 130, so the thumbnail cannot be mistaken for the
    // first frame.
    QTest::keyClick(viewer->movieView(), Qt::Key_Right, Qt::AltModifier);
    viewer->setClipImageButton()->click();
    const RQVideoClipPtr clip = viewer->ourClips().front();
    EXPECT_EQ(NumberedMovie::numberIn(clip->clipImage()), 130);
    // The stored image is scaled to the preferred size and does not keep the size of the movie
    // frame.
    EXPECT_EQ(clip->clipImage().size(), Prefs::sharedPrefs().preferredClipImageSize());

    // The one call replaces both the name and the description of clip 1 with those of clip 0.
    viewer->takeValueFromPreviousClip(Viewer::CopyNameAndDescription);
    EXPECT_EQ(clip->name(), QStringLiteral("Clip 0"));
    EXPECT_EQ(clip->clipDescription(), QStringLiteral("Sunny"));
}

} // namespace

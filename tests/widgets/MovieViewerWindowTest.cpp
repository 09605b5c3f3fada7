/*
 * Checks the movie viewer window: its fixed sizes, the size it remembers for the next viewer, and
 * what it shows for the clips it is given. The size tables are tested without a window; the other
 * tests create real controllers and close them in TearDown. The remembered size lives in shared
 * preferences, so SetUp puts it back to the smallest size before each of these tests.
 */
#include "catalog/model/RQVideoClip.h"
#include "catalog/support/Prefs.h"
#include "platform/Assert.h"
#include "tests/support/dv/NumberedMovie.h"
#include "widgets/MovieViewerController.h"
#include "widgets/RQMovieView.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

extern "C" {
#include <libavutil/log.h>
}

namespace {

TEST(MovieViewerWindowSizes, TagsAndTitles)
{
    EXPECT_EQ(MovieViewerController::windowSizeForTag(1), QSize(520, 475));
    EXPECT_EQ(MovieViewerController::windowSizeForTag(2), QSize(680, 595));
    // A tag other than 1 or 2 falls back to the small size. Each window is 40 wider and 115 taller
    // than the picture size in its title: 360 - 40 = 320 and 355 - 115 = 240.
    EXPECT_EQ(MovieViewerController::windowSizeForTag(0), QSize(360, 355));
    EXPECT_EQ(MovieViewerController::windowSizeForTag(7), QSize(360, 355));
    EXPECT_EQ(MovieViewerController::sizeTitleForWidth(360), QStringLiteral("320x240"));
    EXPECT_EQ(MovieViewerController::sizeTitleForWidth(520), QStringLiteral("480x360"));
    EXPECT_EQ(MovieViewerController::sizeTitleForWidth(680), QStringLiteral("640x480"));
    EXPECT_EQ(MovieViewerController::sizeTitleForWidth(500), QStringLiteral("Custom"));
}

class MovieViewerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        av_log_set_level(AV_LOG_ERROR);
        Prefs::sharedPrefs().setLastMovieViewerSize(QSize(360, 355));
    }
    void TearDown() override
    {
        // A viewer that was not created or is already gone is null here and is skipped.
        for (MovieViewerController* viewer : {first.data(), second.data()})
            if (viewer)
                viewer->window()->close();
        // No event loop runs between tests, so deletions put off with deleteLater are carried out
        // here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QPointer<MovieViewerController> first, second;
};

TEST_F(MovieViewerWindow, SizesFromThePopUpAreRememberedAndTheAspectIsKept)
{
    first = RQWindowController::create<MovieViewerController>();
    QWidget* window = first->window();
    window->show();
    EXPECT_EQ(window->size(), QSize(360, 355));
    EXPECT_EQ(first->sizePopUp->currentText(), QStringLiteral("320x240"));

    first->sizeChanged(2);
    EXPECT_EQ(window->size(), QSize(680, 595));
    EXPECT_EQ(first->sizePopUp->currentText(), QStringLiteral("640x480"));
    EXPECT_EQ(Prefs::sharedPrefs().lastMovieViewerSize(), QSize(680, 595));

    window->resize(500, 100); // the user drags: the height follows the width
    // The requested height of 100 is ignored: 500 × 355 / 360 is about 493.06, rounded to 493.
    EXPECT_EQ(window->height(), qRound(500 * 355.0 / 360.0));
    EXPECT_EQ(first->sizePopUp->currentText(), QStringLiteral("Custom"));

    // The next viewer opens at the remembered size, cascaded from this one.
    second = RQWindowController::create<MovieViewerController>();
    second->window()->show();
    // The second viewer takes the 680 chosen in the pop-up, not the 500 of the later drag.
    EXPECT_EQ(second->window()->width(), 680);
    EXPECT_EQ(MovieViewerController::visibleMovieViewerControllers().size(), 2u);
}

TEST_F(MovieViewerWindow, ShowsTheClipsWithTitleAndKind)
{
    QTemporaryDir dir;
    rqtest::NumberedMovie movie;
    movie.frames = 10;
    movie.writeRawDV(dir.filePath(QStringLiteral("a.dv")));
    first = RQWindowController::create<MovieViewerController>();
    // An empty list of clips breaks a precondition and throws.
    EXPECT_THROW(first->setClipsToPlay({}), platform::AssertionFailure);
    auto a = RQVideoClip::create(), b = RQVideoClip::create();
    a->setName(QStringLiteral("Beach"));
    a->setDurationInSeconds(65.0f);
    b->setDurationInSeconds(10.5f);
    first->setIsDisplayingDVClips(true);
    first->setClipsToPlay({a, b});
    // Only the start of the title is compared: the number of clips when there are several, the
    // name when there is one.
    EXPECT_TRUE(first->window()->windowTitle().startsWith(QStringLiteral("2 clips - ")));
    // With two clips on show the button for setting a clip's image is disabled.
    EXPECT_FALSE(first->setClipImageButton->isEnabled());
    first->setClipsToPlay({a});
    EXPECT_TRUE(first->window()->windowTitle().startsWith(QStringLiteral("Beach - ")));
    EXPECT_EQ(first->movieKindTF->text(), QStringLiteral("Original DV"));
    first->setMovieToPlay(RQMovie::open(dir.filePath(QStringLiteral("a.dv"))));
    QTest::keyClick(first->movieView, Qt::Key_Right, Qt::ShiftModifier);
    // Ten frames on from frame 0 would be 10, but the movie ends at frame 9, so the step stops
    // there.
    EXPECT_EQ(first->movieView->player().currentFrame(), 9);
}

} // namespace

// The commands that open windows or act in the clip area, as a user reaches
// them in the assembled application: shortcuts that follow the selection
// without their menu opening, the View menu's marks, the keyword pane, the
// clip area's context menu and the movie viewer.
#include "app/cliparea/MultiVideoClipViewController.h"
#include "app/cliparea/RQClipAreaServices.h"
#include "app/cliparea/RQContainerTableClipViewController.h"
#include "app/cliparea/RQMovieViewerClipViewController.h"
#include "app/cliparea/RQVideoClipMatrix.h"
#include "app/cliparea/SingleContainerVideoClipViewController.h"
#include "app/outline/RQOutline.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "platform/FileCreationDate.h"
#include "tests/app/AssembledApplication.h"
#include "tests/app/LogCollector.h"
#include "tests/support/dv/NumberedMovie.h"
#include "widgets/RQCollapsibleSplitView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTimer>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// Fixture with one tape, "Holiday", holding two clips backed by real DV files, so that the rules
// for playing and revealing have files to look at. Tests select in the outline or the clip area,
// run a command, and read the outcome from the controller now shown, the recorded alerts or the
// state of the menu items.
class WindowCommandsTest : public AssembledApplicationTest {
protected:
    void SetUp() override
    {
        // Keeps FFmpeg's messages below the error level out of the test output.
        av_log_set_level(AV_LOG_ERROR);
        AssembledApplicationTest::SetUp();
        tape = RQVideoTape::create();
        catalog()->setupNewVideoSource(tape, QStringLiteral("Holiday"));
        catalog()->ungroupedVideoSourceGroup()->addToVideoSources(tape);
        // Two clips, so that a test can tell the selected clip from simply the first or from all
        // of them.
        for (int i = 0; i < 2; ++i)
            addClip(i);
        endPass();
    }
    void TearDown() override
    {
        // The preference outlives the application; a details mode left behind would change how the
        // next test starts.
        Prefs::sharedPrefs().setClipDisplayMode(PrefsValue::IconDisplayMode);
        AssembledApplicationTest::TearDown();
    }

    // A clip whose original is a short DV file.
    void addClip(int i)
    {
        const QString path = QDir(home.path()).filePath(QStringLiteral("Footage/%1.dv").arg(i));
        QDir().mkpath(QFileInfo(path).path());
        rqtest::NumberedMovie movie;
        // 25 frames go with the duration of 1.0 second set below. The first number keeps the
        // movies apart: clip 0 counts from 0 and clip 1 from 100.
        movie.frames = 25;
        movie.firstNumber = i * 100;
        movie.writeRawDV(path);
        auto clip = RQVideoClip::create();
        clip->setName(QStringLiteral("Clip %1").arg(i));
        clip->setPathToOriginalClip(path);
        // Read from the file itself, so it must come after writeRawDV(), and the clip's stored
        // date then agrees with its file.
        clip->setOriginalClipCreationDate(platform::FileCreationDate::ofFile(path, false));
        clip->setDurationInSeconds(1.0f);
        tape->addToClips(clip);
    }
    QAction* menuItem(const char* name) const
    {
        // Looks below the menu bar only, so an action of the same name in a context menu or the
        // toolbar is not picked up.
        return mainWindow()->menuBar()->findChild<QAction*>(QString::fromLatin1(name));
    }
    MultiVideoClipViewController* browser() const
    {
        // Gives nullptr while the movie viewer or a table is shown, and the tests use this to tell
        // which view is up.
        return dynamic_cast<MultiVideoClipViewController*>(window->currentClipViewController());
    }
    RQVideoClipMatrix* matrix() const
    {
        MultiVideoClipViewController* shown = browser();
        return shown && !shown->activeSections().empty() ? shown->activeSections()[0]->imageMatrix()
                                                         : nullptr;
    }
    // The index counts in the order of displayClips(). Selecting the tape first makes the browser
    // show it; only then can one of its clips be selected.
    void selectClip(int index)
    {
        window->selectItemInOutline(tape);
        endPass();
        ASSERT_NE(browser(), nullptr);
        browser()->selectVideoClips({tape->displayClips()[index]}, tape);
        endPass();
        // Like the other ASSERT here, this ends only the helper when it fails.
        ASSERT_EQ(window->selectedVideoClips().size(), 1u);
    }
    QWidget* keywordPane() const
    {
        return mainWindow()->findChild<QWidget*>(QStringLiteral("keywordPanePlace"));
    }
    // Once the dividers have moved.
    bool keywordPaneShows() const
    {
        auto* split = qobject_cast<RQCollapsibleSplitView*>(window->tapeKeywordSplitView());
        // During the animation the sizes are in between, so the answer has to wait, for two
        // seconds at most. It is an EXPECT because an ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitFor([split] { return !split->isAnimating(); }, 2000));
        // A collapsed pane stays in the splitter with size 0.
        return split->sizes().at(split->indexOf(keywordPane())) > 0;
    }

    std::shared_ptr<RQVideoTape> tape;
};

TEST_F(WindowCommandsTest, PlayByItsShortcutFollowsTheClipSelectionAndADisplayModeReturnsToTheClips)
{
    const QKeySequence play(Qt::CTRL | Qt::Key_Y);
    window->selectItemInOutline(tape);
    endPass();
    // A selected tape alone is not enough to play; a clip must be selected. The shortcut then
    // leaves the browser in place.
    EXPECT_FALSE(menuItem("playClipsMenuItem")->isEnabled());
    pressKeys(play);
    EXPECT_NE(browser(), nullptr) << "nothing to play without a clip";

    selectClip(1);
    // The item was disabled a moment ago and no menu has opened since, so the selection change
    // itself must have updated it. A disabled action would not answer its shortcut.
    EXPECT_TRUE(menuItem("playClipsMenuItem")->isEnabled()) << "enabled before any menu opened";
    pressKeys(play);
    auto* viewer = dynamic_cast<RQMovieViewerClipViewController*>(window->currentClipViewController());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->ourClips(), RQVideoClipList{tape->displayClips()[1]});
    EXPECT_TRUE(viewer->isDisplayingDVClips());

    // The mode already in force, chosen while the viewer shows, brings the clips back.
    menuItem("iconDisplayModeMenuItem")->trigger();
    endPass();
    EXPECT_NE(browser(), nullptr);
    EXPECT_TRUE(menuItem("iconDisplayModeMenuItem")->isChecked());
    EXPECT_FALSE(menuItem("detailDisplayModeMenuItem")->isChecked());
}

TEST_F(WindowCommandsTest, AClipWithoutItsDVFileHasNothingToPlayAsDV)
{
    selectClip(0);
    // Removed after the selection, so the clip had its file when the rules were last read.
    QFile::remove(tape->displayClips()[0]->pathToOriginalClip());
    // The rules are read again with the next selection change; the command
    // itself, reached another way, tells the user.
    window->openDVMovieViewerForClips();
    endPass();
    ASSERT_EQ(alerts->alerts().size(), 1u);
    EXPECT_EQ(alerts->alerts()[0].title, QStringLiteral("No movie to play"));
    // The clip area stays as it was, instead of giving way to a viewer with nothing in it.
    EXPECT_NE(browser(), nullptr);
}

TEST_F(WindowCommandsTest, TheClipAreasContextMenuActsOnTheClipUnderThePointer)
{
    std::vector<RQVideoClipPtr> revealed;
    // Puts a recorder in place of the reveal action, so the test can tell which clip the command
    // was given.
    RQClipAreaServices::shared().revealDVClip = [&](const RQVideoClipPtr& clip) { revealed.push_back(clip); };
    window->selectItemInOutline(tape);
    endPass();
    RQVideoClipMatrix* clips = matrix();
    ASSERT_NE(clips, nullptr);

    // The right click selects the clip; its menu item follows the rule and
    // reaches the clip area's controller.
    bool enabled = false;
    // Set up before the event is sent, because the menu holds up sendEvent() until it closes. The
    // timer fires while the menu is open and is what works it.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* reveal = menu->findChild<QAction*>(QStringLiteral("revealDVClipInFinder:"));
        QTest::qWait(150); // the matrix announces its selection on a later pass
        // Kept in an outer variable, as the menu is gone by the time the check is made.
        enabled = reveal && reveal->isEnabled();
        menu->setActiveAction(reveal);
        // Return runs the active item and closes the menu, which lets sendEvent() return.
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // The centre of the second clip. No clip was selected before, so the selection and the
    // revealed clip checked below can only come from the pointer's position.
    const QPoint at = clips->layout().cellFrame(1).center().toPoint();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, clips->mapToGlobal(at));
    QCoreApplication::sendEvent(clips, &event);
    endPass();
    EXPECT_TRUE(enabled);
    EXPECT_EQ(revealed, RQVideoClipList{tape->displayClips()[1]});
    EXPECT_EQ(window->selectedVideoClips(), RQVideoClipList{tape->displayClips()[1]});
}

TEST_F(WindowCommandsTest, TheClipMenusDeleteCommandsReachTheCatalogCommandsAndAskFirst)
{
    selectClip(0);
    // True means that the command is known and was passed on, not that anything was deleted.
    EXPECT_TRUE(window->performCommand(QStringLiteral("deleteDVClips:")));
    EXPECT_TRUE(window->performCommand(QStringLiteral("deleteCompressedClips:")));
    // One alert for each command, in the order they were run, so index 1 belongs to the compressed
    // clips.
    ASSERT_EQ(alerts->alerts().size(), 2u) << "each asks before deleting";
    EXPECT_EQ(alerts->alerts()[1].title,
              QStringLiteral("Are you sure you want to delete the compressed clips?"));
    EXPECT_TRUE(QFileInfo::exists(tape->displayClips()[0]->pathToOriginalClip())) << "nothing confirmed";
}

TEST_F(WindowCommandsTest, AContextMenuCommandThatMayNotRunDoesNothing)
{
    std::vector<RQVideoClipPtr> revealed;
    RQClipAreaServices::shared().revealDVClip = [&](const RQVideoClipPtr& clip) { revealed.push_back(clip); };
    window->selectItemInOutline(tape);
    endPass();
    // A known command counts as handled even when its rule keeps it from running; only an unknown
    // name gives false.
    EXPECT_TRUE(window->performCommand(QStringLiteral("revealDVClipInFinder:")));
    EXPECT_TRUE(revealed.empty()) << "no clip selected";
    EXPECT_FALSE(window->performCommand(QStringLiteral("noSuchCommand:")));
}

TEST_F(WindowCommandsTest, TheKeywordsShortcutShowsAndHidesThePaneAndItsItemSaysWhich)
{
    QAction* keywords = menuItem("keywordsMenuItem");
    ASSERT_NE(keywords, nullptr);
    // Waits for any running animation first, so the shortcut below starts from a pane at rest.
    EXPECT_FALSE(keywordPaneShows());
    EXPECT_EQ(keywords->text(), QStringLiteral("Show Keywords"));

    pressKeys(keywords->shortcut());
    // Has to be checked before keywordPaneShows(), which waits for the dividers and would hide a
    // text that changes late.
    EXPECT_EQ(keywords->text(), QStringLiteral("Hide Keywords")) << "at once, while the pane opens";
    EXPECT_TRUE(keywordPaneShows());

    pressKeys(keywords->shortcut());
    EXPECT_FALSE(keywordPaneShows());
    EXPECT_EQ(keywords->text(), QStringLiteral("Show Keywords"));
}

TEST_F(WindowCommandsTest, DisplayModeMarksFollowThePreferenceFromAnywhere)
{
    QAction* icons = menuItem("iconDisplayModeMenuItem");
    QAction* details = menuItem("detailDisplayModeMenuItem");
    ASSERT_TRUE(icons && details);
    // Relies on the icon mode being stored at launch, which the TearDown() methods of this file
    // restore.
    EXPECT_TRUE(icons->isChecked());
    EXPECT_FALSE(details->isChecked());

    details->trigger();
    EXPECT_EQ(Prefs::sharedPrefs().clipDisplayMode(), PrefsValue::DetailDisplayMode);
    EXPECT_TRUE(details->isChecked());
    EXPECT_FALSE(icons->isChecked());
    // Triggering a checkable action normally toggles it, so a second choice of the same mode could
    // take its mark away.
    details->trigger(); // the mark stays on the mode in force
    EXPECT_TRUE(details->isChecked());

    // As the toolbar's switch does it.
    Prefs::sharedPrefs().setClipDisplayMode(PrefsValue::IconDisplayMode);
    // There is no endPass() in between: the marks must follow the preference within the call that
    // sets it.
    EXPECT_TRUE(icons->isChecked());
    EXPECT_FALSE(details->isChecked());
}

TEST_F(WindowCommandsTest, CaptureIntoALockedTapeExplainsTheLock)
{
    // Locks the tape before it is selected, so the capture rule is read with the lock in place.
    tape->setEditable(false);
    window->selectItemInOutline(tape);
    endPass();
    // The command stays enabled for a locked tape, because only then can choosing it explain why
    // nothing is captured.
    ASSERT_TRUE(menuItem("captureVideoMenuItem")->isEnabled());
    menuItem("captureVideoMenuItem")->trigger();
    endPass();
    ASSERT_EQ(alerts->alerts().size(), 1u);
    EXPECT_EQ(alerts->alerts()[0].title, QStringLiteral("Video tape is locked"));
}

TEST_F(WindowCommandsTest, ClipCommandsAreDisabledWithoutClipsAndTheDebugDumpListsTheClip)
{
    window->selectItemInOutline(tape);
    endPass();
    // With the tape selected but no clip, all these items must be off. The same selection leaves
    // capturing enabled, as the test before shows.
    for (const char* name : {"playClipsMenuItem", "changeDateRecordedMenuItem", "revealDVClipMenuItem",
                             "revealCompressedClipMenuItem", "splitAtFrontMenuItem"})
        EXPECT_FALSE(menuItem(name)->isEnabled()) << name;
    selectClip(0);
    EXPECT_TRUE(menuItem("changeDateRecordedMenuItem")->isEnabled());
    EXPECT_TRUE(menuItem("revealDVClipMenuItem")->isEnabled());
    // addClip() gives a clip an original file but no compressed one, so the two reveal commands
    // differ for the same selection.
    EXPECT_FALSE(menuItem("revealCompressedClipMenuItem")->isEnabled()) << "no preview";

    // Collecting must begin before the dump, or its lines would be missed.
    const auto log = LogCollector::start();
    window->debugDumpSelectedClipInfo();
    // Exactly one line each: the selected clip is listed once and the other, "Clip 1", adds no
    // path of its own.
    EXPECT_EQ(log->linesContaining(QStringLiteral("name: Clip 0")).size(), 1);
    EXPECT_EQ(log->linesContaining(QStringLiteral("original path: ")).size(), 1);
}

TEST_F(WindowCommandsTest, SelectAllWithTheTapeTableShownSelectsEveryTape)
{
    // A second tape, so that selecting every tape differs from selecting one.
    auto second = RQVideoTape::create();
    catalog()->setupNewVideoSource(second, QStringLiteral("Winter"));
    catalog()->ungroupedVideoSourceGroup()->addToVideoSources(second);
    endPass();
    window->selectItemInOutline(RQOutlineTopLevelItem::tapes());
    endPass();
    auto* tapes = dynamic_cast<RQContainerTableClipViewController*>(window->currentClipViewController());
    ASSERT_NE(tapes, nullptr);
    // Fixes the number of rows first; otherwise the final count of two would not prove that all of
    // them are selected.
    ASSERT_EQ(tapes->tableView()->model()->rowCount(), 2);

    menuItem("selectAllMenuItem")->trigger();
    endPass();
    EXPECT_EQ(tapes->tableView()->selectionModel()->selectedRows().size(), 2);
}

// A launch with the details mode stored: the marks are right before the
// View menu ever opens.
class WindowCommandsDetailLaunchTest : public AssembledApplicationTest {
protected:
    void SetUp() override
    {
        // Stored before the base SetUp() launches the application, so the mode is already there
        // when the menus are built.
        Prefs::sharedPrefs().setClipDisplayMode(PrefsValue::DetailDisplayMode);
        AssembledApplicationTest::SetUp();
    }
    void TearDown() override
    {
        AssembledApplicationTest::TearDown();
        // Restored after the application is gone, so that later tests start in the icon mode
        // again.
        Prefs::sharedPrefs().setClipDisplayMode(PrefsValue::IconDisplayMode);
    }
};

TEST_F(WindowCommandsDetailLaunchTest, TheViewMenusMarksAreRightTheFirstTime)
{
    // The items are read directly and no menu is opened, so whatever is updated only when a menu
    // opens would still be wrong here.
    QMenuBar* bar = mainWindow()->menuBar();
    EXPECT_TRUE(bar->findChild<QAction*>(QStringLiteral("detailDisplayModeMenuItem"))->isChecked());
    EXPECT_FALSE(bar->findChild<QAction*>(QStringLiteral("iconDisplayModeMenuItem"))->isChecked());
    EXPECT_EQ(bar->findChild<QAction*>(QStringLiteral("keywordsMenuItem"))->text(),
              QStringLiteral("Show Keywords"));
}

} // namespace

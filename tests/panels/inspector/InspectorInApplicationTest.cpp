/*
 * Runs the inspector inside the launched application: SetUp shows the main window, then starts an
 * AppDelegate that is given that window. The test opens the panel with Ctrl+I, selects first a
 * tape and then clips in the main window, and edits through the panel's fields. Event passes
 * separate the steps, so selection and edits have reached panel and model before they are checked.
 */
#include "app/shell/AppDelegate.h"
#include "panels/inspector/RQVideoClipInspector.h"
#include "panels/inspector/RQVideoTapeInspector.h"
#include "platform/UserDefaults.h"
#include "tests/panels/inspector/InspectorFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>

namespace {

class InspectorInApplicationTest : public InspectorFixture {
protected:
    void SetUp() override
    {
        InspectorFixture::SetUp();
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        // Launch reads its settings from here on, so they have to be in place before
        // applicationDidFinishLaunching.
        defaults.setBool(true, AppDelegate::viewedCatalogFormatWarningKey());
        defaults.setBool(true, AppDelegate::dontAskForClipTypesKey());
        Prefs::sharedPrefs().setInspectorWindowVisible(false);
        Prefs::sharedPrefs().setChecksForNewerVersionOnStartup(false);
        delegate = std::make_unique<AppDelegate>([this]() -> RQMainWindowHost& { return *mainWindow; });
        delegate->applicationDidFinishLaunching();
        rqtest::endPass();
    }
    void TearDown() override
    {
        // The delegate reaches the main window through its callback, so it goes before the base
        // fixture is torn down.
        delegate.reset();
        InspectorFixture::TearDown();
    }
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(InspectorInApplicationTest, CtrlIShowsTheInspectorWhichFollowsAndEditsTheSelectionWithUndo)
{
    const auto tape = addTape(QStringLiteral("Trip"));
    const auto clips = addClips(tape, {QStringLiteral("one"), QStringLiteral("two")});
    // With the visibility preference off, launch must leave no controller; the one found below
    // therefore comes from the shortcut.
    EXPECT_FALSE(RQInspectorController::existingSharedController());
    QTest::keyClick(mainWindow->mainWindow(), Qt::Key_I, Qt::ControlModifier);
    rqtest::endPass();
    RQInspectorController* panel = RQInspectorController::existingSharedController();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->window()->isVisible());
    EXPECT_TRUE(Prefs::sharedPrefs().inspectorWindowVisible());

    // The tape selected in the outline.
    mainWindow->selectItemInOutline(tape);
    rqtest::endPass();
    auto* tapeInspector = dynamic_cast<RQVideoTapeInspector*>(panel->currentInspector());
    ASSERT_TRUE(tapeInspector);
    EXPECT_EQ(tapeInspector->outlets().numClipsTF->text(), QStringLiteral("2"));
    typeAndReturn(tapeInspector->outlets().tapeDescriptionTF, QStringLiteral("Summer"));
    rqtest::endPass();
    EXPECT_EQ(tape->sourceDescription(), QStringLiteral("Summer"));

    // Clips selected in the clip area; edited in the panel, undone from the main window's menu.
    selectClips(clips);
    auto* clipInspector = dynamic_cast<RQVideoClipInspector*>(panel->currentInspector());
    ASSERT_TRUE(clipInspector);
    typeAndReturn(clipInspector->outlets().clipDescriptionTF, QStringLiteral("Beach"));
    rqtest::endPass();
    EXPECT_EQ(clips[1]->clipDescription(), QStringLiteral("Beach"));
    // One undo must clear the description on both clips, yet leave the tape's earlier "Summer"
    // edit in place.
    panel->undoAction()->trigger();
    rqtest::endPass();
    EXPECT_FALSE(clips[0]->hasClipDescription());
    EXPECT_FALSE(clips[1]->hasClipDescription());
    EXPECT_EQ(tape->sourceDescription(), QStringLiteral("Summer"));
}

} // namespace

/*
 * Checks the panel as a whole: which inspector it picks for a selection, how it reacts when
 * another window becomes active, and how the toggle command behaves with floating on and off.
 * Selections arrive either from the main window's outline or directly through inspectObjects. The
 * inspector is then identified by its dynamic type. Visibility is checked both on the window and
 * in the preference, since the two have to agree.
 */
#include "catalog/model/RQNonTapeClipGroup.h"
#include "catalog/search/RQSmartClipGroup.h"
#include "catalog/support/RQLogger.h"
#include "catalog/support/RQLoggerListener.h"
#include "panels/inspector/RQClipGroupInspector.h"
#include "panels/inspector/RQNothingInspector.h"
#include "panels/inspector/RQSmartGroupInspector.h"
#include "panels/inspector/RQTapeGroupInspector.h"
#include "panels/inspector/RQVideoClipInspector.h"
#include "panels/inspector/RQVideoTapeInspector.h"
#include "tests/panels/inspector/InspectorFixture.h"

#include <QAction>

#include <typeinfo>

namespace {

using Objects = std::vector<platform::ObjectPtr>;

// Joins the logged text into one string, so a test can count how often a sentence occurs in it.
class LogCollector : public RQLoggerListener {
public:
    void appendLogString(const QString& text) override { log += text; }
    QString log;
};

class InspectorPanelTest : public InspectorFixture {};

TEST_F(InspectorPanelTest, ChoosesTheInspectorThatFitsTheSelection)
{
    RQInspectorController& panel = openInspector();
    const auto tape = addTape(QStringLiteral("Trip"));
    const auto clips = addClips(tape, {QStringLiteral("a")});
    const auto clipGroup = RQClipGroup::create();
    tape->addToClipContainers(clipGroup);
    const auto wideGroup = catalog->createNewNonTapeClipGroup();
    const auto smart = RQSmartClipGroup::create();
    catalog->addNewSmartGroup(smart);
    const auto tapeGroup = catalog->createNewVideoSourceGroup();

    // The type_info reference stays valid because typeid results live until the program ends.
    struct Case {
        Objects objects;
        const std::type_info& inspector;
    };
    // In order: each row starts from the inspector the row before left current.
    const Case cases[] = {
        {{}, typeid(RQNothingInspector)},
        {{clips[0]}, typeid(RQVideoClipInspector)},
        {{tape}, typeid(RQVideoTapeInspector)},
        {{clipGroup}, typeid(RQClipGroupInspector)},
        // A catalog-wide group keeps the clip group inspector.
        {{wideGroup}, typeid(RQClipGroupInspector)},
        // A smart group is no clip group: its own inspector.
        {{smart}, typeid(RQSmartGroupInspector)},
        {{tapeGroup}, typeid(RQTapeGroupInspector)},
        {{}, typeid(RQNothingInspector)},
    };
    // The null check comes first because typeid on a dereferenced null pointer throws. The
    // comparison is on the exact dynamic type, so a subclass of the expected inspector would fail.
    // The tab count of one shows that a new inspector replaces the former page and is not added
    // beside it.
    for (const Case& c : cases) {
        panel.inspectObjects(c.objects, QString());
        ASSERT_TRUE(panel.currentInspector());
        EXPECT_EQ(typeid(*panel.currentInspector()), c.inspector) << c.inspector.name();
        ASSERT_EQ(panel.inspectorTabView()->count(), 1);
        EXPECT_EQ(panel.inspectorTabView()->widget(0), panel.currentInspector()->inspectorView());
    }
}

TEST_F(InspectorPanelTest, FollowsTheMainWindowAndLogsAWindowThatIsNotInspectable)
{
    const auto tape = addTape(QStringLiteral("Trip"));
    RQInspectorController& panel = openInspector();
    mainWindow->selectItemInOutline(tape);
    rqtest::endPass();
    EXPECT_NE(dynamic_cast<RQVideoTapeInspector*>(panel.currentInspector()), nullptr);

    // Registered just around the window switch, so the count of one below covers that switch and
    // not the selection made earlier.
    auto collector = std::make_shared<LogCollector>();
    RQLogger::registerForLogging(collector);
    QWidget other;
    other.show();
    other.activateWindow();
    rqtest::endPass();
    RQLogger::unregisterForLogging(collector);
    EXPECT_EQ(collector->log.count(
                  QStringLiteral("The main window delegate doesn't implement inspectable interface.")),
              1);
    // The tape is still selected in the outline, but the panel must not go on showing it for a
    // window it cannot inspect.
    EXPECT_NE(dynamic_cast<RQNothingInspector*>(panel.currentInspector()), nullptr);

    // The panel itself becoming active does not count as a main window.
    mainWindow->showWindow();
    rqtest::endPass();
    EXPECT_NE(dynamic_cast<RQVideoTapeInspector*>(panel.currentInspector()), nullptr);
    panel.window()->activateWindow();
    rqtest::endPass();
    EXPECT_NE(dynamic_cast<RQVideoTapeInspector*>(panel.currentInspector()), nullptr);
}

TEST_F(InspectorPanelTest, ToggleAndCloseFollowTheFloatingPreference)
{
    Prefs& prefs = Prefs::sharedPrefs();
    RQInspectorController& panel = openInspector();
    QWidget* window = panel.window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(prefs.inspectorWindowVisible());
    EXPECT_FALSE(panel.isFloating());
    // Not floating: the command brings it to the front, never hides it.
    mainWindow->toggleInspector();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(prefs.inspectorWindowVisible());
    // Closing the window by its own means must clear the preference just as hiding it by command
    // does.
    window->close();
    rqtest::endPass();
    EXPECT_FALSE(prefs.inspectorWindowVisible());
    EXPECT_FALSE(panel.shouldLoadInspector());

    // Opened again while not floating; the preference then changes under the visible window, which
    // must turn floating without being hidden.
    mainWindow->toggleInspector();
    prefs.setInspectorFloatsAboveOtherWindows(true);
    EXPECT_TRUE(panel.isFloating());
    EXPECT_TRUE(window->isVisible());
    // The same command that left the visible window alone above now hides it, because the panel
    // floats.
    mainWindow->toggleInspector();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(prefs.inspectorWindowVisible());
    // Hidden, the panel ignores pushed selections.
    const auto tape = addTape(QStringLiteral("Trip"));
    panel.inspectObjects({tape}, QString());
    EXPECT_EQ(dynamic_cast<RQVideoTapeInspector*>(panel.currentInspector()), nullptr);
    prefs.setInspectorFloatsAboveOtherWindows(false);
}

} // namespace

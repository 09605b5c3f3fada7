/*
 * Tests when a window controller loads, finds, closes, releases and restores its window. The tests
 * steer the controller from outside through TestController, whose overrides answer its questions
 * about the nib name, the release flags, the veto on closing and the autosave name. Loads are
 * counted in two places, buildCount for all controllers together and didLoadCount for each one,
 * and failed loads are counted by their log lines. The fixture resets buildCount and starts a new
 * log collector before each test.
 */
#include "platform/Assert.h"
#include "tests/app/LogCollector.h"
#include "tests/support/EventLoop.h"
#include "widgets/RQWindowController.h"

#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// The tests fill this by position, so Flags{false, true, true} means not loaded at creation,
// window released and controller released. Reordering the fields would silently change the cases.
struct Flags {
    bool loadsAtCreation = false;
    bool windowReleased = false;
    bool controllerReleased = false;
};

class TestController : public RQWindowController {
    Q_OBJECT

public:
    explicit TestController(Flags flags = {}, QString nib = QStringLiteral("TestWindow"))
        : m_flags(flags), m_nib(std::move(nib))
    {
    }

    QString nibName() const override { return m_nib; }
    bool buildInterface() override;
    bool loadsNibWhenControllerCreated() const override { return m_flags.loadsAtCreation; }
    bool windowIsReleasedWhenClosed() const override { return m_flags.windowReleased; }
    bool controllerIsReleasedWhenWindowClosed() const override { return m_flags.controllerReleased; }
    QString windowFrameAutosaveName() const override { return m_autosaveName; }
    bool windowShouldClose(QWidget*) override { return m_mayClose; }
    void windowDidLoad() override
    {
        RQWindowController::windowDidLoad();
        ++didLoadCount;
    }

    // The window owns the field, so the pointer holds only as long as that window does. The next
    // buildInterface sets it again.
    QLineEdit* field = nullptr; // outlet filled by the builder
    int didLoadCount = 0;
    // Public and read at every close, so a test can forbid closing after the window is already
    // showing.
    bool m_mayClose = true;
    QString m_autosaveName;

private:
    Flags m_flags;
    QString m_nib;
};

// Adds nothing but its own meta-object, which is what lets a lookup by class tell it from
// TestController.
class SubTestController : public TestController {
    Q_OBJECT

public:
    using TestController::TestController;
};

// A plain QObject unrelated to the controllers, for the case where a window's controller is some
// other object.
class OtherController : public QObject {
    Q_OBJECT
};

int buildCount = 0;

// "TestWindow" builds a window with one field, "TestNoOutlet" builds nothing
// but reports success, any other name fails.
bool TestController::buildInterface()
{
    if (m_nib == QStringLiteral("TestNoOutlet"))
        return true;
    if (m_nib != QStringLiteral("TestWindow"))
        return false;
    // Counts only builds that really make a window; the two special names above leave the count
    // alone.
    ++buildCount;
    auto* window = new QWidget(nullptr, Qt::Window);
    field = new QLineEdit(window);
    setWindow(window);
    return true;
}

class WindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        buildCount = 0;
        // Started before the test creates a controller, so messages from the very first load are
        // collected too.
        log = LogCollector::start();
    }
    std::shared_ptr<LogCollector> log;
};

TEST_F(WindowControllerTest, LookupFollowsClassesAndWindowOrder)
{
    // The controllers are created in one order and their windows built in the other. A lookup that
    // went by controller creation would return firstWindow and fail the checks below.
    auto* first = RQWindowController::create<SubTestController>();
    auto* second = RQWindowController::create<SubTestController>();
    QWidget* secondWindow = second->window();
    QWidget* firstWindow = first->window(); // built later, but created first

    EXPECT_EQ(RQWindowController::findWindowForControllerClass<TestController>(), secondWindow)
        << "a base class finds a subclass's window, the earlier one in the window list";
    EXPECT_EQ(RQWindowController::findWindowForControllerClass<SubTestController>(), secondWindow);
    EXPECT_EQ(RQWindowController::findWindowForControllerClass<OtherController>(), nullptr);

    // A window whose delegate is another object is found through its window controller.
    OtherController other;
    // This replaces the window controller only. The delegate stays first, so the window now
    // answers to two different objects.
    RQWindowController::setWindowController(firstWindow, &other);
    EXPECT_EQ(RQWindowController::findWindowForControllerClass<OtherController>(), firstWindow);
    EXPECT_EQ(RQWindowController::delegateOfWindow(firstWindow), first);
    EXPECT_EQ(RQWindowController::windowControllerOfWindow(firstWindow), &other);

    // Once second is gone, firstWindow is the remaining match for TestController. It is found
    // through its delegate, as its window controller is now an OtherController.
    delete second;
    EXPECT_EQ(RQWindowController::findWindowForControllerClass<TestController>(), firstWindow);
    delete first;
    EXPECT_EQ(RQWindowController::findWindowForControllerClass<TestController>(), nullptr);
}

TEST_F(WindowControllerTest, ClosingAppliesTheReleaseFlags)
{
    struct Case {
        const char* name;
        Flags flags;
        bool windowKept;
        bool controllerKept;
    };
    // The expected values follow two rules: the window goes when its own flag is set, and the
    // controller goes only when both flags are set. So {false, false, true} keeps both.
    const Case cases[] = {
        {"nothing released", {false, false, false}, true, true},
        {"window and controller released", {false, true, true}, false, false},
        {"window released, controller kept", {true, true, false}, false, true},
        {"controller flag alone never releases", {false, false, true}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // QPointer becomes null when its object is deleted, so the checks after the close can ask
        // what survived without touching freed memory.
        QPointer<TestController> controller = RQWindowController::create<TestController>(c.flags);
        EXPECT_EQ(controller->isWindowLoaded(), c.flags.loadsAtCreation);
        controller->showWindowAndMakeKey();
        QPointer<QWidget> window = controller->window();
        ASSERT_TRUE(window && window->isVisible());
        // The text marks this copy of the interface: it must still be there if the window was kept
        // and be missing if the window was built anew.
        controller->field->setText(QStringLiteral("typed"));

        EXPECT_TRUE(window->close());
        // Deletions may wait for the event loop, so survival is judged only after this call.
        rqtest::endPass();

        EXPECT_EQ(!window.isNull(), c.windowKept);
        EXPECT_EQ(!controller.isNull(), c.controllerKept);
        EXPECT_EQ(RQWindowController::findWindowForControllerClass<TestController>() != nullptr,
                  c.windowKept);
        if (controller && c.windowKept) {
            EXPECT_TRUE(controller->isWindowLoaded());
            controller->showWindow();
            EXPECT_EQ(controller->window(), window.data());
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(controller->field->text(), QStringLiteral("typed"));
        } else if (controller) {
            EXPECT_FALSE(controller->isWindowLoaded());
            // Asking for the window of a kept controller whose window was released loads the
            // interface again.
            ASSERT_NE(controller->window(), nullptr);
            EXPECT_TRUE(controller->field->text().isEmpty()) << "a fresh copy of the interface";
        }
        // Does nothing if the controller has already gone. Otherwise it removes the controller
        // before the next case, whose lookup by class could find a leftover window.
        delete controller.data();
    }
}

TEST_F(WindowControllerTest, WindowShouldCloseVetoesTheClose)
{
    // Both release flags are set, so a close that went through in spite of the veto would take
    // window and controller with it.
    auto* controller = RQWindowController::create<TestController>(Flags{false, true, true});
    controller->showWindow();
    controller->m_mayClose = false;
    EXPECT_FALSE(controller->window()->close());
    rqtest::endPass();
    EXPECT_TRUE(controller->isWindowLoaded());
    EXPECT_TRUE(controller->window()->isVisible());
    delete controller;
}

TEST_F(WindowControllerTest, LoadsOnceAndLogsMisuse)
{
    auto* controller = RQWindowController::create<TestController>();
    EXPECT_FALSE(controller->isWindowLoaded());
    // The first call builds the window and the second returns the same one, hence one build and
    // one windowDidLoad.
    QWidget* window = controller->window();
    EXPECT_EQ(controller->window(), window);
    EXPECT_EQ(buildCount, 1);
    EXPECT_EQ(controller->didLoadCount, 1);

    // An explicit second load must leave the window and the build count as they are and write one
    // log line.
    controller->loadNib();
    EXPECT_EQ(controller->window(), window);
    EXPECT_EQ(buildCount, 1);
    EXPECT_EQ(
        log->linesContaining(QStringLiteral("TestController - loadNib: called when the window was already "
                                            "loaded."))
            .size(),
        1);

    auto* atCreation = RQWindowController::create<TestController>(Flags{true, false, false});
    EXPECT_TRUE(atCreation->isWindowLoaded());
    EXPECT_EQ(atCreation->didLoadCount, 1);
    delete atCreation;
    delete controller;
}

TEST_F(WindowControllerTest, FailedLoadsAreLoggedAndRetried)
{
    TestController missing(Flags{}, QStringLiteral("TestMissing"));
    EXPECT_EQ(missing.window(), nullptr);
    // Neither call finds a window, so each tries to load again. Together with window() above that
    // makes three attempts and three log lines; isWindowLoaded adds none.
    missing.showWindow();
    missing.showWindowAndMakeKey();
    EXPECT_FALSE(missing.isWindowLoaded());
    EXPECT_EQ(log->linesContaining(QStringLiteral("TestController - loadNib: the nib TestMissing was not "
                                                  "successfully loaded."))
                  .size(),
              3);

    // Here the build reports success but never calls setWindow. That gives a different message,
    // once per attempt, and windowDidLoad is not called.
    TestController noOutlet(Flags{}, QStringLiteral("TestNoOutlet"));
    EXPECT_EQ(noOutlet.window(), nullptr);
    EXPECT_EQ(noOutlet.window(), nullptr);
    EXPECT_EQ(noOutlet.didLoadCount, 0);
    EXPECT_EQ(
        log->linesContaining(
               QStringLiteral("TestController -loadNib: The nib was loaded but the window outlet is nil."))
            .size(),
        2);

    // A null name is treated as a programming error: loadNib must throw the assertion instead of
    // logging and returning.
    TestController unnamed(Flags{}, QString());
    try {
        unnamed.loadNib();
        FAIL() << "no assertion";
    } catch (const platform::AssertionFailure& failure) {
        EXPECT_EQ(failure.text(), "nibName returned nil. Can't load a nil nib.");
        EXPECT_NE(failure.file().find("RQWindowController"), std::string::npos);
    }
}

TEST_F(WindowControllerTest, FrameIsSavedAndRestoredUnderTheAutosaveName)
{
    // Made with new and a separate init, so that the autosave name is already set when init runs
    // and the window loads.
    auto* controller = new TestController;
    controller->m_autosaveName = QStringLiteral("TestFrame");
    controller->init();
    controller->showWindow();
    controller->window()->setGeometry(120, 140, 333, 222);
    rqtest::endPass();
    controller->window()->close();
    delete controller;

    auto* again = new TestController;
    again->m_autosaveName = QStringLiteral("TestFrame");
    again->init();
    again->showWindow();
    // The second controller shares only the autosave name with the first, so this rectangle must
    // come from the saved frame.
    EXPECT_EQ(again->window()->geometry(), QRect(120, 140, 333, 222));
    delete again;
}

} // namespace

#include "WindowControllerTest.moc"

#include "app/outline/RQSourceOutline.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/MainWindowController.h"
#include "app/shell/RQAppComponents.h"
#include "output/burning/RQTapeBurningController.h"
#include "tests/support/EventLoop.h"
#include "widgets/RQHelp.h"
#include "widgets/RQHelpWindow.h"
#include "widgets/RQRecordingAlertService.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class HelpMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RQRecordingAlertService::install();
        RQAppComponents::shared() = RQAppComponents{};
        RQAppComponents::shared().makeOutline = [](MainWindowController& c) -> std::unique_ptr<RQOutline> {
            return std::make_unique<RQSourceOutline>(c);
        };
        mainWindow = std::make_unique<MainWindowController>();
        mainWindow->init();
        delegate = std::make_unique<AppDelegate>([this]() -> RQMainWindowHost& { return *mainWindow; });
        delegate->installMainMenu(mainWindow->mainWindow()->menuBar());
        rqtest::endPass();
    }
    void TearDown() override
    {
        delete RQHelp::existingHelpWindow();
        rqtest::endPass();
        delegate.reset();
        mainWindow.reset();
        RQAppComponents::shared() = RQAppComponents{};
        RQAlertService::setShared(nullptr);
    }
    // The page the help window shows, or empty when none is open.
    static QString shownPage()
    {
        RQHelpWindow* help = RQHelp::existingHelpWindow();
        return help && help->isVisible() ? help->currentPage() : QString();
    }

    std::unique_ptr<MainWindowController> mainWindow;
    std::unique_ptr<AppDelegate> delegate;
};

// The Help menu's first command opens the contents, also by its key.
TEST_F(HelpMenuTest, HelpMenuOpensTheContents)
{
    QMenu* help = mainWindow->mainWindow()->menuBar()->findChild<QMenu*>(QStringLiteral("helpMenu"));
    ASSERT_NE(help, nullptr);
    QAction* contents = help->actions().value(0);
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(contents->text(), QStringLiteral("Reelquill &Help"));
    EXPECT_EQ(contents->shortcut(), QKeySequence(QKeySequence::HelpContents));
    contents->trigger();
    EXPECT_EQ(shownPage(), QStringLiteral("index.html"));
    EXPECT_FALSE(RQHelp::existingHelpWindow()->browser()->toPlainText().isEmpty());
}

// The Burn Disc sheet, opened from the File menu, reaches its page.
TEST_F(HelpMenuTest, BurnSheetHelpButtonOpensItsPage)
{
    auto* burnItem =
        mainWindow->mainWindow()->menuBar()->findChild<QAction*>(QStringLiteral("burnDiscMenuItem"));
    ASSERT_NE(burnItem, nullptr);
    burnItem->trigger();
    QWidget* sheet = RQWindowController::findWindowForControllerClass<RQTapeBurningController>();
    ASSERT_NE(sheet, nullptr);
    auto* controller = qobject_cast<RQTapeBurningController*>(RQWindowController::delegateOfWindow(sheet));
    ASSERT_NE(controller, nullptr);
    controller->outlets().helpButton->click();
    EXPECT_EQ(shownPage(), QStringLiteral("pages/windows/burnwindow.html"));
    controller->outlets().cancelButton->click();
}

} // namespace

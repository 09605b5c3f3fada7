/*
 * Opens the help by menu, by key and by the Help buttons of two sheets and the print window, and
 * checks which page is then shown. There is one help window at a time, reached through RQHelp, and
 * shownPage reads its current page. It outlives the sheet that opened it, so the fixture deletes
 * it after each test.
 */
#include "catalog/model/RQVideoSourceGroup.h"
#include "output/burning/RQTapeBurningController.h"
#include "output/printing/RQPrintingController.h"
#include "panels/RQNewTapeController.h"
#include "tests/app/AssembledApplication.h"
#include "widgets/RQHelp.h"
#include "widgets/RQHelpWindow.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>

namespace {

class HelpMenuTest : public AssembledApplicationTest {
protected:
    void TearDown() override
    {
        // Deleting null does nothing, so this also suits a test that opened no help.
        delete RQHelp::existingHelpWindow();
        AssembledApplicationTest::TearDown();
    }
    // The page the help window shows, or empty when none is open.
    static QString shownPage()
    {
        RQHelpWindow* help = RQHelp::existingHelpWindow();
        return help && help->isVisible() ? help->currentPage() : QString();
    }
    // Finds the action by its object name, so a change of the visible text does not matter. An
    // unknown name gives null.
    QAction* menuItem(const char* name) const
    {
        return mainWindow()->menuBar()->findChild<QAction*>(QLatin1String(name));
    }
};

// The Help menu's first command opens the contents, also by its key.
TEST_F(HelpMenuTest, HelpMenuOpensTheContents)
{
    QMenu* help = mainWindow()->menuBar()->findChild<QMenu*>(QStringLiteral("helpMenu"));
    ASSERT_NE(help, nullptr);
    // value(0) gives null for an empty menu, where indexing would be out of range.
    QAction* contents = help->actions().value(0);
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(contents->text(), QStringLiteral("Reelquill &Help"));
    contents->trigger();
    EXPECT_EQ(shownPage(), QStringLiteral("index.html"));
    EXPECT_FALSE(RQHelp::existingHelpWindow()->browser()->toPlainText().isEmpty());

    // Without this the page opened by the menu would still be showing, and the check below would
    // pass even if the key did nothing.
    delete RQHelp::existingHelpWindow();
    pressKeys(QKeySequence(QKeySequence::HelpContents));
    EXPECT_EQ(shownPage(), QStringLiteral("index.html"));
}

// The sheets and windows of the main window's commands reach their pages.
TEST_F(HelpMenuTest, HelpButtonsOfTheMainWindowsSheetsOpenTheirPages)
{
    auto tape = RQVideoTape::create();
    catalog()->setupNewVideoSource(tape, QStringLiteral("Summer"));
    catalog()->ungroupedVideoSourceGroup()->addToVideoSources(tape);
    endPass();
    window->selectItemInOutline(tape);
    endPass();

    window->newTapeMenuItem()->trigger();
    auto* newTape = openSheetOf<RQNewTapeController>();
    ASSERT_NE(newTape, nullptr);
    newTape->outlets().helpButton->click();
    EXPECT_EQ(shownPage(), QStringLiteral("pages/windows/newtape.html"));
    // Closes the sheet and runs a pass before the next command, so that the next sheet can open on
    // the main window.
    newTape->outlets().cancelButton->click();
    endPass();

    menuItem("burnDiscMenuItem")->trigger();
    auto* burn = openSheetOf<RQTapeBurningController>();
    ASSERT_NE(burn, nullptr);
    burn->outlets().helpButton->click();
    EXPECT_EQ(shownPage(), QStringLiteral("pages/windows/burnwindow.html"));
    burn->outlets().cancelButton->click();
    endPass();

    menuItem("printMenuItem")->trigger();
    // Printing has a window of its own instead of a sheet, so it is found by its controller class
    // and closed directly.
    QWidget* printWindow = RQWindowController::findWindowForControllerClass<RQPrintingController>();
    ASSERT_NE(printWindow, nullptr);
    auto* print = qobject_cast<RQPrintingController*>(RQWindowController::delegateOfWindow(printWindow));
    ASSERT_NE(print, nullptr);
    print->outlets().helpButton->click();
    EXPECT_EQ(shownPage(), QStringLiteral("pages/windows/printing.html"));
    printWindow->close();
    endPass();
}

} // namespace

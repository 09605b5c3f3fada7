#include "panels/RQNewTapeController.h"
#include "platform/UndoManager.h"
#include "tests/app/AssembledApplication.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

namespace {

class TapesAndUndoTest : public AssembledApplicationTest {
protected:
    // Chooses "New Tape" in the add menu under the outline, types the name
    // into the sheet as it opens and presses Return.
    void makeTapeByTyping(const QString& name)
    {
        window->newTapeMenuItem()->trigger();
        endPass();
        auto* sheet = openSheetOf<RQNewTapeController>();
        ASSERT_NE(sheet, nullptr) << "the New Tape sheet opens";
        QWidget* focused = QApplication::focusWidget();
        ASSERT_EQ(focused, sheet->outlets().tapeNameTF) << "typing goes into the name field";
        QTest::keyClicks(focused, name);
        QTest::keyClick(focused, Qt::Key_Return);
        endPass();
    }
};

TEST_F(TapesAndUndoTest, TheAssembledWindowShowsTheCatalogInItsOutline)
{
    EXPECT_TRUE(mainWindow()->isVisible());
    ASSERT_NE(outlineView(), nullptr);
    EXPECT_GE(outlineView()->model()->rowCount(), 2) << "the Tapes and Groups rows";
    EXPECT_EQ(assembly->delegate().hasFinishedLaunching(), true);
}

TEST_F(TapesAndUndoTest, ANewTapeIsMadeSelectedAndUndoneByTheKeyboard)
{
    makeTapeByTyping(QStringLiteral("Summer"));
    const auto tape = tapeNamed(QStringLiteral("Summer"));
    ASSERT_NE(tape, nullptr);
    EXPECT_EQ(window->singleSelectedObjectInOutline(), tape);

    // One undo step, titled by the command.
    QMenu* edit = mainWindow()->menuBar()->findChild<QMenu*>(QStringLiteral("editMenu"));
    QAction* undo = edit->actions().value(0);
    QAction* redo = edit->actions().value(1);
    EXPECT_EQ(undo->text(), QStringLiteral("Undo New Tape"));

    // No menu has been opened: the shortcut follows the undo state at once.
    pressKeys(QKeySequence::Undo);
    EXPECT_EQ(tapeNamed(QStringLiteral("Summer")), nullptr);
    EXPECT_EQ(redo->text(), QStringLiteral("Redo New Tape"));
    EXPECT_FALSE(undo->isEnabled());
    pressKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EXPECT_NE(tapeNamed(QStringLiteral("Summer")), nullptr);
    EXPECT_EQ(undo->text(), QStringLiteral("Undo New Tape"));
}

} // namespace

// Undo and redo by the keyboard while the inspector panel is the active
// window and one of its text fields has the focus.
#include "catalog/model/RQVideoSourceGroup.h"
#include "panels/inspector/RQInspectorController.h"
#include "panels/inspector/RQVideoTapeInspector.h"
#include "platform/UndoManager.h"
#include "tests/app/AssembledApplication.h"

#include <QLineEdit>

namespace {

// Each test starts with the tape "Winter" selected, the inspector active, the caret in its name
// field and nothing to undo.
class InspectorKeysTest : public AssembledApplicationTest {
protected:
    void SetUp() override
    {
        AssembledApplicationTest::SetUp();
        // A fatal failure in the base SetUp() returns only from that function, so it is checked
        // here before `window` is used.
        if (HasFatalFailure())
            return;
        window->showWindow();
        tape = addTape(QStringLiteral("Winter"));
        window->outline()->reloadData();
        window->selectItemInOutline(tape);
        endPass();
        // Making the tape must not count as a step, or canUndo() would tell nothing about the
        // typing.
        window->undoManager()->removeAllActions();

        pressKeys(QKeySequence(Qt::CTRL | Qt::Key_I));
        RQInspectorController* panel = RQInspectorController::existingSharedController();
        ASSERT_NE(panel, nullptr);
        // The cast also checks that the selection brought up the tape inspector and not one for
        // another kind of object.
        auto* inspector = dynamic_cast<RQVideoTapeInspector*>(panel->currentInspector());
        ASSERT_NE(inspector, nullptr);
        nameField = inspector->outlets().nameTF;
        panel->window()->activateWindow();
        // A field gets keyboard focus only in the active window, so activation is awaited before
        // setFocus().
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel->window()));
        nameField->setFocus();
        endPass();
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(nameField, key, modifiers);
        endPass();
    }

    std::shared_ptr<RQVideoTape> tape;
    QLineEdit* nameField = nullptr;
};

TEST_F(InspectorKeysTest, AfterReturnTheUndoKeysActOnTheCatalogNotOnTheFieldsTyping)
{
    // End puts the caret behind "Winter", so the typed text is appended and gives "Winter 2006".
    QTest::keyClick(nameField, Qt::Key_End);
    QTest::keyClicks(nameField, QStringLiteral(" 2006"));
    key(Qt::Key_Return, Qt::NoModifier);
    ASSERT_EQ(tape->name(), QStringLiteral("Winter 2006"));

    // The field still has the focus and could take Ctrl+Z for its own typing; the tape's name
    // going back shows that the catalog's undo ran.
    key(Qt::Key_Z);
    EXPECT_EQ(tape->name(), QStringLiteral("Winter"));
    EXPECT_EQ(nameField->text(), QStringLiteral("Winter")) << "the field shows the name the tape has";

    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(tape->name(), QStringLiteral("Winter 2006"));
    EXPECT_EQ(nameField->text(), QStringLiteral("Winter 2006"));
}

TEST_F(InspectorKeysTest, TypingNotYetTakenIsUndoneInTheField)
{
    QTest::keyClick(nameField, Qt::Key_End);
    QTest::keyClicks(nameField, QStringLiteral("x"));
    // Without Return, "Winterx" exists only in the field, so this key has to take back the typing
    // and leave the tape alone.
    key(Qt::Key_Z);
    EXPECT_EQ(nameField->text(), QStringLiteral("Winter"));
    EXPECT_EQ(tape->name(), QStringLiteral("Winter"));
    EXPECT_FALSE(window->undoManager()->canUndo()) << "nothing reached the catalog";
}

} // namespace

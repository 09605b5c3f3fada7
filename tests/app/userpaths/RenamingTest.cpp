// Renaming a tape and a clip group in the outline as a user does: F2 on the
// selected row, typing into the row's editor, Return; then undo and redo by
// the keyboard.
#include "app/cliparea/MultiVideoClipViewController.h"
#include "app/cliparea/RQVideoClipMatrix.h"
#include "app/cliparea/SingleContainerVideoClipViewController.h"
#include "app/outline/OutlineViewDataSource.h"
#include "catalog/model/RQClipContainerBase.h"
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "platform/UndoManager.h"
#include "tests/app/AssembledApplication.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Each test starts with a tape "Summer" that holds the clip group "Beach", both in the outline,
// and an empty undo history.
class RenamingTest : public AssembledApplicationTest {
protected:
    void SetUp() override
    {
        AssembledApplicationTest::SetUp();
        // If the base SetUp() failed, the window may not exist, so nothing below may run.
        if (HasFatalFailure())
            return;
        window->showWindow();
        tape = addTape(QStringLiteral("Summer"));
        group = RQClipGroup::create();
        group->setName(QStringLiteral("Beach"));
        tape->addToClipContainers(group);
        window->outline()->reloadData();
        endPass();
        // Setting up is no step the user can undo.
        window->undoManager()->removeAllActions();
    }

    void select(const platform::ObjectPtr& item)
    {
        RQVideoSourceOutlineView* view = outlineView();
        // A row inside a closed parent has no row number in the view, so everything is expanded
        // before the item is looked up.
        view->expandAll();
        view->selectRow(view->rowForIndex(view->dataSource()->indexForItem(item)), false);
        // F2 and the later undo keys go to the widget with the focus.
        view->setFocus();
        endPass();
    }
    // F2 on the selected row, the text typed over the selected name, then Return.
    void renameByKeyboard(const platform::ObjectPtr& item, const QString& text)
    {
        select(item);
        QTest::keyClick(outlineView(), Qt::Key_F2);
        // The row's editor is found as the widget that has the focus after F2; the cast gives null
        // if no line editor opened.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "F2 opens the row's name for editing";
        // Typing over a selection would replace it, but an empty text types nothing. Deleting
        // first makes the editor empty in that case too.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        endPass();
    }
    // Asks the data source for the row's text, so that it can be checked apart from the item's own
    // name().
    QString rowText(const platform::ObjectPtr& item) const
    {
        OutlineViewDataSource* ds = outlineView()->dataSource();
        return ds->data(ds->indexForItem(item)).toString();
    }
    // Gives an empty string unless the clip area shows exactly one section, so a comparison with a
    // title fails instead of reading some other section.
    QString sectionTitle() const
    {
        auto* browser = dynamic_cast<MultiVideoClipViewController*>(window->currentClipViewController());
        return browser && browser->activeSections().size() == 1
                   ? browser->activeSections()[0]->titleTF()->text()
                   : QString();
    }

    std::shared_ptr<RQVideoTape> tape;
    std::shared_ptr<RQClipGroup> group;
};

TEST_F(RenamingTest, ARenameIsOneKeyboardUndoStepShownInTheRowAndTheTitle)
{
    struct Case {
        std::shared_ptr<RQClipContainerBase> item;
        QString oldTitle, newTitle;
    };
    // A tape's title starts with its own name, a group's with the tape's name and " > ". The
    // counts are zero because no clips were added.
    const std::vector<Case> cases = {
        {tape, QStringLiteral("Summer (0 clips - 0 filtered)"),
         QStringLiteral("Trip (0 clips - 0 filtered)")},
        {group, QStringLiteral("Summer > Beach (0 clips - 0 filtered)"),
         QStringLiteral("Summer > Trip (0 clips - 0 filtered)")},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<RQClipContainerBase>& item = c.item;
        const QString before = item->name();
        renameByKeyboard(item, QStringLiteral("Trip"));
        EXPECT_EQ(item->name(), QStringLiteral("Trip"));
        // The title is read without selecting again, so it has to follow the rename by itself.
        EXPECT_EQ(sectionTitle(), c.newTitle);

        pressKeys(QKeySequence(Qt::CTRL | Qt::Key_Z));
        EXPECT_EQ(item->name(), before);
        EXPECT_EQ(rowText(item), before);
        EXPECT_EQ(sectionTitle(), c.oldTitle);
        // The history was empty before the rename, so a single undo must exhaust it.
        EXPECT_FALSE(window->undoManager()->canUndo()) << "the rename was one step";

        pressKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        EXPECT_EQ(item->name(), QStringLiteral("Trip"));
        EXPECT_EQ(rowText(item), QStringLiteral("Trip"));
        // Leaves the old name in place for the next round: the group's titles begin with "Summer",
        // which holds only if the tape's rename has been taken back.
        pressKeys(QKeySequence(Qt::CTRL | Qt::Key_Z));
        // Drops the step that could still be redone, so each case starts with no history.
        window->undoManager()->removeAllActions();
    }
}

TEST_F(RenamingTest, ClearingTheNameKeepsTheOldOne)
{
    // Kept to show that a refused name does not touch the tape's path either.
    const QString folder = tape->videoSourcePath();
    // An empty name and one of blanks only must be refused alike.
    for (const QString& cleared : {QString(), QStringLiteral("   ")}) {
        renameByKeyboard(tape, cleared);
        EXPECT_EQ(tape->name(), QStringLiteral("Summer"));
        EXPECT_EQ(rowText(tape), QStringLiteral("Summer"));
        EXPECT_EQ(tape->videoSourcePath(), folder) << "the tape's folder keeps its name";
        renameByKeyboard(group, cleared);
        EXPECT_EQ(group->name(), QStringLiteral("Beach"));
    }
    // Checked once after all four attempts, two texts on each of two items; a step left by one of
    // them would still be there.
    EXPECT_FALSE(window->undoManager()->canUndo()) << "nothing was renamed";
}

} // namespace

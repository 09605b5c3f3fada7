/*
 * Exercises the smart group editor, a sheet with one row per condition, from its static rules for
 * height and typed dates up to Cancel, OK and undo. A test opens the sheet through a main window
 * command, fetches its controller with openEditor(), works on the rows through their outlets and
 * closes the sheet with a button. The rows share their condition objects with the editor's working
 * copy, and a saved group takes over the changes on OK but not on Cancel. Controller pointers
 * belong to one opening of the sheet and are fetched again after each command.
 */
#include "catalog/model/RQVideoClip.h"
#include "catalog/search/RQOrCondition.h"
#include "catalog/search/RQSmartClipGroup.h"
#include "catalog/search/RQStringCondition.h"
#include "panels/editors/RQSingleConditionController.h"
#include "panels/editors/RQSmartGroupEditController.h"
#include "platform/CalendarDate.h"
#include "platform/UndoManager.h"
#include "tests/panels/PanelsFixture.h"
#include "widgets/RQHelp.h"
#include "widgets/RQHelpWindow.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class SmartGroupEditorTest : public PanelsFixture {
protected:
    // The editor that the last command opened.
    RQSmartGroupEditController* openEditor()
    {
        // The lookup is by controller class, so it depends on the command having opened the sheet
        // first. Without a window the result is null.
        QWidget* window = RQWindowController::findWindowForControllerClass<RQSmartGroupEditController>();
        auto* editor =
            window ? qobject_cast<RQSmartGroupEditController*>(RQWindowController::delegateOfWindow(window))
                   : nullptr;
        // EXPECT does not leave the function, so callers assert on the returned pointer before
        // they use it.
        EXPECT_TRUE(editor && editor->sheet()->isVisible());
        return editor;
    }
    // A saved smart group matching clips whose name contains the text.
    std::shared_ptr<RQSmartClipGroup> smartGroupForName(const QString& text)
    {
        // No key is set, so the condition keeps its default one. The tests rely on that being the
        // clip's name.
        auto condition = std::make_shared<RQStringCondition>();
        condition->setConditionValue(text, 0);
        auto top = std::make_shared<RQOrCondition>();
        top->addToConditions(condition);
        auto group = RQSmartClipGroup::create();
        group->setTopLevelCondition(top);
        catalog->addNewSmartGroup(group);
        // Matching is asked for once the group is in the catalog, so clips added before this call
        // are already in allClips() when a test goes on.
        group->updateMatchingClips();
        rqtest::endPass();
        return group;
    }
    RQVideoClipPtr addClip(const std::shared_ptr<RQVideoTape>& tape, const QString& name)
    {
        auto clip = RQVideoClip::create();
        tape->addToClips(clip);
        clip->setName(name);
        rqtest::endPass();
        return clip;
    }
};

TEST(SmartGroupEditorRules, SheetHeightAndTypedDates)
{
    // Each row takes 33 and the rest of the sheet 130, plus the second argument: 2 * 33 + 130 + 24
    // = 220, and 3 * 33 + 130 + 0 = 229.
    EXPECT_EQ(RQSmartGroupEditController::sheetHeightForRows(2, 24), 220);
    EXPECT_EQ(RQSmartGroupEditController::sheetHeightForRows(3, 0), 229);

    // Empty text counts as zero and gives 2000. A short year is added to 2000 without a pivot, so
    // 99 gives 2099 and not 1999.
    struct YearCase {
        QString typed;
        int year;
    };
    // Short years are this century; a year typed in full is kept (1899 stays 1899).
    for (const YearCase& c : {YearCase{"5", 2005}, YearCase{"99", 2099}, YearCase{"", 2000},
                              YearCase{"1899", 1899}, YearCase{"1900", 1900}, YearCase{"2024", 2024}})
        EXPECT_EQ(RQSingleConditionController::yearForText(c.typed), c.year) << c.typed.toStdString();

    struct DateCase {
        int year, month, day;
        QDate date; // invalid: no date
    };
    // A zero month or day, or a day that the month lacks such as 30 February, gives an invalid
    // QVariant and is not moved to a neighbouring date.
    for (const DateCase& c : {DateCase{2005, 3, 14, QDate(2005, 3, 14)}, DateCase{2005, 3, 0, {}},
                              DateCase{2005, 0, 14, {}}, DateCase{2005, 2, 30, {}}}) {
        const QVariant value = RQSingleConditionController::dateValue(c.year, c.month, c.day);
        if (!c.date.isValid()) {
            EXPECT_FALSE(value.isValid());
            continue;
        }
        ASSERT_TRUE(value.canConvert<platform::CalendarDate>());
        EXPECT_EQ(value.value<platform::CalendarDate>().dateTime.date(), c.date);
    }
}

TEST_F(SmartGroupEditorTest, RowsAreAddedAndRemovedAndTheSheetGrowsByTheirHeight)
{
    // The count is taken before the command so that the last check can show the catalog is back
    // where it started.
    const size_t groupsBefore = catalog->nonTapeClipGroups().size();
    mainWindow->addNewSmartGroup();
    RQSmartGroupEditController* editor = openEditor();
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->conditionControllers().size(), 1u);
    // The height runs through 187 on opening, 196 with two rows and 163 with one row again: the
    // extra 24 is part of the first layout but no longer counts once rows were added or removed.
    EXPECT_EQ(editor->laidOutHeight(), 33 + 130 + 24);
    // The only row cannot be removed, so a group keeps at least one condition.
    EXPECT_FALSE(editor->conditionControllers()[0]->outlets().removeButton->isEnabled());

    // This pointer is used again after the list has grown. The list holds its controllers through
    // smart pointers, so growing it does not move them.
    auto* first = editor->conditionControllers()[0].get();
    QTest::keyClicks(first->outlets().entryTF, QStringLiteral("Beach"));
    first->outlets().addButton->click();
    ASSERT_EQ(editor->conditionControllers().size(), 2u);
    EXPECT_EQ(editor->laidOutHeight(), 2 * 33 + 130);
    // The new row is a copy of the one whose button was pressed, right below it.
    auto* copy = editor->conditionControllers()[1].get();
    EXPECT_EQ(copy->outlets().entryTF->text(), QStringLiteral("Beach"));
    // The copy has the same text but a condition object of its own, so editing one row leaves the
    // other alone. Rows and the working copy's conditions keep the same order.
    EXPECT_NE(copy->smartCondition(), first->smartCondition());
    EXPECT_EQ(editor->workingCopy()->conditions()[1], copy->smartCondition());
    EXPECT_TRUE(copy->outlets().removeButton->isEnabled());

    // ALL/ANY keeps every row and its values.
    const auto conditions = editor->workingCopy()->conditions();
    // Index 1 makes the working copy an AND condition. workingCopy() is called again afterwards,
    // so the checks hold even if the top-level object was replaced.
    editor->outlets().anyAllPopUp->setCurrentIndex(1);
    editor->anyAllPopUpChanged();
    EXPECT_TRUE(editor->workingCopy()->isAndCondition());
    // This compares the condition objects themselves, not just their values, so the rows stay
    // attached to the conditions they edit.
    EXPECT_EQ(editor->workingCopy()->conditions(), conditions);

    // The pointer to the second row is not used after this click, since its row leaves the list.
    copy->outlets().removeButton->click();
    endSheetPass();
    EXPECT_EQ(editor->conditionControllers().size(), 1u);
    EXPECT_EQ(editor->laidOutHeight(), 33 + 130);
    editor->outlets().cancelButton->click();
    endSheetPass();
    // Cancel on a new group adds nothing.
    EXPECT_EQ(catalog->nonTapeClipGroups().size(), groupsBefore);
}

TEST_F(SmartGroupEditorTest, CancelChangesNothingAndOKAppliesWithAnEmptyNameKept)
{
    const auto tape = addTape(QStringLiteral("Trip"));
    const auto beach = addClip(tape, QStringLiteral("Beach walk"));
    const auto city = addClip(tape, QStringLiteral("City"));
    const auto group = smartGroupForName(QStringLiteral("Beach"));
    // The name differs from the search text, so the later checks can tell the group's name from
    // its condition.
    group->setName(QStringLiteral("Seaside"));
    rqtest::endPass();
    ASSERT_EQ(group->allClips(), RQVideoClipList{beach});
    // The object is kept, not a copy, so the check after Cancel shows that the group still has the
    // very same top-level condition.
    const auto top = group->topLevelCondition();
    // editSmartGroup() works on the item selected in the outline, so the group has to be selected
    // first.
    mainWindow->selectItemInOutline(group);

    mainWindow->editSmartGroup();
    RQSmartGroupEditController* editor = openEditor();
    ASSERT_TRUE(editor);
    auto* row = editor->conditionControllers()[0].get();
    // Selecting the old text first makes the typing replace "Beach" instead of adding to it.
    row->outlets().entryTF->selectAll();
    QTest::keyClicks(row->outlets().entryTF, QStringLiteral("City"));
    editor->outlets().cancelButton->click();
    endSheetPass();
    EXPECT_EQ(group->topLevelCondition(), top);
    EXPECT_EQ(group->allClips(), RQVideoClipList{beach});

    mainWindow->editSmartGroup();
    editor = openEditor();
    ASSERT_TRUE(editor);
    row = editor->conditionControllers()[0].get();
    row->outlets().entryTF->selectAll();
    QTest::keyClicks(row->outlets().entryTF, QStringLiteral("City"));
    // An empty name does not block OK: the new condition is applied and the old name stays.
    editor->outlets().groupNameTF->clear();
    editor->outlets().okButton->click();
    endSheetPass();
    EXPECT_EQ(group->allClips(), RQVideoClipList{city});
    EXPECT_EQ(group->name(), QStringLiteral("Seaside"));

    // A typed name is one undo step.
    catalog->undoManager()->removeAllActions();
    mainWindow->editSmartGroup();
    editor = openEditor();
    ASSERT_TRUE(editor);
    editor->outlets().groupNameTF->setText(QStringLiteral("Town"));
    editor->outlets().okButton->click();
    endSheetPass();
    EXPECT_EQ(group->name(), QStringLiteral("Town"));
    catalog->undoManager()->undo();
    EXPECT_EQ(group->name(), QStringLiteral("Seaside"));
    // The undo stack was emptied before this edit, so having nothing left after a single undo
    // proves that the rename was one step.
    EXPECT_FALSE(catalog->undoManager()->canUndo());
}

TEST_F(SmartGroupEditorTest, AKeyOfTheSameClassKeepsTheConditionAndAnotherClassReplacesIt)
{
    mainWindow->addNewSmartGroup();
    RQSmartGroupEditController* editor = openEditor();
    ASSERT_TRUE(editor);
    auto* row = editor->conditionControllers()[0].get();
    const auto original = row->smartCondition();
    QTest::keyClicks(row->outlets().entryTF, QStringLiteral("Beach"));
    // "Description" is a text condition too.
    row->outlets().keyPopUp->setCurrentIndex(
        row->outlets().keyPopUp->findText(QStringLiteral("Description")));
    row->keyChanged();
    // The condition is the same object, so the typed text survives the change of key.
    EXPECT_EQ(row->smartCondition(), original);
    EXPECT_EQ(original->conditionValues().value(0).toString(), QStringLiteral("Beach"));
    row->outlets().keyPopUp->setCurrentIndex(
        row->outlets().keyPopUp->findText(QStringLiteral("Date Recorded")));
    row->keyChanged();
    // A date needs another class of condition. The new object takes the old one's place in the
    // working copy, and the row switches to its date fields.
    EXPECT_NE(row->smartCondition(), original);
    EXPECT_EQ(editor->workingCopy()->conditions().front(), row->smartCondition());
    EXPECT_EQ(row->outlets().entryTypeTabView->currentIndex(), RQSingleConditionController::DateTab);
    editor->outlets().cancelButton->click();
    endSheetPass();
}

TEST_F(SmartGroupEditorTest, AnUnreadableTypedDateLeavesTheConditionWithoutADate)
{
    mainWindow->addNewSmartGroup();
    RQSmartGroupEditController* editor = openEditor();
    ASSERT_TRUE(editor);
    auto* row = editor->conditionControllers()[0].get();
    row->outlets().keyPopUp->setCurrentIndex(
        row->outlets().keyPopUp->findText(QStringLiteral("Date Recorded")));
    row->keyChanged();
    // The row is fetched again, so the rest does not depend on the controller surviving the change
    // of key.
    row = editor->conditionControllers()[0].get();
    const auto& o = row->outlets();
    // Key events are used because QLineEdit emits textEdited() for typing but not for setText().
    const auto typeInto = [](QLineEdit* field, const QString& text) {
        field->selectAll();
        QTest::keyClicks(field, text);
    };
    typeInto(o.yearTF, QStringLiteral("2006"));
    // The list counts from 0, so index 1 is February. activated() is emitted by hand because
    // setCurrentIndex() does not do so.
    o.monthPopUp->setCurrentIndex(1);
    emit o.monthPopUp->activated(1);
    typeInto(o.dayTF, QStringLiteral("28"));
    const QVariantList readable = row->smartCondition()->conditionValues();
    ASSERT_EQ(readable.size(), 1);
    EXPECT_EQ(readable.front().value<platform::CalendarDate>().dateTime.date(), QDate(2006, 2, 28));

    // February has no 30th: the earlier date does not stay behind silently.
    typeInto(o.dayTF, QStringLiteral("30"));
    // While typing, the field first reads 3, which is a real February day, so it is the last key
    // that has to clear the value.
    EXPECT_TRUE(row->smartCondition()->conditionValues().isEmpty());
    editor->outlets().cancelButton->click();
    endSheetPass();
}

TEST_F(SmartGroupEditorTest, HelpButtonOpensTheSmartGroupPage)
{
    mainWindow->addNewSmartGroup();
    RQSmartGroupEditController* editor = openEditor();
    ASSERT_TRUE(editor);
    editor->outlets().helpButton->click();
    RQHelpWindow* help = RQHelp::existingHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->currentPage(), QStringLiteral("pages/windows/smartgroup.html"));
    // The help window is separate from the sheet, so the test deletes it to keep it from staying
    // open for later tests.
    delete help;
    editor->outlets().cancelButton->click();
    rqtest::endPass();
}

} // namespace

/*
 * Drives the inspectors for tapes, clip groups, tape groups and smart groups through their own
 * widgets and compares the result with the model. A selection is made, the current inspector is
 * cast to the expected class, and its fields are typed into or its switches clicked. Undo goes
 * through the panel's action and must bring back the model value. Several cases also check what
 * must not happen, such as an undo step without an edit or a blank field written to a tape.
 */
#include "catalog/search/RQAndCondition.h"
#include "catalog/search/RQSmartClipGroup.h"
#include "panels/inspector/RQClipGroupInspector.h"
#include "panels/inspector/RQMixedStateCheckBox.h"
#include "panels/inspector/RQSmartGroupInspector.h"
#include "panels/inspector/RQTapeGroupInspector.h"
#include "panels/inspector/RQVideoClipInspector.h"
#include "panels/inspector/RQVideoTapeInspector.h"
#include "tests/panels/inspector/InspectorFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

class ObjectInspectorsTest : public InspectorFixture {};

TEST_F(ObjectInspectorsTest, OneTapeIsEditedAndLockingDisablesItsFields)
{
    const auto tape = addTape(QStringLiteral("Trip"));
    RQInspectorController& panel = openInspector();
    mainWindow->selectItemInOutline(tape);
    rqtest::endPass();
    auto* inspector = dynamic_cast<RQVideoTapeInspector*>(panel.currentInspector());
    ASSERT_TRUE(inspector);
    const auto& ui = inspector->outlets();
    EXPECT_EQ(ui.nameTF->text(), QStringLiteral("Trip"));
    // A tape without clips shows a word here, not a zero.
    EXPECT_EQ(ui.numClipsTF->text(), QStringLiteral("none"));
    EXPECT_TRUE(ui.dateStartTF->text().isEmpty());

    typeAndReturn(ui.nameTF, QStringLiteral("Holidays"));
    rqtest::endPass();
    EXPECT_EQ(tape->name(), QStringLiteral("Holidays"));
    panel.undoAction()->trigger();
    rqtest::endPass();
    EXPECT_EQ(tape->name(), QStringLiteral("Trip"));
    // The field has to follow the undo too; otherwise it would still show "Holidays" and could be
    // committed again.
    EXPECT_EQ(ui.nameTF->text(), QStringLiteral("Trip"));

    ui.tapeLockedSwitch->click();
    rqtest::endPass();
    EXPECT_FALSE(tape->isEditable());
    EXPECT_FALSE(ui.nameTF->isEnabled());
    EXPECT_FALSE(ui.tapeDescriptionTF->isEnabled());
    EXPECT_FALSE(ui.importingDoneSwitch->isEnabled());
    EXPECT_FALSE(ui.tapeTypePopUp->isEnabled());
}

TEST_F(ObjectInspectorsTest, SeveralTapesDisableTheTextFieldsWhileTheSwitchesActOnAll)
{
    const auto first = addTape(QStringLiteral("One"));
    const auto second = addTape(QStringLiteral("Two"));
    // Only the second tape is marked as imported, which gives the switch the mixed state checked
    // below.
    second->setAllClipsImported(true);
    rqtest::endPass();
    RQInspectorController& panel = openInspector();
    panel.inspectObjects({first, second}, QString());
    auto* inspector = dynamic_cast<RQVideoTapeInspector*>(panel.currentInspector());
    ASSERT_TRUE(inspector);
    const auto& ui = inspector->outlets();
    EXPECT_TRUE(ui.nameTF->text().isEmpty());
    EXPECT_FALSE(ui.nameTF->isEnabled());
    EXPECT_FALSE(ui.tapeDescriptionTF->isEnabled());
    EXPECT_FALSE(ui.clipNamePrefixTF->isEnabled());
    // Return in the empty, disabled name field blanks nothing.
    QTest::keyClick(ui.nameTF, Qt::Key_Return);
    panel.windowDidResignKey();
    EXPECT_EQ(first->name(), QStringLiteral("One"));
    EXPECT_EQ(second->name(), QStringLiteral("Two"));

    EXPECT_EQ(ui.importingDoneSwitch->checkState(), Qt::PartiallyChecked);
    // One click on the mixed switch sets both tapes to imported. Inverting each tape on its own
    // would instead turn the second one off.
    ui.importingDoneSwitch->click();
    ui.tapeLockedSwitch->click();
    rqtest::endPass();
    EXPECT_TRUE(first->allClipsImported());
    EXPECT_TRUE(second->allClipsImported());
    EXPECT_FALSE(first->isEditable());
    EXPECT_FALSE(second->isEditable());
    // Selecting something else afterwards leaves names and descriptions alone.
    panel.inspectObjects({first}, QString());
    EXPECT_EQ(second->name(), QStringLiteral("Two"));
}

TEST_F(ObjectInspectorsTest, GroupsAreRenamedWithUndoAndATapeGroupWithoutDescriptionRecordsNothing)
{
    const auto tape = addTape(QStringLiteral("Trip"));
    const auto group = RQClipGroup::create();
    tape->addToClipContainers(group);
    const auto tapeGroup = catalog->createNewVideoSourceGroup();
    rqtest::endPass();
    // Creating the groups may leave undo steps, so the stack is emptied; canUndo below then speaks
    // only for what inspecting does.
    catalog->undoManager()->removeAllActions();
    RQInspectorController& panel = openInspector();

    panel.inspectObjects({tapeGroup}, QString());
    auto* tapeGroupInspector = dynamic_cast<RQTapeGroupInspector*>(panel.currentInspector());
    ASSERT_TRUE(tapeGroupInspector);
    EXPECT_TRUE(tapeGroupInspector->removeableMediaTF()->isHidden());
    // Resigning key and moving on to another object are both tried, and neither may record an edit
    // for the untouched tape group.
    panel.windowDidResignKey();
    panel.inspectObjects({group}, QString());
    EXPECT_FALSE(catalog->undoManager()->canUndo());

    auto* inspector = dynamic_cast<RQClipGroupInspector*>(panel.currentInspector());
    ASSERT_TRUE(inspector);
    typeAndReturn(inspector->outlets().nameTF, QStringLiteral("Beach"));
    rqtest::endPass();
    EXPECT_EQ(group->name(), QStringLiteral("Beach"));
    panel.undoAction()->trigger();
    rqtest::endPass();
    // The name RQClipGroup::create gave the group, since this test set no other before typing
    // "Beach".
    EXPECT_EQ(group->name(), QStringLiteral("New group"));
}

TEST_F(ObjectInspectorsTest, SmartGroupShowsItsConditionsAndOutlivesItsDeletion)
{
    auto smart = RQSmartClipGroup::create();
    // An AND condition without children is enough for the heading, and it leaves the list of
    // conditions with no rows.
    smart->setTopLevelCondition(std::make_shared<RQAndCondition>());
    catalog->addNewSmartGroup(smart);
    rqtest::endPass();
    RQInspectorController& panel = openInspector();
    panel.inspectObjects({smart}, QString());
    auto* inspector = dynamic_cast<RQSmartGroupInspector*>(panel.currentInspector());
    ASSERT_TRUE(inspector);
    EXPECT_EQ(inspector->andOrAnyTF()->text(), QStringLiteral("When ALL of the conditions are true:"));
    EXPECT_EQ(inspector->conditionTableView()->count(), 0);

    // Deleted while shown: the inspector still holds it.
    std::weak_ptr<RQSmartClipGroup> weak = smart;
    catalog->removeSmartGroup(smart);
    // The test drops its own reference as well, so the weak pointer cannot be kept alive by this
    // local variable.
    smart.reset();
    rqtest::endPass();
    // Checked before the comparison, because an expired pointer locks to null and would equal an
    // inspector that holds nothing.
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(inspector->smartGroupBeingInspected(), weak.lock());
}

} // namespace

/*
 * Covers the sheet that creates a clip group inside or beside a container of a tape. Tests reach
 * it through the main window's menu or build the controller with openSheet, then work its outlets
 * and finish with Create or Cancel. The outcome is read from the tape's or group's clipContainers
 * after endSheetPass, which also runs the deferred deletion of the ended sheet. The fixture
 * supplies one tape with three clips and no groups.
 */
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQVideoClip.h"
#include "panels/RQNewGroupController.h"
#include "platform/Assert.h"
#include "tests/panels/PanelsFixture.h"
#include "widgets/RQHelp.h"
#include "widgets/RQHelpWindow.h"

#include <QAbstractButton>
#include <QDialog>
#include <gmock/gmock.h>

namespace {

// Tests share one tape and its clips; the list keeps the clips in the order they were added, so
// clips[0] is "Clip 0".
class NewGroupSheetTest : public PanelsFixture {
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        tape = addTape(QStringLiteral("Summer"));
        for (int i = 0; i < 3; ++i) {
            auto clip = RQVideoClip::create();
            clip->setName(QStringLiteral("Clip %1").arg(i));
            tape->addToClips(clip);
            clips.push_back(clip);
        }
        endSheetPass();
    }
    // Sets the selection and the container before showing the sheet, because displayNewGroupSheet
    // asserts that a container is present. The returned pointer is good only until the sheet has
    // ended and endSheetPass has run.
    RQNewGroupController* openSheet(const RQVideoClipContainerPtr& container, const RQVideoClipList& selected)
    {
        auto* controller = RQWindowController::create<RQNewGroupController>(*mainWindow);
        controller->setSelectedVideoClips(selected);
        controller->setSelectedVideoClipContainer(container);
        controller->displayNewGroupSheet();
        EXPECT_TRUE(controller->sheet()->isVisible());
        return controller;
    }
    // The controller's placement constants, InsideContainer and BesideContainer, serve as the
    // button ids of the radio matrix.
    QAbstractButton* placement(RQNewGroupController* controller, int tag)
    {
        return controller->outlets().radioButtonMatrix->button(tag);
    }

    std::shared_ptr<RQVideoTape> tape;
    RQVideoClipList clips;
};

TEST_F(NewGroupSheetTest, NewTapeGroupMenuOpensSheetOnSelectedTapeWithBesideDisabled)
{
    mainWindow->selectItemInOutline(tape);
    mainWindow->newGroupMenuItem()->trigger();
    // The menu command creates the controller itself, so the test finds the window by controller
    // class and gets the controller back as the window's delegate.
    QWidget* window = RQWindowController::findWindowForControllerClass<RQNewGroupController>();
    ASSERT_TRUE(window && window->isVisible());
    auto* controller = qobject_cast<RQNewGroupController*>(RQWindowController::delegateOfWindow(window));
    ASSERT_TRUE(controller);
    // A tape is the top of its container tree, so there is no parent container to take a group
    // beside it.
    EXPECT_FALSE(placement(controller, RQNewGroupController::BesideContainer)->isEnabled());
    EXPECT_TRUE(placement(controller, RQNewGroupController::InsideContainer)->isChecked());
    controller->outlets().groupNameTF->setText(QStringLiteral("Beach"));
    controller->outlets().createButton->click();
    endSheetPass();

    ASSERT_EQ(tape->clipContainers().size(), 1u);
    const auto group = std::dynamic_pointer_cast<RQClipGroup>(tape->clipContainers()[0]);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->name(), QStringLiteral("Beach"));
    // The test leaves the select-after-creating switch untouched, and the new group ends up
    // selected in the outline.
    EXPECT_EQ(mainWindow->singleSelectedObjectInOutline(), group);
    EXPECT_EQ(RQWindowController::findWindowForControllerClass<RQNewGroupController>(), nullptr);
}

TEST_F(NewGroupSheetTest, InsideTapeWithSelectedClipsAndDefaultName)
{
    // Clip 1 is left out, so the group's contents show that the selection is used and not all
    // clips of the tape.
    RQNewGroupController* controller = openSheet(tape, {clips[0], clips[2]});
    controller->outlets().addSelectedClipsToGroupSwitch->setChecked(true);
    controller->createClicked();
    endSheetPass();
    ASSERT_EQ(tape->clipContainers().size(), 1u);
    const auto group = std::dynamic_pointer_cast<RQClipGroup>(tape->clipContainers()[0]);
    // The name field was not touched. The expected name is taken from a freshly constructed group,
    // so the test doesn't depend on the wording of the default.
    EXPECT_EQ(group->name(), RQClipGroup().name());
    EXPECT_THAT(group->allClips(), ::testing::UnorderedElementsAre(clips[0], clips[2]));
}

TEST_F(NewGroupSheetTest, AddClipsSwitchWithoutSelectedClipsMakesEmptyGroup)
{
    RQNewGroupController* controller = openSheet(tape, {});
    // The switch is on but there is nothing to add; the group must still be created, only empty.
    controller->outlets().addSelectedClipsToGroupSwitch->setChecked(true);
    controller->createClicked();
    endSheetPass();
    ASSERT_EQ(tape->clipContainers().size(), 1u);
    EXPECT_FALSE(tape->clipContainers()[0]->hasClips());
}

TEST_F(NewGroupSheetTest, BesideFirstChildGroupInsertsAtIndexZeroAndInsideGroupNests)
{
    const auto first = RQClipGroup::create();
    first->setName(QStringLiteral("First"));
    tape->addToClipContainers(first);
    endSheetPass();

    // The container is now a group with a parent, so Beside is allowed. The new group goes into
    // the tape at the position of "First", index 0, and pushes "First" to index 1.
    RQNewGroupController* controller = openSheet(first, {});
    ASSERT_TRUE(placement(controller, RQNewGroupController::BesideContainer)->isEnabled());
    placement(controller, RQNewGroupController::BesideContainer)->setChecked(true);
    controller->outlets().groupNameTF->setText(QStringLiteral("Before"));
    controller->outlets().selectGroupAfterCreatingSwitch->setChecked(false);
    controller->createClicked();
    endSheetPass();
    ASSERT_EQ(tape->clipContainers().size(), 2u);
    EXPECT_EQ(tape->clipContainers()[0]->name(), QStringLiteral("Before"));
    EXPECT_EQ(tape->clipContainers()[1], first);

    // A new sheet starts out with Inside chosen again, although the previous one used Beside, so
    // the group lands in "First" without a click on the radio buttons.
    controller = openSheet(first, {});
    controller->outlets().groupNameTF->setText(QStringLiteral("Nested"));
    controller->createClicked();
    endSheetPass();
    ASSERT_EQ(first->clipContainers().size(), 1u);
    EXPECT_EQ(first->clipContainers()[0]->name(), QStringLiteral("Nested"));
}

TEST_F(NewGroupSheetTest, CancelCreatesNothingAndMissingContainerIsAnAssertionFailure)
{
    RQNewGroupController* controller = openSheet(tape, clips);
    controller->outlets().cancelButton->click();
    endSheetPass();
    EXPECT_TRUE(tape->clipContainers().empty());

    // Skips setSelectedVideoClipContainer on purpose. The assertion is raised before a sheet is
    // shown, so no ending sheet will delete this controller and the test does it.
    controller = RQWindowController::create<RQNewGroupController>(*mainWindow);
    try {
        controller->displayNewGroupSheet();
        FAIL() << "no assertion";
    } catch (const platform::AssertionFailure& failure) {
        EXPECT_EQ(failure.text(),
                  "The selected video clip container must be set before we can display the new group sheet");
    }
    delete controller;
}

TEST_F(NewGroupSheetTest, HelpButtonOpensTheNewGroupPage)
{
    RQNewGroupController* controller = openSheet(tape, {});
    controller->outlets().helpButton->click();
    RQHelpWindow* help = RQHelp::existingHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->currentPage(), QStringLiteral("pages/windows/newgroup.html"));
    // The help window is separate from the sheet and stays open when the sheet is cancelled, so
    // the test removes it itself.
    delete help;
    controller->outlets().cancelButton->click();
    endSheetPass();
}

} // namespace

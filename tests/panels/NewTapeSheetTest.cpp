/*
 * Exercises the sheet that adds a new tape to the catalog. A test selects something in the outline
 * or leaves it alone, opens the sheet from the main window's menu, fills in the outlets and ends
 * it. The new tape is then looked up by name in the catalog and its group checked, since the
 * selection decides where it goes. The chosen type and length pass through the user defaults to
 * the next sheet.
 */
#include "panels/RQNewTapeController.h"
#include "platform/Assert.h"
#include "platform/UserDefaults.h"
#include "tests/panels/PanelsFixture.h"

#include <QDialog>
#include <QPointer>

namespace {

class NewTapeSheetTest : public PanelsFixture {
protected:
    // Opens the sheet through the main window's add menu.
    RQNewTapeController* openSheet()
    {
        mainWindow->newTapeMenuItem()->trigger();
        QWidget* window = RQWindowController::findWindowForControllerClass<RQNewTapeController>();
        // The window may be missing, so the cast is guarded and the caller gets null. That is why
        // the tests assert on the result before they use it.
        auto* controller =
            window ? qobject_cast<RQNewTapeController*>(RQWindowController::delegateOfWindow(window))
                   : nullptr;
        EXPECT_TRUE(controller && controller->sheet()->isVisible());
        return controller;
    }
    // Returns the first tape with that name, or null. Tests choose names that nothing else in the
    // catalog uses.
    std::shared_ptr<RQVideoTape> tapeNamed(const QString& name) const
    {
        for (const auto& tape : catalog->allVideoTapes())
            if (tape->name() == name)
                return tape;
        return nullptr;
    }
};

TEST_F(NewTapeSheetTest, CreatesTapeOfChosenTypeAndLengthInSelectedTapesGroupAndSelectsIt)
{
    const auto group = catalog->createNewVideoSourceGroup();
    const auto existing = addTape(QStringLiteral("Holidays"), group);
    // The selected tape's group is where the new tape is expected, so the selection has to be made
    // before the sheet opens.
    mainWindow->selectItemInOutline(existing);

    RQNewTapeController* controller = openSheet();
    ASSERT_TRUE(controller);
    // Watches the controller without owning it. The raw pointer and the outlets reference below
    // both dangle once the sheet has ended.
    QPointer<RQNewTapeController> alive(controller);
    const auto& o = controller->outlets();
    // Index 1 is chosen below in both pop-ups, to tell a real choice from the preset first item.
    // That takes two entries at least.
    ASSERT_GE(o.tapeTypePopup->count(), 2);
    ASSERT_GE(o.tapeLengthPopup->count(), 2);
    // First use: the pop-ups' own first items.
    EXPECT_EQ(o.tapeTypePopup->currentIndex(), 0);
    EXPECT_EQ(o.tapeLengthPopup->currentIndex(), 0);
    o.tapeTypePopup->setCurrentIndex(1);
    o.tapeLengthPopup->setCurrentIndex(1);
    o.tapeNameTF->setText(QStringLiteral("Wedding"));
    // The texts are copied before Create is clicked, because the pop-ups are gone after
    // endSheetPass.
    const QString type = o.tapeTypePopup->currentText();
    const QString length = o.tapeLengthPopup->currentText();
    o.createButton->click();
    endSheetPass();

    const auto tape = tapeNamed(QStringLiteral("Wedding"));
    ASSERT_TRUE(tape);
    EXPECT_FALSE(tape->videoSourcePath().isEmpty());
    // The length pop-up shows plain minutes, so its text converts directly to the number stored in
    // the tape.
    EXPECT_EQ(tape->tapeLengthInMinutes(), length.toInt());
    EXPECT_EQ(tape->videoSourceGroup(), group);
    // The group already holds "Holidays"; the new tape is appended after it.
    EXPECT_EQ(group->videoSources().back(), tape);
    EXPECT_EQ(mainWindow->singleSelectedObjectInOutline(), tape);
    EXPECT_TRUE(alive.isNull()); // the controller went with its sheet

    // The next sheet chooses the last type and length again.
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // The defaults hold the displayed texts, not the indexes.
    EXPECT_EQ(defaults.stringForKey(RQNewTapeController::lastChosenVideoTapeTypeKey()), type);
    EXPECT_EQ(defaults.stringForKey(RQNewTapeController::lastChosenVideoTapeLengthKey()), length);
    RQNewTapeController* again = openSheet();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->outlets().tapeTypePopup->currentText(), type);
    EXPECT_EQ(again->outlets().tapeLengthPopup->currentText(), length);
    again->cancelButtonClicked();
}

TEST_F(NewTapeSheetTest, WithNothingSelectedGoesIntoUngroupedTapes)
{
    // The outline has no selection made by the test, so there is no tape or group to take the
    // target from.
    RQNewTapeController* controller = openSheet();
    ASSERT_TRUE(controller);
    controller->outlets().tapeNameTF->setText(QStringLiteral("Loose"));
    controller->createButtonClicked();
    endSheetPass();
    const auto tape = tapeNamed(QStringLiteral("Loose"));
    ASSERT_TRUE(tape);
    EXPECT_EQ(tape->videoSourceGroup(), catalog->ungroupedVideoSourceGroup());
}

TEST_F(NewTapeSheetTest, CancelAndEscapeCreateNothing)
{
    // Compares counts instead of looking for the name, so that a tape created under another name
    // would be noticed too.
    const auto before = catalog->allVideoTapes().size();
    RQNewTapeController* controller = openSheet();
    ASSERT_TRUE(controller);
    controller->outlets().tapeNameTF->setText(QStringLiteral("Nope"));
    controller->outlets().cancelButton->click();
    endSheetPass();
    controller = openSheet();
    ASSERT_TRUE(controller);
    // Closing the dialog without a button must end the controller as Cancel does, which the search
    // for a leftover window confirms.
    controller->sheet()->reject(); // Escape and the close box
    endSheetPass();
    EXPECT_EQ(catalog->allVideoTapes().size(), before);
    EXPECT_EQ(RQWindowController::findWindowForControllerClass<RQNewTapeController>(), nullptr);
}

TEST_F(NewTapeSheetTest, DisplayWithoutCatalogIsAnAssertionFailure)
{
    // A controller made directly has no catalog yet; the menu command would have supplied it. The
    // assertion comes before the sheet opens, so the test still owns the controller and deletes
    // it.
    auto* controller = RQWindowController::create<RQNewTapeController>(*mainWindow);
    try {
        controller->displayNewTapeSheet();
        FAIL() << "no assertion";
    } catch (const platform::AssertionFailure& failure) {
        EXPECT_EQ(failure.text(), "The master catalog must be set before we can display the new tape sheet");
    }
    delete controller;
}

} // namespace

namespace {

TEST_F(NewTapeSheetTest, ATapeOfARemovableVolumeGroupGoesToTheUngroupedTapes)
{
    // A tape that belongs to a volume's tape group, which is never stored.
    const auto volumeTape = addTape(QStringLiteral("On the stick"));
    // This group is created on its own and not by the catalog. A tape placed in it would be lost
    // with it, so the selected tape's group can't be the target here.
    const auto volumeGroup = RQVideoSourceGroup::createWithRemovableMediaPath(QStringLiteral("/media/stick"));
    volumeTape->setVideoSourceGroup(volumeGroup);
    mainWindow->selectItemInOutline(volumeTape);

    RQNewTapeController* controller = openSheet();
    ASSERT_TRUE(controller);
    controller->outlets().tapeNameTF->setText(QStringLiteral("Kept"));
    controller->outlets().createButton->click();
    endSheetPass();
    const auto tape = tapeNamed(QStringLiteral("Kept"));
    ASSERT_TRUE(tape);
    EXPECT_EQ(tape->videoSourceGroup(), catalog->ungroupedVideoSourceGroup());
    // Checks the other side of the relation as well: the volume's group must not list the new tape
    // either.
    EXPECT_FALSE(volumeGroup->containsVideoSource(tape));
}

} // namespace

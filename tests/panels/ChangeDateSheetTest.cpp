/*
 * Drives the sheet that changes the recording dates of several clips at once. Each test starts
 * with three clips, two dated and one undated, and the sheet already open. A test types a proposed
 * date, through the controller or its table model, then ends the sheet with Update or Cancel. Clip
 * dates and the undo stack are checked after endSheetPass, when the sheet's controller has been
 * deleted.
 */
#include "catalog/model/RQVideoClip.h"
#include "panels/RQDateChangeController.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "tests/panels/PanelsFixture.h"

#include <QDialog>
#include <QPointer>

namespace {

const QString kProposed = RQDateChangeController::proposedDateRecordedKey();

// Year, month and the half hour are fixed, so tests name only a day and an hour: at(3, 9) is
// 2004-07-03 09:30.
QDateTime at(int day, int hour)
{
    return QDateTime(QDate(2004, 7, day), QTime(hour, 30));
}

class ChangeDateSheetTest : public PanelsFixture {
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        // Pins the date format, because the tests compare and type dates as text such as
        // "2004-07-05 14:30".
        platform::UserDefaults::standardUserDefaults().setString(
            QStringLiteral("%Y-%m-%d %H:%M"), QStringLiteral("NSShortTimeDateFormatString"));
        const auto tape = addTape(QStringLiteral("Trip"));
        // Two dated clips and one without a recording date.
        const QDateTime dates[] = {at(3, 9), at(5, 14), QDateTime()};
        for (const QDateTime& date : dates) {
            auto clip = RQVideoClip::create();
            tape->addToClips(clip);
            clip->setDateRecorded(date);
            clips.push_back(clip);
        }
        // Adding tapes and clips may leave undo actions behind. The pass is ended first and the
        // stack cleared after it, so that the only step a test can find is the one made by the
        // sheet.
        endSheetPass();
        catalog->undoManager()->removeAllActions();
        controller = new RQDateChangeController(*mainWindow);
        controller->setVideoClips(clips);
        controller->displayOurWindow();
    }
    void TearDown() override
    {
        // The controller is null here if the sheet already ended, and deleting null does nothing.
        // If it still exists, it has to go before the base class destroys the main window it was
        // created with.
        delete controller.data();
        PanelsFixture::TearDown();
    }
    QString proposed(int row) const { return controller->objectValue(kProposed, row).toString(); }

    RQVideoClipList clips;
    QPointer<RQDateChangeController> controller;
};

TEST_F(ChangeDateSheetTest, OneTypedDateShiftsEveryDatedClipByTheSameOffset)
{
    ASSERT_TRUE(controller->window()->isVisible());
    EXPECT_EQ(controller->objectValue(QStringLiteral("dateRecorded"), 1).toString(),
              QStringLiteral("2004-07-05 14:30"));
    // Row 1 moves from the 5th to the 6th, an offset of one day, so row 0 goes from the 3rd to the
    // 4th at its own time of 09:30.
    controller->setObjectValue(QStringLiteral("2004-07-06 14:30"), kProposed, 1);
    EXPECT_EQ(proposed(0), QStringLiteral("2004-07-04 09:30"));
    EXPECT_EQ(proposed(1), QStringLiteral("2004-07-06 14:30"));
    EXPECT_EQ(proposed(2), QString()); // no recording date, no proposal
    // Through the table as the user edits it.
    QAbstractItemModel* model = controller->dateTableView()->model();
    // The offset is measured from the recorded date, not from the earlier proposal. Row 0 was
    // recorded at 09:30 on the 3rd, so 08:30 means minus one hour, and row 1 becomes the 5th at
    // 13:30 instead of the 6th.
    ASSERT_TRUE(model->setData(model->index(0, 2), QStringLiteral("2004-07-03 08:30"), Qt::EditRole));
    EXPECT_EQ(proposed(1), QStringLiteral("2004-07-05 13:30"));
}

TEST_F(ChangeDateSheetTest, UnreadableEntryClearsEveryProposalAndUpdateChangesNothing)
{
    controller->setObjectValue(QStringLiteral("2004-07-06 14:30"), kProposed, 1);
    // Without a readable date there is no offset to apply. The typed text stays in its own row,
    // while the valid proposal made just before in row 1 is cleared.
    controller->setObjectValue(QStringLiteral("next tuesday"), kProposed, 0);
    EXPECT_EQ(proposed(0), QStringLiteral("next tuesday"));
    EXPECT_EQ(proposed(1), QString());
    controller->updateButtonClicked();
    endSheetPass();
    EXPECT_TRUE(controller.isNull());
    EXPECT_EQ(clips[0]->dateRecorded(), at(3, 9));
    EXPECT_EQ(clips[1]->dateRecorded(), at(5, 14));
}

TEST_F(ChangeDateSheetTest, UpdateAppliesAllDatesAsOneUndoStep)
{
    controller->setObjectValue(QStringLiteral("2004-07-06 14:30"), kProposed, 1);
    controller->updateButtonClicked();
    endSheetPass();
    EXPECT_EQ(clips[0]->dateRecorded(), at(4, 9));
    EXPECT_EQ(clips[1]->dateRecorded(), at(6, 14));
    EXPECT_FALSE(clips[2]->dateRecorded().isValid());

    // Two clips changed, yet a single undo must restore both and leave the stack empty.
    const auto undo = catalog->undoManager();
    ASSERT_TRUE(undo->canUndo());
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Date Recorded Changes"));
    undo->undo();
    EXPECT_EQ(clips[0]->dateRecorded(), at(3, 9));
    EXPECT_EQ(clips[1]->dateRecorded(), at(5, 14));
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(ChangeDateSheetTest, CancelAppliesNothing)
{
    controller->setObjectValue(QStringLiteral("2004-07-06 14:30"), kProposed, 1);
    controller->cancelButtonClicked();
    endSheetPass();
    EXPECT_TRUE(controller.isNull());
    EXPECT_EQ(clips[1]->dateRecorded(), at(5, 14));
}

} // namespace

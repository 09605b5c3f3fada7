/*
 * Tests the clip inspector for one clip, several clips and clips on a locked tape. Fields show the
 * value the selected clips share or a placeholder where they differ, and an edit goes to every
 * selected clip. Text that was typed but not confirmed is stored in the old clips before the panel
 * turns to other objects. The fixture supplies one tape with three clips, and the tests reach the
 * current inspector through the panel.
 */
#include "catalog/display/RQUserDisplayValues.h"
#include "panels/inspector/RQMixedStateCheckBox.h"
#include "panels/inspector/RQVideoClipInspector.h"
#include "panels/inspector/RQVideoTapeInspector.h"
#include "platform/UserDefaults.h"
#include "tests/panels/inspector/InspectorFixture.h"

#include <QAction>
#include <QLabel>

namespace {

class ClipInspectorTest : public InspectorFixture {
protected:
    void SetUp() override
    {
        InspectorFixture::SetUp();
        // Explicit formats keep the expected date texts independent of the machine's own settings.
        // The shown time has no seconds, which one of the tests below builds on.
        RQUserDisplayValues::setUserDateFormats(QStringLiteral("%Y-%m-%d"), QStringLiteral("%Y-%m-%d %H:%M"));
        tape = addTape(QStringLiteral("Trip"));
        clips = addClips(tape, {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        panel = &openInspector();
    }
    void TearDown() override
    {
        // The formats are set through a static function and would outlast this fixture, so the
        // test's own formats are not left behind for later tests.
        RQUserDisplayValues::setUserDateFormats(QString(), QString());
        InspectorFixture::TearDown();
    }
    // The inspector is looked up on each call, because the panel replaces it when another kind of
    // object is inspected. References from ui() should not be kept across such a change.
    RQVideoClipInspector& inspector()
    {
        auto* found = dynamic_cast<RQVideoClipInspector*>(panel->currentInspector());
        EXPECT_TRUE(found);
        return *found;
    }
    const RQVideoClipInspector::Outlets& ui() { return inspector().outlets(); }

    std::shared_ptr<RQVideoTape> tape;
    std::vector<RQVideoClipPtr> clips;
    RQInspectorController* panel = nullptr;
};

TEST_F(ClipInspectorTest, OneClipShowsItsFieldsAndEditsWithUndo)
{
    clips[0]->setClipDescription(QStringLiteral("Beach"));
    clips[0]->setAnamorphic(true);
    rqtest::endPass();
    // The stack is emptied after the preparation, so the undo triggered below takes back the typed
    // name and nothing earlier.
    catalog->undoManager()->removeAllActions();
    selectClips({clips[0]});
    EXPECT_EQ(ui().clipNameTF->text(), QStringLiteral("one"));
    EXPECT_EQ(ui().clipDescriptionTF->text(), QStringLiteral("Beach"));
    EXPECT_EQ(ui().tapeNameTF->text(), QStringLiteral("Trip"));
    EXPECT_EQ(ui().anamorphicSwitch->checkState(), Qt::Checked);
    EXPECT_EQ(ui().clipTypeTF->text(), QStringLiteral("Unknown"));

    // A real name "multiple" can be set: the word is only ever a placeholder.
    typeAndReturn(ui().clipNameTF, QStringLiteral("multiple"));
    rqtest::endPass();
    EXPECT_EQ(clips[0]->name(), QStringLiteral("multiple"));
    panel->undoAction()->trigger();
    rqtest::endPass();
    EXPECT_EQ(clips[0]->name(), QStringLiteral("one"));
    EXPECT_EQ(ui().clipNameTF->text(), QStringLiteral("one"));
    panel->redoAction()->trigger();
    rqtest::endPass();
    EXPECT_EQ(clips[0]->name(), QStringLiteral("multiple"));
}

TEST_F(ClipInspectorTest, ThreeClipsWithMixedValues)
{
    // One anamorphic clip of three is what makes the switch start out partially checked.
    clips[1]->setAnamorphic(true);
    // Each size is 1,572,864,000 bytes, so two of them make 3,145,728,000, beyond the signed
    // 32-bit maximum of 2,147,483,647. The LL suffix makes the multiplication itself run in a
    // wider type.
    clips[0]->setSizeInBytes(1500LL * 1024 * 1024);
    clips[1]->setSizeInBytes(1500LL * 1024 * 1024);
    rqtest::endPass();
    selectClips(clips);
    EXPECT_TRUE(ui().clipNameTF->text().isEmpty());
    EXPECT_EQ(ui().clipNameTF->placeholderText(), RQVideoClipInspector::multipleValuesText());
    // No clip has a description: the same for all, shown as the hint.
    EXPECT_TRUE(ui().clipDescriptionTF->text().isEmpty());
    EXPECT_EQ(ui().clipDescriptionTF->placeholderText(), QStringLiteral("No description yet"));
    EXPECT_EQ(ui().tapeNameTF->text(), QStringLiteral("Trip"));
    // Sizes over 2 GB add up without wrapping.
    EXPECT_EQ(ui().sizeInBytesTF->text(),
              RQUserDisplayValues::userReadableStringForSizeInBytes(3000LL * 1024 * 1024));

    // Return in the untouched mixed name field renames nothing.
    QTest::keyClick(ui().clipNameTF, Qt::Key_Return);
    rqtest::endPass();
    EXPECT_EQ(clips[2]->name(), QStringLiteral("three"));
    // An empty undo stack shows that Return did not even record a rename.
    EXPECT_FALSE(catalog->undoManager()->canUndo());

    // The mixed switch goes to on, for every clip.
    ASSERT_EQ(ui().anamorphicSwitch->checkState(), Qt::PartiallyChecked);
    // One click on the mixed state gives on, not off, so the two clips that were off change and
    // the third keeps its value.
    ui().anamorphicSwitch->click();
    rqtest::endPass();
    EXPECT_EQ(ui().anamorphicSwitch->checkState(), Qt::Checked);
    for (const auto& clip : clips)
        EXPECT_TRUE(clip->isAnamorphic());

    // Typing into a mixed field replaces all the differing names with the one text.
    typeAndReturn(ui().clipNameTF, QStringLiteral("Beach"));
    rqtest::endPass();
    for (const auto& clip : clips)
        EXPECT_EQ(clip->name(), QStringLiteral("Beach"));
    // A description that reads like the hint is stored too.
    typeAndReturn(ui().clipDescriptionTF, QStringLiteral("No description yet"));
    rqtest::endPass();
    EXPECT_EQ(clips[1]->clipDescription(), QStringLiteral("No description yet"));
}

TEST_F(ClipInspectorTest, DateRangesOfSeveralClips)
{
    struct Case {
        QDateTime first, last;
        QString shown;
    };
    const QDate day(2004, 7, 3);
    // When both ends fall on one day, the end is shown as a time alone, in 12-hour form. Across
    // days both ends appear in full in the user's format. The middle clip never gets a date and
    // does not disturb the range.
    const Case cases[] = {
        {QDateTime(day, QTime(9, 5)), QDateTime(day, QTime(14, 30)),
         QStringLiteral("2004-07-03 09:05 - 02:30 PM")},
        {QDateTime(day, QTime(9, 5)), QDateTime(day.addDays(2), QTime(14, 30)),
         QStringLiteral("2004-07-03 09:05 - 2004-07-05 14:30")},
        {QDateTime(), QDateTime(), QString()},
    };
    for (const Case& c : cases) {
        // Selecting nothing before the dates change makes the next selection build the field anew
        // for each case.
        selectClips({});
        clips[0]->setDateRecorded(c.first);
        clips[2]->setDateRecorded(c.last);
        rqtest::endPass();
        selectClips(clips);
        EXPECT_EQ(ui().dateRecordedTF->text(), c.shown);
    }
}

TEST_F(ClipInspectorTest, ReturnInAnUnchangedDateFieldChangesNothingAndTwoDigitYearsFollowTheDVRule)
{
    // The 42 seconds do not appear in the field. Reading the shown text back would give 09:05:00,
    // so an unchanged field must not be written to the clip.
    const QDateTime recorded(QDate(2004, 7, 3), QTime(9, 5, 42));
    clips[0]->setDateRecorded(recorded);
    rqtest::endPass();
    catalog->undoManager()->removeAllActions();
    selectClips({clips[0]});
    ASSERT_FALSE(ui().dateRecordedTF->isReadOnly());
    QTest::keyClick(ui().dateRecordedTF, Qt::Key_Return);
    // Losing the key window is a second way to commit a field, so the unchanged text has to pass
    // both.
    panel->windowDidResignKey();
    rqtest::endPass();
    EXPECT_EQ(clips[0]->dateRecorded(), recorded); // seconds kept
    EXPECT_FALSE(catalog->undoManager()->canUndo());

    struct Case {
        QString typed;
        int year;
    };
    // Two-digit years turn at 50: 49 gives 2049 and 50 gives 1950, while a year typed in full is
    // kept. The smart group editor has another rule, where 99 gives 2099.
    for (const Case& c : {Case{QStringLiteral("03.07.49"), 2049}, Case{QStringLiteral("03.07.50"), 1950},
                          Case{QStringLiteral("03.07.1899"), 1899}}) {
        typeAndReturn(ui().dateRecordedTF, c.typed);
        rqtest::endPass();
        EXPECT_EQ(clips[0]->dateRecorded().date().year(), c.year) << c.typed.toStdString();
    }

    // Unreadable: nothing changes, the text stays shown.
    const QDateTime before = clips[0]->dateRecorded();
    // Text that cannot be read as a date stays in the field and is remembered by the inspector, so
    // the user can correct it. A new selection drops it.
    typeAndReturn(ui().dateRecordedTF, QStringLiteral("next tuesday"));
    rqtest::endPass();
    EXPECT_EQ(clips[0]->dateRecorded(), before);
    EXPECT_EQ(ui().dateRecordedTF->text(), QStringLiteral("next tuesday"));
    EXPECT_EQ(inspector().invalidDateRecordedString(), QStringLiteral("next tuesday"));
    selectClips({clips[1]});
    EXPECT_TRUE(inspector().invalidDateRecordedString().isNull());
}

TEST_F(ClipInspectorTest, TypedTextIsCommittedOnSwapAndOnAnyNewSelection)
{
    selectClips({clips[0]});
    // No Return is sent, so the text exists only in the field until the panel itself commits it.
    typeOnly(ui().clipNameTF, QStringLiteral("renamed"));
    // Another kind of object: the clip inspector is swapped out.
    panel->inspectObjects({tape}, QString());
    EXPECT_EQ(clips[0]->name(), QStringLiteral("renamed"));
    EXPECT_NE(dynamic_cast<RQVideoTapeInspector*>(panel->currentInspector()), nullptr);

    // A push from the capture window does not overwrite what was typed.
    panel->inspectObjects({clips[1]}, QString());
    typeOnly(ui().clipNameTF, QStringLiteral("captured"));
    panel->inspectObjects({clips[2]}, QStringLiteral("capturing"));
    // The typed text goes to the clip it was typed for, and the field then shows the name of the
    // newly inspected clip.
    EXPECT_EQ(clips[1]->name(), QStringLiteral("captured"));
    EXPECT_EQ(ui().clipNameTF->text(), QStringLiteral("three"));
}

TEST_F(ClipInspectorTest, LockedClipsShowTheLockAndRefuseEdits)
{
    // The lock is set on the tape and not on the clip, so the inspector has to honour the state of
    // the tape a clip belongs to.
    tape->setEditable(false);
    rqtest::endPass();
    selectClips({clips[0]});
    EXPECT_TRUE(ui().clipNameTF->isReadOnly());
    EXPECT_FALSE(ui().anamorphicSwitch->isEnabled());
    EXPECT_FALSE(ui().lockImageView->pixmap().isNull());
    EXPECT_EQ(ui().dateTabView->currentIndex(), 2);
}

} // namespace

// The commands that add, delete and change catalog items, run from the menus
// of the application as the entry function assembles it, with the alert
// service answering.
#include "app/cliparea/MultiVideoClipViewController.h"
#include "app/cliparea/RQVideoClipMatrix.h"
#include "app/cliparea/SingleContainerVideoClipViewController.h"
#include "app/import/ClipImportController.h"
#include "catalog/files/RQClipFiles.h"
#include "catalog/files/RQTapeClipFiles.h"
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQNonTapeClipGroup.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/search/RQSmartClipGroup.h"
#include "catalog/support/Prefs.h"
#include "panels/RQNewGroupController.h"
#include "platform/UndoManager.h"
#include "tests/app/AssembledApplication.h"
#include "tests/support/dv/DVFixture.h"

#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

extern "C" {
#include <libavutil/log.h>
}

namespace {

using platform::ObjectPtr;

// Gives a clip container the pointer type that select() and the outline's selection use. The
// result is null if the object behind it is not a platform::Object.
ObjectPtr obj(const RQVideoClipContainerPtr& container)
{
    return std::dynamic_pointer_cast<platform::Object>(container);
}

// Keeps the helpers that stand in for the user: select() for the outline, choose() for the menus,
// importInto() for the import sheet and selectClips() for the clip area. Alerts are answered by
// the service at once, with the default button unless a test has queued another answer.
class CatalogCommands : public AssembledApplicationTest {
protected:
    void SetUp() override
    {
        AssembledApplicationTest::SetUp();
        // A failed ASSERT in the base SetUp() only leaves that function, so without this check the
        // lines below would go on with a half-built application.
        if (HasFatalFailure())
            return;
        av_log_set_level(AV_LOG_ERROR);
        // Imports then leave clips without compressed movies, which the tests on compressed clips
        // count on.
        Prefs::sharedPrefs().setCreatesCompressedMoviesWhenImporting(false);
        window->showWindow();
        endPass();
    }
    void TearDown() override
    {
        // Both hooks are static and may hold lambdas that refer to a finished test's local
        // variables, so they are cleared before the application is torn down.
        ClipImportController::setOpenPanelRunner(nullptr);
        MainWindowController::setFolderPanel(nullptr);
        AssembledApplicationTest::TearDown();
    }

    std::shared_ptr<RQClipGroup> addClipGroup(const QString& name, const RQVideoClipContainerPtr& parent)
    {
        auto group = RQClipGroup::create();
        group->setName(name);
        parent->addToClipContainers(group);
        endPass();
        return group;
    }
    void select(std::initializer_list<ObjectPtr> items)
    {
        // Everything is expanded first so that nested items, such as a group inside a tape, have a
        // row to look up. The old selection is dropped before the rows are added one by one.
        outlineView()->expandAll();
        outlineView()->deselectAll();
        for (const ObjectPtr& item : items)
            outlineView()->selectRow(window->outline()->rowForItem(item), true);
        endPass();
    }
    // The menu item as the user chooses it: only when it is enabled.
    bool choose(const char* name)
    {
        auto* item = mainWindow()->findChild<QAction*>(QString::fromLatin1(name));
        // A missing item is reported as a failure here, because the false returned below would
        // otherwise pass for a disabled item in tests that expect false.
        EXPECT_NE(item, nullptr) << name;
        if (!item || !item->isEnabled())
            return false;
        item->trigger();
        endPass();
        return true;
    }
    QString lastAlertTitle() const
    {
        // An empty title stands for no alert yet; back() on an empty list would be undefined.
        return alerts->alerts().empty() ? QString() : alerts->alerts().back().title;
    }
    QString undoTitle() const { return window->undoManager()->undoMenuItemTitle(); }

    // The number n sets the file name, the day, the minute and the timecode, so files with
    // different numbers do not look alike. For n = 2 it is "Clip 2.dv", recorded on 2 May 2006 at
    // 10:02. It has to be a valid day of May, 1 to 31.
    QString writeDV(const QString& folder, int n)
    {
        rqtest::DVFixture dv;
        dv.recordings = {rqtest::DVRecording{6, QDateTime(QDate(2006, 5, n), QTime(10, n, 0), Qt::LocalTime),
                                             rqtest::DVTimecodeValue{0, n, 0, 0}}};
        const QString path = QDir(folder).filePath(QStringLiteral("Clip %1.dv").arg(n));
        dv.writeRaw(path);
        return path;
    }
    // File > Import... into the selected tape, the chosen files imported as the sheet offers.
    void importInto(const std::shared_ptr<RQVideoTape>& tape, const QStringList& paths)
    {
        select({tape});
        // Stands in for the file dialog and hands over the paths at once, so no dialog has to be
        // operated.
        ClipImportController::setOpenPanelRunner([paths](QWidget*, auto done) { done(paths); });
        // An ASSERT in this helper ends the helper but not the test that called it, which is why
        // callers check the number of clips afterwards.
        ASSERT_TRUE(choose("importMenuItem"));
        auto* controller = openSheetOf<ClipImportController>();
        ASSERT_NE(controller, nullptr);
        // The pointer turns null when the controller is deleted, which is taken as the sign that
        // the import is over. The plain pointer must not be used after the wait.
        QPointer<ClipImportController> guarded(controller);
        controller->outlets().importOrCloseButton->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return guarded.isNull(); }, 60000));
        endPass();
    }
    // The clip area's selection, as a click on the clips makes it.
    void selectClips(const RQVideoClipList& clips, const RQVideoClipContainerPtr& container)
    {
        ASSERT_NE(window->currentClipViewController(), nullptr);
        window->currentClipViewController()->selectVideoClips(clips, container);
        endPass();
    }

    // Holds the DV files that writeDV() makes for a test; the folder is removed together with the
    // fixture.
    QTemporaryDir footage;
};

TEST_F(CatalogCommands, UngroupedIsRefusedByTheDeleteKeyAndDisabledInTheMenu)
{
    const auto ungrouped = catalog()->ungroupedVideoSourceGroup();
    select({ungrouped});
    EXPECT_FALSE(choose("deleteMenuItem")) << "the menu item is disabled";
    outlineView()->setFocus();
    // The key takes another way than the menu item and is not stopped by its disabled state, so
    // here the refusal has to come as an alert.
    pressKeys(QKeySequence(Qt::Key_Delete));
    // Exactly one alert also shows that the attempt through the disabled menu item raised none.
    ASSERT_EQ(alerts->alerts().size(), 1u);
    EXPECT_EQ(lastAlertTitle(), QStringLiteral("Cannot delete 'Ungrouped' tape group"));
    EXPECT_EQ(alerts->alerts().back().buttons, QStringList{QStringLiteral("OK")});
    EXPECT_NE(catalog()->ungroupedVideoSourceGroup(), nullptr);
}

TEST_F(CatalogCommands, AClipGroupInATapeIsDeletedAsOneUndoStepAndComesBack)
{
    const auto tape = addTape(QStringLiteral("Trip"));
    const auto group = addClipGroup(QStringLiteral("Beach"), tape);
    select({group});
    // No answer is queued, so the sheet gets its default button, which is Delete.
    ASSERT_TRUE(choose("deleteMenuItem"));
    ASSERT_EQ(alerts->alerts().size(), 1u);
    const RQAlert& asked = alerts->alerts().back();
    EXPECT_EQ(asked.title, QStringLiteral("Are you sure?"));
    EXPECT_TRUE(asked.message.contains(QStringLiteral("'Beach'")));
    EXPECT_FALSE(asked.message.contains(QStringLiteral("cannot be undone"))) << "it can be undone";
    EXPECT_EQ(asked.buttons, (QStringList{QStringLiteral("Delete"), QStringLiteral("Cancel")}));
    EXPECT_TRUE(tape->clipContainers().empty());
    EXPECT_EQ(undoTitle(), QStringLiteral("Undo Delete Group"));

    pressKeys(QKeySequence::Undo);
    ASSERT_EQ(tape->clipContainers().size(), 1u);
    // Compares pointers: Undo puts the same group object back, not a copy of it.
    EXPECT_EQ(tape->clipContainers().front(), group);
    EXPECT_GE(window->outline()->rowForItem(group), 0) << "the outline shows it again";
}

TEST_F(CatalogCommands, CancelDeletesNothing)
{
    const auto tape = addTape(QStringLiteral("Trip"));
    select({tape});
    // The alternate button of this sheet is Cancel. It must be queued before choose(), which
    // returns only after the alert has been answered.
    alerts->answerNext(RQAlertService::AlternateButton);
    ASSERT_TRUE(choose("deleteMenuItem"));
    EXPECT_TRUE(alerts->alerts().back().message.contains(QStringLiteral("cannot be undone")));
    EXPECT_EQ(tapeNamed(QStringLiteral("Trip")), tape);
}

TEST_F(CatalogCommands, TheSheetDeletesWhatItAskedAboutEvenWhenTheSelectionMovesMeanwhile)
{
    const auto tape = addTape(QStringLiteral("Trip"));
    const auto asked = addClipGroup(QStringLiteral("Asked"), tape);
    const auto other = addClipGroup(QStringLiteral("Other"), tape);
    select({asked});
    auto* item = mainWindow()->findChild<QAction*>(QStringLiteral("deleteMenuItem"));
    // Triggered directly and not through choose(), which would finish the pass and with it the
    // sheet, before the selection could move.
    item->trigger();
    // Before the sheet is answered, the selection moves.
    window->selectItemInOutline(other);
    endPass();
    ASSERT_EQ(tape->clipContainers().size(), 1u);
    // The group that was selected when the command was chosen is gone, and the one selected later
    // remains.
    EXPECT_EQ(tape->clipContainers().front(), other);
}

TEST_F(CatalogCommands, DeletingATapeTrashesItsFolderAndATapeGroupHandsItsTapesToUngrouped)
{
    const auto group = catalog()->createNewVideoSourceGroup();
    const auto kept = addTape(QStringLiteral("Kept"), group);
    const auto gone = addTape(QStringLiteral("Gone"));
    // The path is noted while the tape still exists, to look for the folder after the deletion.
    const QString folder = gone->videoSourcePath();
    ASSERT_TRUE(QFileInfo(folder).isDir());

    select({gone});
    ASSERT_TRUE(choose("deleteMenuItem"));
    EXPECT_EQ(tapeNamed(QStringLiteral("Gone")), nullptr);
    EXPECT_FALSE(QFileInfo::exists(folder));

    select({group});
    ASSERT_TRUE(choose("deleteMenuItem"));
    EXPECT_TRUE(alerts->alerts().back().message.contains(QStringLiteral("cannot be undone")));
    const auto groups = catalog()->storedVideoSourceGroups();
    EXPECT_EQ(std::find(groups.begin(), groups.end(), group), groups.end());
    // Deleting a tape group does not delete its tapes: the one inside is found under Ungrouped
    // afterwards.
    EXPECT_EQ(catalog()->videoSourceGroupContainingVideoSource(kept), catalog()->ungroupedVideoSourceGroup());
}

TEST_F(CatalogCommands, CatalogWideAndSmartGroupsAreDeletedForGood)
{
    const auto wide = catalog()->createNewNonTapeClipGroup();
    auto smart = RQSmartClipGroup::create();
    catalog()->addNewSmartGroup(smart);
    endPass();
    for (const RQVideoClipContainerPtr& group :
         {RQVideoClipContainerPtr(wide), RQVideoClipContainerPtr(smart)}) {
        // Both kinds of group go through the same menu item, and each alert must carry the warning
        // that a clip group inside a tape does not get.
        select({obj(group)});
        ASSERT_TRUE(choose("deleteMenuItem"));
        EXPECT_TRUE(alerts->alerts().back().message.contains(QStringLiteral("cannot be undone")));
    }
    // Smart groups are kept in this same list, so its being empty covers both deletions.
    EXPECT_TRUE(catalog()->nonTapeClipGroups().empty());
}

TEST_F(CatalogCommands, NewGroupGoesAtTheEndOfGroupsOrRightAfterTheSelectedOne)
{
    // The list starts as first, smart, last, so the position after the smart group differs from
    // the end.
    const auto first = catalog()->createNewNonTapeClipGroup();
    auto smart = RQSmartClipGroup::create();
    catalog()->addNewSmartGroup(smart);
    const auto last = catalog()->createNewNonTapeClipGroup();
    endPass();

    select({RQOutlineTopLevelItem::groups()});
    ASSERT_TRUE(choose("newGroupMenuItem")) << "the add menu under the outline";
    const auto groups = catalog()->nonTapeClipGroups();
    // Three groups and the new one, which is at the back and has become the selection.
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(window->singleSelectedObjectInOutline(), obj(groups.back()));

    // With the smart group at index 1 selected, the next new group lands at index 2 and pushes
    // last from 2 to 3. The group added a moment ago moves to index 4.
    select({obj(smart)});
    ASSERT_TRUE(choose("addNewGroupMenuItem")) << "the File menu";
    const auto after = catalog()->nonTapeClipGroups();
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[0], first);
    EXPECT_EQ(after[1], smart);
    EXPECT_EQ(window->singleSelectedObjectInOutline(), obj(after[2]));
    EXPECT_EQ(after[3], last);

    // A tape: the New Group sheet for it.
    const auto tape = addTape(QStringLiteral("Trip"));
    select({tape});
    ASSERT_TRUE(choose("addNewGroupMenuItem"));
    // For a tape the command opens a sheet instead of adding a group at once.
    EXPECT_NE(openSheetOf<RQNewGroupController>(), nullptr);
}

TEST_F(CatalogCommands, NewTapeGroupAddsAStoredGroup)
{
    const size_t before = catalog()->storedVideoSourceGroups().size();
    ASSERT_TRUE(choose("newTapeGroupMenuItem"));
    EXPECT_EQ(catalog()->storedVideoSourceGroups().size(), before + 1);
}

TEST_F(CatalogCommands, SortingTapesWithATapeSelectedSortsOnlyItsGroup)
{
    const auto group = catalog()->createNewVideoSourceGroup();
    const auto b = addTape(QStringLiteral("b"), group);
    const auto a = addTape(QStringLiteral("a"), group);
    const auto z = addTape(QStringLiteral("z"));
    const auto y = addTape(QStringLiteral("y"));
    // Both groups are filled in reverse order. With b selected its group becomes a, b, while
    // Ungrouped must still read z, y.
    select({b});
    ASSERT_TRUE(choose("sortTapesByNameMenuItem"));
    EXPECT_EQ(group->videoSources(), (std::vector<std::shared_ptr<RQVideoSource>>{a, b}));
    EXPECT_EQ(catalog()->ungroupedVideoSourceGroup()->videoSources(),
              (std::vector<std::shared_ptr<RQVideoSource>>{z, y}));

    // The top-level Tapes item belongs to no single group, and sorting from there reaches
    // Ungrouped as well.
    select({RQOutlineTopLevelItem::tapes()});
    ASSERT_TRUE(choose("sortTapesByNameMenuItem"));
    EXPECT_EQ(catalog()->ungroupedVideoSourceGroup()->videoSources(),
              (std::vector<std::shared_ptr<RQVideoSource>>{y, z}));
}

// Two imported clips on one tape and one on a locked tape.
class CatalogCommandsOnFootage : public CatalogCommands {
protected:
    void SetUp() override
    {
        CatalogCommands::SetUp();
        if (HasFatalFailure())
            return;
        // The footage lies where the camera's clips are captured: only such
        // DV files may be deleted by the application.
        Prefs::sharedPrefs().setCaptureFolderPath(footage.path());
        trip = addTape(QStringLiteral("Trip"));
        locked = addTape(QStringLiteral("Locked"));
        // The sequence matters to the tests below: clips 1 and 2 belong to the editable tape, clip
        // 3 to the one that gets locked.
        importInto(trip, {writeDV(footage.path(), 1), writeDV(footage.path(), 2)});
        importInto(locked, {writeDV(footage.path(), 3)});
        ASSERT_EQ(trip->allClips().size(), 2u);
        ASSERT_EQ(locked->allClips().size(), 1u);
        // The tape is locked last, when its clip is already in place and has been counted.
        locked->setEditable(false);
        endPass();
    }
    std::shared_ptr<RQVideoTape> trip, locked;
};

TEST_F(CatalogCommandsOnFootage, RereadingAsksAboutUneditableClipsAndProcessesTheRest)
{
    // A date that no file from writeDV() carries, since those are all from 2006. A clip that shows
    // 2006 again must have been read from its file.
    const QDateTime wrong(QDate(1999, 1, 1), QTime(0, 0), Qt::UTC);
    for (const auto& clip : trip->allClips())
        clip->setDateRecorded(wrong);
    const auto lockedClip = locked->allClips().front();
    const QDateTime lockedDate = lockedClip->dateRecorded();
    endPass();
    // A catalog-wide group holds clips of both tapes.
    const auto mixed = catalog()->createNewNonTapeClipGroup();
    RQVideoClipList all = trip->allClips();
    all.push_back(lockedClip);
    mixed->addVideoClipsToClips(all);
    endPass();
    select({mixed});
    selectClips(all, mixed);
    // Two editable clips and one locked clip make the selection mixed, so the alert below counts 1
    // uneditable clip.
    ASSERT_EQ(window->selectedVideoClips().size(), 3u);

    ASSERT_TRUE(choose("rereadDVMetadataMenuItem"));
    ASSERT_EQ(alerts->alerts().size(), 1u);
    EXPECT_EQ(lastAlertTitle(), QStringLiteral("Uneditable clips found"));
    EXPECT_TRUE(alerts->alerts().back().message.startsWith(QStringLiteral("1 of the selected video clips")));
    EXPECT_EQ(alerts->alerts().back().buttons.value(0), QStringLiteral("Continue"));
    // The default answer is Continue: both editable clips are back in 2006, and the locked clip
    // keeps its date.
    for (const auto& clip : trip->allClips())
        EXPECT_EQ(clip->dateRecorded().date().year(), 2006);
    EXPECT_EQ(lockedClip->dateRecorded(), lockedDate);
    EXPECT_EQ(undoTitle(), QStringLiteral("Undo Reread DV Metadata"));

    // Second round with Cancel. The dates are made wrong again first, because after the first
    // round a reread would change nothing that could be seen.
    alerts->answerNext(RQAlertService::AlternateButton);
    for (const auto& clip : trip->allClips())
        clip->setDateRecorded(wrong);
    endPass();
    ASSERT_TRUE(choose("rereadDVMetadataMenuItem"));
    EXPECT_EQ(trip->allClips().front()->dateRecorded(), wrong) << "Cancel processes none";
}

TEST_F(CatalogCommandsOnFootage, DeletingClipFilesAsksByWhatIsLeftAndDeletesOnlyWhatExists)
{
    select({trip});
    // No clip selected: the text for clips that all lack their footage.
    ASSERT_TRUE(choose("deleteCompressedClipsMenuItem"));
    EXPECT_TRUE(alerts->alerts().back().message.startsWith(QStringLiteral("None of the selected")));

    const RQVideoClipList clips = trip->allClips();
    // One of the two clips is selected, so the other shows whether the deletion stays within the
    // selection.
    selectClips({clips[0]}, trip);
    ASSERT_TRUE(choose("deleteDVClipsMenuItem"));
    EXPECT_EQ(
        lastAlertTitle(),
        QStringLiteral("Are you sure you want to delete the original DV movies for the selected clips?"));
    EXPECT_FALSE(RQClipFiles::doesOriginalClipStillExist(*clips[0]));
    EXPECT_TRUE(RQClipFiles::doesOriginalClipStillExist(*clips[1]));

    // Only clips without DV files: nothing is asked.
    const size_t asked = alerts->alerts().size();
    // The first clip is still selected and its DV file is gone. The command stays enabled and
    // choose() returns true, but no alert is added.
    ASSERT_TRUE(choose("deleteDVClipsMenuItem"));
    EXPECT_EQ(alerts->alerts().size(), asked);

    // By now the first clip has lost its DV file and the second still has one. This mixture brings
    // the text that begins with "Some".
    selectClips(clips, trip);
    ASSERT_TRUE(choose("deleteCompressedClipsMenuItem"));
    EXPECT_TRUE(alerts->alerts().back().message.startsWith(QStringLiteral("Some of the selected")));
}

TEST_F(CatalogCommandsOnFootage, ChangingTheDVLocationRepointsOrExplainsWhatFailed)
{
    select({locked});
    // The command is not disabled for a locked tape; it runs and explains itself in an alert.
    ASSERT_TRUE(choose("changeTapeDVLocationMenuItem"));
    EXPECT_EQ(lastAlertTitle(),
              QStringLiteral("You cannot change the DV location because the tape is locked"));

    // The clips' files moved to another folder.
    QTemporaryDir moved;
    for (const auto& clip : trip->allClips()) {
        // The path is read before the move, and the file keeps its name in the new folder. The
        // clip itself is not told, so it still points to the old place.
        const QString path = RQClipFiles::pathToOriginalClip(*clip);
        ASSERT_TRUE(QFile::rename(path, QDir(moved.path()).filePath(QFileInfo(path).fileName())));
    }
    QString offered = footage.path(); // the old folder first: nothing there any more
    // The variable is captured by reference, so assigning another folder to it changes what the
    // next run of the panel picks.
    MainWindowController::setFolderPanel([&offered](QWidget*, auto done) { done(offered); });
    select({trip});
    const size_t asked = alerts->alerts().size();
    ASSERT_TRUE(choose("changeTapeDVLocationMenuItem"));
    ASSERT_EQ(alerts->alerts().size(), asked + 1);
    EXPECT_TRUE(alerts->alerts().back().message.startsWith(QStringLiteral("Please verify")));

    offered = moved.path();
    ASSERT_TRUE(choose("changeTapeDVLocationMenuItem"));
    // The count is still asked + 1, the alert from the failed attempt, so the second attempt
    // raised none.
    EXPECT_EQ(alerts->alerts().size(), asked + 1) << "all re-pointed: nothing to explain";
    for (const auto& clip : trip->allClips())
        EXPECT_TRUE(RQClipFiles::doesOriginalClipStillExist(*clip));
}

TEST_F(CatalogCommandsOnFootage, BiggerClipImagesRenewOnlyNarrowThumbnails)
{
    const QSize preferred = Prefs::sharedPrefs().preferredClipImageSize();
    const RQVideoClipList clips = trip->allClips();
    // An image 40 pixels wide takes the place of the clip's thumbnail, and the command must bring
    // it back to the preferred width.
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::red);
    clips[0]->setClipImage(small);
    endPass();
    select({trip});
    ASSERT_TRUE(choose("generateBiggerClipImagesMenuItem"));
    EXPECT_EQ(clips[0]->clipImage().width(), preferred.width());
}

TEST_F(CatalogCommandsOnFootage, ADeletedClipsFilesWaitForQuitAndUndoTakesThemBack)
{
    // The shared pointer keeps the clip object alive after its deletion, so its files can still be
    // asked about at the end.
    const auto clip = trip->allClips().front();
    const QString thumbnail = RQTapeClipFiles::current()->clipImagePath(*clip);
    ASSERT_TRUE(QFileInfo::exists(thumbnail));
    select({trip});
    selectClips({clip}, trip);
    auto* browser = dynamic_cast<MultiVideoClipViewController*>(window->currentClipViewController());
    ASSERT_TRUE(browser && !browser->activeSections().empty());
    // The Delete key goes to the widget with the focus. The clip matrix must have it, since the
    // tape is selected in the outline at the same time.
    browser->activeSections()[0]->imageMatrix()->setFocus();
    pressKeys(QKeySequence(Qt::Key_Delete));
    ASSERT_EQ(trip->allClips().size(), 1u);
    // Deleting the clip only puts its thumbnail on a list. That is what lets Undo bring the clip
    // back with its file, by taking the path off the list again.
    EXPECT_TRUE(catalog()->filesToRemoveWhenQuitting().contains(thumbnail));

    pressKeys(QKeySequence::Undo);
    ASSERT_EQ(trip->allClips().size(), 2u);
    EXPECT_FALSE(catalog()->filesToRemoveWhenQuitting().contains(thumbnail));

    // Deleted again, the thumbnail goes when the application quits.
    pressKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    ASSERT_EQ(trip->allClips().size(), 1u);
    // Called directly in place of quitting, so the result can be checked while the test is still
    // running.
    catalog()->removeFlaggedFiles();
    EXPECT_FALSE(QFileInfo::exists(thumbnail));
    EXPECT_TRUE(RQClipFiles::doesOriginalClipStillExist(*clip)) << "an imported clip's DV file stays";
}

TEST_F(CatalogCommandsOnFootage, ATapesCapturedDVFilesGoOnlyAfterDelete)
{
    select({trip});
    alerts->answerNext(RQAlertService::AlternateButton);
    ASSERT_TRUE(choose("deleteOriginalCapturedClipsMenuItem"));
    EXPECT_TRUE(lastAlertTitle().startsWith(QStringLiteral(
        "Are you sure you want to delete the original DV captured clips for this video tape?")));
    for (const auto& clip : trip->allClips())
        EXPECT_TRUE(RQClipFiles::doesOriginalClipStillExist(*clip)) << "Cancel keeps them";

    // The queued Cancel was used up by the first attempt, so this one gets the default answer and
    // deletes the files.
    ASSERT_TRUE(choose("deleteOriginalCapturedClipsMenuItem"));
    for (const auto& clip : trip->allClips())
        EXPECT_FALSE(RQClipFiles::doesOriginalClipStillExist(*clip));
    // The command is enabled only while the tape still has captured clips to delete, so a second
    // run is refused by the menu.
    EXPECT_FALSE(choose("deleteOriginalCapturedClipsMenuItem")) << "nothing left to delete";
}

} // namespace

namespace {

// An import adds clips and then sets their images and clears shared dates;
// none of that is the user's edit, so Undo still names what the user did last.
TEST_F(CatalogCommands, AnImportLeavesNoUndoStepsOfItsOwn)
{
    const auto tape = addTape(QStringLiteral("Holiday"));
    // Clears steps left from setting up the tape, so that any step found at the end must come from
    // the import.
    window->undoManager()->removeAllActions();
    endPass();
    importInto(tape, {writeDV(footage.path(), 1), writeDV(footage.path(), 2)});
    ASSERT_EQ(tape->allClips().size(), 2u);
    EXPECT_FALSE(window->undoManager()->canUndo()) << undoTitle().toStdString();
}

} // namespace

/*
 * Tests how the main window's controller reacts to outline selections, clip selections and model
 * notices. It works on a real catalog, but its outline, clip area controllers and inspector are
 * fakes that count and record what they are told. The factories must be set before init, which
 * calls them; the tapes and the outline's rows are then laid out by hand, and the tests select by
 * row number in that layout. The last test has no fixture, since it needs a catalog that cannot be
 * created.
 */
#include "app/shell/MainWindowController.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/search/RQSmartClipGroup.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "catalog/support/Prefs.h"
#include "platform/UndoManager.h"
#include "tests/app/AppDelegateFakes.h"
#include "tests/app/MainWindowFakes.h"
#include "tests/app/TestMainWindowController.h"
#include "tests/support/EventLoop.h"

#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using platform::ObjectPtr;

class MainWindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        controller = std::make_unique<TestMainWindowController>();
        // The controller owns the outline it is given, and the fixture keeps a plain pointer to
        // it. The callback stands for the outline's own report of a changed selection, so
        // userSelects ends in outlineSelectionDidChange.
        controller->outlineFactory = [this](MainWindowController& owner) {
            auto made = std::make_unique<FakeOutline>();
            outline = made.get();
            outline->selectionDidChange = [&owner] { owner.outlineSelectionDidChange(); };
            return made;
        };
        controller->clipAreaFactory = [this] {
            RQClipAreaControllers made;
            // Makes one fake, stores a plain pointer to it in the given member and passes the
            // ownership on. The fakes share the list swaps, so it holds the order in which their
            // views come and go.
            const auto fake = [this](const char* name, FakeClipViewController*& kept) {
                auto controller = std::make_unique<FakeClipViewController>(QString::fromLatin1(name), swaps);
                kept = controller.get();
                return controller;
            };
            made.multiContainer = fake("browser", browser);
            made.videoTapes = fake("tapes", tapeTable);
            made.clipContainers = fake("groups", groupTable);
            made.movieViewer = fake("movie", movieViewer);
            made.message = fake("message", messageViewer);
            return made;
        };
        // The inspector belongs to the fixture, and the controller merely gets a pointer to it.
        controller->inspectorLookup = [this]() -> RQInspector* { return &inspector; };
        controller->init();
        catalog = controller->masterCatalog();
        // A fatal failure in SetUp keeps the test body from running, so no test dereferences a
        // null outline.
        ASSERT_NE(outline, nullptr);

        tapeA = addTape(QStringLiteral("A"), catalog->ungroupedVideoSourceGroup());
        tapeB = addTape(QStringLiteral("B"), catalog->ungroupedVideoSourceGroup());
        otherGroup = catalog->createNewVideoSourceGroup();
        tapeC = addTape(QStringLiteral("C"), otherGroup);
        clipGroup = RQClipGroup::create();
        tapeA->addToClipContainers(clipGroup);
        deepGroup = RQClipGroup::create();
        tapeC->addToClipContainers(deepGroup);

        // Tapes (open) > Ungrouped (open) > A (closed: the clip group), B; the
        // other tape group (closed: C (closed: a clip group)); Groups.
        const auto ungrouped = catalog->ungroupedVideoSourceGroup();
        // The rows are 0 Tapes, 1 Ungrouped, 2 tape A, 3 tape B, 4 the other tape group and 5
        // Groups. Expanding an item inserts its children below it and moves the later rows down.
        outline->rows = {RQOutlineTopLevelItem::tapes(), ungrouped, tapeA, tapeB, otherGroup,
                         RQOutlineTopLevelItem::groups()};
        outline->expanded = {RQOutlineTopLevelItem::tapes().get(), ungrouped.get()};
        outline->children[tapeA.get()] = {clipGroup};
        outline->children[otherGroup.get()] = {tapeC};
        outline->children[tapeC.get()] = {deepGroup};
        // Drops the view changes made during the set-up, so that a test sees just its own.
        swaps.clear();
    }
    // Members are destroyed in reverse order of declaration, so the controller, declared first,
    // would go last. Resetting it here ends it while the inspector and the swaps list it reaches
    // still exist.
    void TearDown() override { controller.reset(); }

    std::shared_ptr<RQVideoTape> addTape(const QString& name,
                                         const std::shared_ptr<RQVideoSourceGroup>& group)
    {
        auto tape = RQVideoTape::create();
        // The running count keeps names distinct: the set-up makes A1, B2 and C3.
        catalog->setupNewVideoSource(tape, name + QString::number(++tapeCount));
        catalog->addToVideoSourceCache(tape);
        group->addToVideoSources(tape);
        return tape;
    }

    // Posts a model notice by hand. Without a type it carries no change information, and without a
    // list of posting objects the object stands alone. A longer list imitates several notices
    // merged into one. Observers run before post returns, so a test can check the counters right
    // away.
    void post(const QString& name, const ObjectPtr& object, const QString& type = {},
              std::vector<ObjectPtr> postingObjects = {})
    {
        platform::Notification notice;
        notice.name = name;
        notice.object = object;
        if (!type.isEmpty())
            notice.userInfo = RQChangeType::userInfo(type);
        notice.postingObjects =
            postingObjects.empty() ? std::vector<ObjectPtr>{object} : std::move(postingObjects);
        platform::NotificationCenter::defaultCenter().post(notice);
    }

    std::unique_ptr<TestMainWindowController> controller;
    std::shared_ptr<RQMasterCatalog> catalog;
    // The outline and the five clip view controllers below are owned by the controller, so these
    // pointers are dead once it is reset.
    FakeOutline* outline = nullptr;
    QStringList swaps;
    FakeClipViewController *browser = nullptr, *tapeTable = nullptr, *groupTable = nullptr,
                           *movieViewer = nullptr, *messageViewer = nullptr;
    FakeInspector inspector;
    std::shared_ptr<RQVideoTape> tapeA, tapeB, tapeC;
    std::shared_ptr<RQVideoSourceGroup> otherGroup;
    std::shared_ptr<RQClipGroup> clipGroup, deepGroup;
    int tapeCount = 0;
};

TEST_F(MainWindowControllerTest, OutlineSelectionChoosesTheClipAreaController)
{
    // The rows are now 0 Tapes, 1 Ungrouped, 2 tape A, 3 its clip group, 4 tape B, 5 the other
    // group and 6 Groups. So {3, 4} pairs tape A's clip group with tape B.
    outline->expandItem(tapeA); // the clip group gets row 3
    struct Case {
        const char* name;
        std::vector<int> rows;
        FakeClipViewController* shown;
    };
    // Tapes and clip groups may be combined in the browser, but mixing in a tape group or a
    // top-level item leads to the message. The cases run in turn on one outline, so each selection
    // also replaces the one before.
    const Case cases[] = {
        {"nothing", {}, browser},
        {"top-level Tapes", {0}, tapeTable},
        {"a tape group", {1}, tapeTable},
        {"top-level Groups", {6}, groupTable},
        {"two tapes", {2, 4}, browser},
        {"a tape and a clip group of another tape", {3, 4}, browser},
        {"a tape with a tape group", {1, 2}, messageViewer},
        {"top-level Tapes with a tape", {0, 2}, messageViewer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outline->userSelects(c.rows);
        EXPECT_EQ(controller->currentClipViewController(), c.shown);
    }
    EXPECT_EQ(messageViewer->message, QStringLiteral("Multiple Selected Items"));

    outline->userSelects({0});
    EXPECT_EQ(tapeTable->shownTapes.size(), catalog->videoSources().size());
    // Three tapes were added in the set-up. This rules out that the sizes above match just because
    // both are zero.
    EXPECT_GE(tapeTable->shownTapes.size(), 3u);
    outline->userSelects({1});
    EXPECT_EQ(tapeTable->shownTapes, catalog->ungroupedVideoSourceGroup()->videoSources());
}

TEST_F(MainWindowControllerTest, OnlyAChangeOfControllerSwapsViews)
{
    outline->userSelects({2});
    // The slider follows the wish of the controller being shown: it is enabled with the tape table
    // and disabled again with the browser.
    tapeTable->wantsSlider = true;
    swaps.clear();
    outline->userSelects({3}); // the browser again
    EXPECT_TRUE(swaps.isEmpty());
    outline->userSelects({0});
    // The old view must leave before the new one comes in, and the list records that order.
    EXPECT_EQ(swaps, QStringList({"browser out", "tapes in"}));
    EXPECT_TRUE(controller->imageSizeSlider()->isEnabled());
    outline->userSelects({2});
    EXPECT_FALSE(controller->imageSizeSlider()->isEnabled());

    // The movie viewer hands the clip area back to the controller it took it from.
    controller->openMovieViewerForVideoClips({}, tapeA);
    EXPECT_EQ(controller->currentClipViewController(), movieViewer);
    const RQVideoClipList clips = {RQVideoClip::create()};
    // The browser was showing for tape A when the viewer opened, so it comes back and receives the
    // clips to select.
    controller->closeMovieViewerAndSelectClips(clips, tapeA);
    EXPECT_EQ(controller->currentClipViewController(), browser);
    EXPECT_EQ(browser->selectedClips, clips);
}

TEST_F(MainWindowControllerTest, ClipSelectionFromTheCurrentControllerOnlyAndTheInspectorFollows)
{
    // The inspector is updated just while this window is the application's main window, so it is
    // shown and given a pass to become active. The assertion below stops the test if that did not
    // happen.
    controller->showWindow();
    rqtest::endPass();
    ASSERT_TRUE(controller->isMainWindowOfApplication());
    int notices = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        MainWindowController::selectionDidChangeNotification(),
        [&](const platform::Notification&) { ++notices; }, controller->selectionNoticeSender());

    outline->userSelects({2});
    const RQVideoClipList clips = {RQVideoClip::create(), RQVideoClip::create()};
    // Reset after the row was selected, because that selection may post notices of its own.
    notices = 0;
    const int before = inspector.updates;
    // The second argument names the controller that reports the selection. The browser is current
    // for tape A, so two clips selected together give one notice and one inspector update, not one
    // for each clip.
    controller->setSelectedVideoClips(clips, browser);
    EXPECT_EQ(controller->selectedVideoClips(), clips);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(inspector.updates, before + 1);
    EXPECT_EQ(inspector.last, std::vector<ObjectPtr>(clips.begin(), clips.end()));
    EXPECT_TRUE(inspector.lastContext.isNull());

    // A controller that is no longer current: ignored, the inspector refreshed all the same.
    controller->setSelectedVideoClips({}, tapeTable);
    EXPECT_EQ(controller->selectedVideoClips(), clips);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(inspector.updates, before + 2);

    // The top-level Tapes item: the clips go; the tape table's own selection is inspected.
    tapeTable->inspected = {tapeB};
    // The clips selected in the browser do not belong to the new selection and are dropped. The
    // inspector gets what the tape table reports instead.
    outline->userSelects({0});
    EXPECT_TRUE(controller->selectedVideoClips().empty());
    EXPECT_EQ(inspector.last, std::vector<ObjectPtr>{tapeB});
    tapeTable->inspected.clear();
    // Leaving row 0 and coming back makes it a new selection, so the inspector is filled again.
    // The tape table now reports nothing, and the inspector ends up empty.
    outline->userSelects({3});
    outline->userSelects({0});
    EXPECT_TRUE(inspector.last.empty());
    // A single tape with nothing selected in the clip area: the tape.
    outline->userSelects({3});
    EXPECT_EQ(inspector.last, std::vector<ObjectPtr>{tapeB});

    // Another window in front: the inspector is left alone.
    QWidget other;
    other.show();
    other.activateWindow();
    // The change of active window takes effect during a pass. The count is taken after it, so that
    // the comparison covers the selection alone.
    rqtest::endPass();
    const int whileElsewhere = inspector.updates;
    outline->userSelects({2});
    EXPECT_EQ(inspector.updates, whileElsewhere);
}

TEST_F(MainWindowControllerTest, ModelNoticesRefreshWhatTheyConcern)
{
    outline->userSelects({2}); // tape A, in the browser
    // A clip group notice without a type: only its row, and only when it has one.
    post(RQNotice::ClipGroupDidChange, clipGroup);
    // Tape A is closed, so its clip group has no row and there is nothing to reload. Once the tape
    // is expanded, the same notice reloads that one row.
    EXPECT_TRUE(outline->reloadedItems.empty());
    outline->expandItem(tapeA);
    post(RQNotice::ClipGroupDidChange, clipGroup);
    ASSERT_EQ(outline->reloadedItems.size(), 1u);
    // The flag says whether the children are reloaded too, and here they are not.
    EXPECT_EQ(outline->reloadedItems[0], std::make_pair(ObjectPtr(clipGroup), false));
    EXPECT_EQ(outline->reloadDataCount, 0);

    // Clips added to a tape: the clip area only when it is the selected tape,
    // also when the notice was coalesced with another tape's.
    post(RQNotice::VideoSourceDidChange, tapeB, RQChangeType::ClipAdded);
    EXPECT_EQ(browser->contentsChanged, 0);
    // The notice's object is still tape B, and the selected tape A appears just in the list of
    // posting objects. Looking at the object alone would miss the change and leave the count at 0.
    post(RQNotice::VideoSourceDidChange, tapeB, RQChangeType::ClipAdded, {tapeB, tapeA});
    EXPECT_EQ(browser->contentsChanged, 1);
    // Other tape changes reload the tape's row, with its children when open.
    outline->reloadedItems.clear();
    post(RQNotice::VideoSourceDidChange, tapeA);
    ASSERT_EQ(outline->reloadedItems.size(), 1u);
    EXPECT_EQ(outline->reloadedItems[0], std::make_pair(ObjectPtr(tapeA), true));
    // A clip group added to a tape changes the structure of the tree, so the whole outline is
    // reloaded and not just the tape's row.
    post(RQNotice::VideoSourceDidChange, tapeA, RQChangeType::ClipContainerAdded);
    EXPECT_EQ(outline->reloadDataCount, 1);

    // The catalog: the outline always; the clip area refreshed, or chosen anew on a mount.
    post(RQNotice::MasterCatalogDidChange, catalog);
    EXPECT_EQ(outline->reloadDataCount, 2);
    EXPECT_EQ(browser->contentsChanged, 2);
    swaps.clear();
    outline->userSelects({0});
    // With a mount the clip area is chosen again from the selection, so the tape table gets no
    // separate call to refresh its contents.
    post(RQNotice::MasterCatalogDidChange, catalog, RQChangeType::TapeGroupMounted);
    EXPECT_EQ(outline->reloadDataCount, 3);
    EXPECT_EQ(tapeTable->contentsChanged, 0);

    // A tape group: the clip area when it is the selected one, the outline always.
    outline->userSelects({1});
    post(RQNotice::VideoSourceGroupDidChange, catalog->ungroupedVideoSourceGroup());
    EXPECT_EQ(tapeTable->contentsChanged, 1);
    post(RQNotice::VideoSourceGroupDidChange, otherGroup);
    EXPECT_EQ(tapeTable->contentsChanged, 1);
    // The count was 3 after the mount. The two tape group notices each added one, whether or not
    // their group was selected.
    EXPECT_EQ(outline->reloadDataCount, 5);

    // A smart group: new clips refresh the clip area when it is selected; its
    // row alone is reloaded in every case.
    const auto smart = RQSmartClipGroup::create();
    outline->rows.push_back(smart);
    outline->userSelects({outline->rowForItem(smart)});
    outline->reloadedItems.clear();
    post(RQNotice::SmartClipGroupDidChange, smart);
    // The browser's count was 2 after the catalog notice, and a smart group notice without a type
    // leaves it there. The one about new clips raises it to 3.
    EXPECT_EQ(browser->contentsChanged, 2);
    post(RQNotice::SmartClipGroupDidChange, smart, RQChangeType::SmartClipGroupSetNewClips);
    EXPECT_EQ(browser->contentsChanged, 3);
    const std::pair<ObjectPtr, bool> withoutChildren(smart, false);
    // Two notices give two row reloads, both without children.
    EXPECT_EQ(outline->reloadedItems, std::vector({withoutChildren, withoutChildren}));
}

TEST_F(MainWindowControllerTest, SelectingAnItemLeavesItSelectedAloneAndOpensItsAncestors)
{
    // The row that already is the selected row of a multi-selection.
    outline->userSelects({2, 3});
    // Tape B is in row 3, which is already selected. The controller must still drop row 2, so it
    // cannot stop early on finding the item selected.
    controller->selectItemInOutline(tapeB);
    EXPECT_EQ(outline->selectedRows(), std::vector<int>{3});

    // A clip group in a tape of a closed tape group.
    controller->selectItemInOutline(deepGroup);
    // The path is other group, tape C, clip group. It has to be opened from the outside in,
    // because a child has no row before its parent is expanded.
    EXPECT_TRUE(outline->isItemExpanded(otherGroup));
    EXPECT_TRUE(outline->isItemExpanded(tapeC));
    ASSERT_EQ(outline->selectedRows().size(), 1u);
    EXPECT_EQ(controller->singleSelectedObjectInOutline(), ObjectPtr(deepGroup));
    EXPECT_EQ(controller->selectedClipGroup(), deepGroup);
    // The selected item is a clip group and not a tape, so the answer is the tape that contains
    // it.
    EXPECT_EQ(controller->selectedVideoSourceOrVideoSourceOfSelectedClipGroup(), tapeC);

    // An item the outline does not show stays unselected.
    controller->selectItemInOutline(RQClipGroup::create());
    EXPECT_EQ(controller->singleSelectedObjectInOutline(), ObjectPtr(deepGroup));
}

TEST_F(MainWindowControllerTest, ClipFromItsMetadataFile)
{
    auto clip = RQVideoClip::create();
    tapeA->addToClips(clip);
    // A clip is identified by two keys, that of its tape and its own. Both must lead to something
    // in this catalog.
    QVariantMap metadata = {{"videoTapeUniqueKey", tapeA->globallyUniqueId()},
                            {"uniqueKey", clip->globallyUniqueId()}};
    // Tape B is selected first, so displaying the clip really has to move the selection to tape A.
    outline->userSelects({3});

    ASSERT_TRUE(controller->clipForClipMetadataIsInCatalog(metadata));
    controller->displayClipForClipMetadata(metadata);
    EXPECT_EQ(controller->selectedVideoSource(), tapeA);
    EXPECT_EQ(browser->selectedClips, RQVideoClipList{clip});

    QVariantMap wrongType = metadata;
    // A number where a text key belongs must be answered with false, just like an unknown tape or
    // an empty map.
    wrongType["uniqueKey"] = 42;
    QVariantMap otherCatalog = metadata;
    otherCatalog["videoTapeUniqueKey"] = QStringLiteral("tape of another catalog");
    EXPECT_FALSE(controller->clipForClipMetadataIsInCatalog(wrongType));
    EXPECT_FALSE(controller->clipForClipMetadataIsInCatalog(otherCatalog));
    EXPECT_FALSE(controller->clipForClipMetadataIsInCatalog({}));

    // The clip was deleted since its file was written.
    outline->userSelects({3});
    // The tape named in the metadata still exists, so it is the missing clip that makes the answer
    // false.
    tapeA->removeFromClips(clip);
    EXPECT_FALSE(controller->clipForClipMetadataIsInCatalog(metadata));
    // Asking whether a clip is present leaves the selection as it was.
    EXPECT_EQ(controller->selectedVideoSource(), tapeB);
}

TEST_F(MainWindowControllerTest, UndoKeepsTenLevelsAndQuitDeletesFlaggedFiles)
{
    const auto undo = controller->undoManager();
    // The catalog and the window share one undo manager, so changes to the model land on the stack
    // that the window undoes from.
    EXPECT_EQ(catalog->undoManager(), undo);
    int undone = 0;
    // Ends the undo group of the set-up. Without this pass the first action registered below would
    // join it.
    rqtest::endPass(); // the set-up's own changes
    // Eleven passes make eleven groups, one more than is kept. The oldest falls off the stack,
    // together with anything from the set-up, and so ten actions are undone.
    for (int i = 0; i < 11; ++i) {
        undo->registerUndo(tapeA, [&] { ++undone; });
        rqtest::endPass(); // one undo group per pass
    }
    while (undo->canUndo())
        undo->undo();
    EXPECT_EQ(undone, 10);

    const QString flagged = tapeA->videoSourcePath() + QStringLiteral("/thumbnail.jpg");
    QFile file(flagged);
    // Creates the file, so that its absence at the end shows a deletion and not a file that never
    // existed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    catalog->addToFilesToRemoveWhenQuitting(flagged);
    // Invoking the signal by name runs what is connected to it without ending the application, so
    // the test can go on to check the file.
    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit"));
    EXPECT_FALSE(QFile::exists(flagged));
}

TEST_F(MainWindowControllerTest, FailedSavesOfOnePassAreShownInOneSheet)
{
    LaunchJournal journal;
    JournalAlertService::install(journal);
    // Gives work left over from the set-up a pass before the folders are blocked, so that it does
    // not add to the failures counted here.
    rqtest::endPass();
    // A file where each tape's folder was: its archive cannot be written.
    for (const auto& tape : {tapeA, tapeB}) {
        // The folder must be gone before a file can take its path. Unlike removed write
        // permission, this stops the save even for a user who may write anywhere.
        QDir(tape->videoSourcePath()).removeRecursively();
        QFile blocker(tape->videoSourcePath());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(tapeA->save());
    EXPECT_FALSE(tapeB->save());
    // Tape B fails a second time within the same pass. Three failures from two tapes must still
    // end in a single alert, which appears during the pass that follows.
    EXPECT_FALSE(tapeB->save());
    rqtest::endPass();
    EXPECT_EQ(journal.steps, QStringList({"alert: There is a problem with the catalog's files"}));
    // Removes the recording alert service before the local journal goes out of scope.
    RQAlertService::setShared(nullptr);
}

TEST(MainWindowWithoutCatalogTest, OnlyTheWindowsOwnControlsAreSetUp)
{
    QTemporaryDir folder;
    // A plain file cannot contain anything, so a catalog folder below it can never be made.
    QFile blocker(folder.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Prefs& prefs = Prefs::sharedPrefs();
    // The preferences are shared by the whole process. The location is put back as soon as init
    // has used it, before any check can end the test.
    const QString previous = prefs.catalogLocation();
    prefs.setCatalogLocation(blocker.fileName() + QStringLiteral("/Catalog")); // cannot be created
    int outlines = 0, toolbars = 0;
    TestMainWindowController controller;
    // The factory just counts its calls. Without a catalog it must not be called at all, and
    // neither must the toolbar set-up.
    controller.outlineFactory = [&](MainWindowController&) {
        ++outlines;
        return std::unique_ptr<RQOutline>();
    };
    controller.toolbarSetup = [&] { ++toolbars; };
    controller.init();
    prefs.setCatalogLocation(previous);

    EXPECT_FALSE(controller.masterCatalog()->isCatalogLocationAvailable());
    EXPECT_EQ(outlines, 0);
    EXPECT_EQ(toolbars, 0);
    EXPECT_EQ(controller.currentClipViewController(), nullptr);
    // The slider takes its value from the preferences, so it is set up even though no clip area
    // exists.
    EXPECT_EQ(controller.imageSizeSlider()->value(), prefs.displayClipImageSize().width());
    EXPECT_EQ(controller.addPopUpButton()->menu(), controller.addPopUpMenu());
    EXPECT_FALSE(controller.newTapeMenuItem()->icon().isNull());
    // There is no outline in this case, and the query must answer with an empty list instead of
    // relying on one.
    EXPECT_TRUE(controller.selectedOutlineItems().empty());
}

} // namespace

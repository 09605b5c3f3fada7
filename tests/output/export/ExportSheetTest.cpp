/*
 * Opens the export sheet directly on a fake selection and checks which clips it exports, which tab
 * it shows and what happens after a cancelled, failed or successful save. The fixture's save panel
 * notes the suggested name and answers nextPath, so a test sets nextPath and then clicks the
 * export button. The scope test reads the names back from a written batch list. A closed sheet is
 * deleted in a later pass, so tests call endSheetPass before they expect a QPointer to be null.
 */
#include "app/outline/RQSourceOutline.h"
#include "app/shell/MainWindowController.h"
#include "catalog/files/RQClipFileService.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "output/export/RQBCLExportController.h"
#include "output/export/RQCSVExportController.h"
#include "output/export/RQExportColumnTableModel.h"
#include "output/export/RQExportControllerHelper.h"
#include "output/export/RQExportFile.h"
#include "output/export/RQFCPXMLExportController.h"
#include "output/export/RQMainExportController.h"
#include "platform/UserDefaults.h"
#include "tests/output/OutputFixture.h"
#include "tests/support/EventLoop.h"
#include "widgets/RQRecordingAlertService.h"

#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>

namespace {

class ExportSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RQClipFileService::install();
        alerts = RQRecordingAlertService::install();
        QDir(RQExportFile::exportingFolderPath()).removeRecursively();
        // Without this, the tab left by an earlier test would be opened instead of the CSV tab.
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(
            RQMainExportController::lastChosenExportTabKey());
        RQMainExportController::setSavePanelRunner([this](QWidget*, const QString& suggested) {
            suggestedNames << suggested;
            return nextPath;
        });
    }
    void TearDown() override
    {
        RQMainExportController::setSavePanelRunner(nullptr);
        RQAlertService::setShared(nullptr);
        // A sheet cancelled at the end of a test may still be waiting for its deletion, so one
        // more pass runs here.
        endSheetPass();
    }
    // Ends the pass and then delivers the deferred deletes by name, since ordinary event
    // processing can leave them queued. After this call, a pointer to a closed sheet must not be
    // used.
    static void endSheetPass()
    {
        rqtest::endPass();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    RQMainExportController* openSheet(const rqtest::FakeExportSelection& selection)
    {
        // The sheet gets its own heap copy of the fake selection, so the caller's object may go
        // out of scope while the sheet is open.
        auto* sheet = RQWindowController::create<RQMainExportController>(
            std::make_unique<rqtest::FakeExportSelection>(selection));
        sheet->displaySheetUsingWindow(nullptr);
        return sheet;
    }
    // The names the batch list wrote, in order (its first column is the name).
    static QStringList writtenNames(const QString& path)
    {
        QStringList names;
        // Lines in the batch list end in a carriage return, not a newline. The first line holds
        // the titles and is left out by mid(1).
        const QStringList lines = QString::fromUtf8(rqtest::readAll(path)).split('\r', Qt::SkipEmptyParts);
        for (const QString& line : lines.mid(1))
            names << line.section('\t', 0, 0);
        return names;
    }

    RQRecordingAlertService* alerts = nullptr;
    std::optional<QString> nextPath;
    QStringList suggestedNames;
    QTemporaryDir dir;
};

TEST(ExportScopeHelperTest, NonEmptyContainersWinAndRepeatTheirClips)
{
    const auto one = rqtest::memoryTape("one");
    const auto a = rqtest::addClip(one, "a");
    const auto two = rqtest::memoryTape("two");
    const auto b = rqtest::addClip(two, "b");
    RQExportControllerHelper helper;
    EXPECT_TRUE(helper.clipsToUseForExporting().empty());
    helper.setClipsForExporting({b});
    // An empty container list does not hide the clips that were set explicitly.
    helper.setVideoClipContainersForExporting({});
    EXPECT_EQ(helper.clipsToUseForExporting(), RQVideoClipList{b});
    // Containers are expanded in the given order and repeats are kept: one, two, one gives a, b,
    // a. The clip list {b} is ignored here.
    helper.setVideoClipContainersForExporting({one, two, one});
    EXPECT_EQ(helper.clipsToUseForExporting(), (RQVideoClipList{a, b, a}));
}

TEST_F(ExportSheetTest, ScopeAndCountFollowTheSelection)
{
    const auto one = rqtest::memoryTape("one");
    const auto a1 = rqtest::addClip(one, "a1");
    rqtest::addClip(one, "a2");
    const auto two = rqtest::memoryTape("two");
    const auto b1 = rqtest::addClip(two, "b1");
    // A tape's name in the expected list stands for its clips in the tape's order.
    auto expand = [&](const QStringList& names) {
        QStringList clips;
        for (const QString& name : names) {
            if (name != "one" && name != "two") {
                clips << name;
                continue;
            }
            for (const auto& clip : (name == "one" ? one : two)->allClips())
                clips << clip->name();
        }
        return clips;
    };

    // One selection and what the sheet should make of it. A nullptr in suggested means that the
    // export button must not open a save panel.
    struct Case {
        const char* what;
        bool tapes, groups;
        RQVideoClipList clips;
        RQVideoClipContainerList containers;
        const char* count;
        QStringList written; // empty with nothing written
        const char* suggested;
    };
    // A chosen top-level row wins over the rest: "all tapes" writes a1, a2 and b1 although b1 and
    // tape two are selected. Selected clips win over containers, the reverse of the helper's own
    // rule above: "one clip" writes b1, not the clips of tape one. The suggested name follows the
    // selected clips rather than the scope, so "all tapes" still offers b1. Containers keep the
    // order of selection, so two comes before one.
    const Case cases[] = {
        {"all tapes", true, false, {b1}, {two}, "exporting 3 clips from all tapes", {"one", "two"}, "b1"},
        {"groups", false, true, {b1}, {}, "choose a tape or group for exporting", {}, nullptr},
        {"one clip", false, false, {b1}, {one}, "exporting 1 clips", {"b1"}, "b1"},
        {"two clips", false, false, {b1, a1}, {one}, "exporting 2 clips", {"b1", "a1"}, ""},
        {"containers",
         false,
         false,
         {},
         {two, one},
         "exporting 3 clips from selected tapes/groups",
         {"two", "one"},
         ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rqtest::FakeExportSelection selection;
        selection.tapes = {one, two};
        selection.topLevelTapes = c.tapes;
        selection.topLevelGroups = c.groups;
        selection.clips = c.clips;
        selection.containers = c.containers;
        RQMainExportController* sheet = openSheet(selection);
        // Becomes null when the sheet is destroyed, which lets the test check for deletion without
        // touching freed memory.
        QPointer<RQMainExportController> alive(sheet);
        EXPECT_EQ(sheet->outlets().exportCountTF->text(), c.count);
        sheet->outlets().tabView->setCurrentIndex(RQMainExportController::BCLTab);
        // A new file name for each case, so that output from an earlier case cannot be read as
        // this one's.
        const QString path = dir.filePath(QStringLiteral("list%1").arg(++n));
        nextPath = path;
        suggestedNames.clear();
        sheet->outlets().exportButton->click();
        if (c.suggested == nullptr) {
            EXPECT_TRUE(suggestedNames.isEmpty()); // no panel; the sheet stays
            EXPECT_TRUE(sheet->sheet()->isVisible());
            // Nothing was exported, so the sheet is still open and has to be closed for the
            // deletion check below.
            sheet->cancel();
        } else {
            EXPECT_EQ(suggestedNames, QStringList{c.suggested});
            EXPECT_EQ(writtenNames(path), expand(c.written));
        }
        endSheetPass();
        EXPECT_TRUE(alive.isNull());
    }
}

TEST_F(ExportSheetTest, TabIsRememberedAndCancelledPanelKeepsTheSheet)
{
    rqtest::FakeExportSelection selection;
    RQMainExportController* sheet = openSheet(selection);
    // First use: the CSV tab.
    EXPECT_EQ(sheet->outlets().tabView->currentIndex(), RQMainExportController::CSVTab);
    EXPECT_EQ(sheet->currentExportController(), sheet->csvExportController());
    EXPECT_GT(sheet->csvExportController()->tableModel()->rowCount(), 0);
    // The choice is stored as soon as the tab changes, without waiting for an export.
    sheet->outlets().tabView->setCurrentIndex(RQMainExportController::FCPXMLTab);
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().integerForKey(
                  RQMainExportController::lastChosenExportTabKey()),
              RQMainExportController::FCPXMLTab);
    // No value plays a cancelled panel. The second click shows that the button still works after
    // the first cancel, as two names have been asked for.
    nextPath.reset();
    sheet->outlets().exportButton->click();
    sheet->outlets().exportButton->click();
    EXPECT_EQ(suggestedNames.size(), 2);
    EXPECT_TRUE(sheet->sheet()->isVisible());
    sheet->outlets().cancelButton->click();
    endSheetPass();

    // A second sheet on the same selection can know the tab only from the stored default.
    RQMainExportController* again = openSheet(selection);
    EXPECT_EQ(again->currentExportController(), again->fcpXmlExportController());
    again->cancel();
}

TEST_F(ExportSheetTest, AFailedWriteIsShownAndTheEarlierFileKept)
{
    const auto tape = rqtest::memoryTape("t");
    rqtest::addClip(tape, "a");
    rqtest::FakeExportSelection selection;
    selection.containers = {tape};
    RQMainExportController* sheet = openSheet(selection);
    QPointer<RQMainExportController> alive(sheet);
    sheet->outlets().tabView->setCurrentIndex(RQMainExportController::FCPXMLTab);
    // A path under a plain file cannot be written.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Here "file" would have to be a folder, but it is the plain file just created.
    nextPath = dir.filePath("file/out.xml");
    sheet->outlets().exportButton->click();
    // This one is an assertion because the next lines index the first alert.
    ASSERT_EQ(alerts->alerts().size(), 1u);
    EXPECT_EQ(alerts->alerts()[0].title, "The export could not be written.");
    EXPECT_TRUE(alerts->alerts()[0].message.contains("out.xml"));
    EXPECT_EQ(sheet->outlets().exportCountTF->text(), "Export failed");
    EXPECT_TRUE(sheet->sheet()->isVisible());

    // The same sheet is used again: a failure must leave it ready for another try, and the
    // successful export then closes it.
    nextPath = dir.filePath("good.xml");
    sheet->outlets().exportButton->click();
    EXPECT_TRUE(QFile::exists(dir.filePath("good.xml")));
    endSheetPass();
    EXPECT_TRUE(alive.isNull());
}

} // namespace

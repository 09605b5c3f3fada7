/*
 * Drives the export sheet through the application's real main window: it triggers the menu action,
 * clicks the sheet's buttons and reads back the files on disk. The fixture replaces the save panel
 * with a runner that answers nextPath and the alert service with a recorder, so a test sets
 * nextPath before it clicks Export. Between two sheets the tests end a pass and deliver deferred
 * deletes, so the closed sheet is dealt with before openFromMenu looks a window up by its class.
 */
#include "app/outline/RQSourceOutline.h"
#include "app/shell/MainWindowController.h"
#include "catalog/files/RQClipFileService.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "output/export/RQBCLExportController.h"
#include "output/export/RQCSVExportController.h"
#include "output/export/RQExportColumnTableModel.h"
#include "output/export/RQExportFile.h"
#include "output/export/RQFCPXMLExportController.h"
#include "output/export/RQMainExportController.h"
#include "platform/UserDefaults.h"
#include "tests/output/OutputFixture.h"
#include "tests/support/EventLoop.h"
#include "widgets/RQRecordingAlertService.h"

#include <QDialog>
#include <QDir>
#include <QMainWindow>
#include <QMimeData>
#include <QTemporaryDir>

namespace {

// The Export command of the application's main window, as main() assembles it.
class ExportFromMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RQClipFileService::install();
        alerts = RQRecordingAlertService::install();
        QDir(RQExportFile::exportingFolderPath()).removeRecursively();
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        // The first test exports without choosing a tab, so a tab remembered from an earlier run
        // must not decide which one opens.
        defaults.removeObjectForKey(RQMainExportController::lastChosenExportTabKey());
        // The expected CSV starts with a title row, so the setting is forced on.
        defaults.setBool(true, RQCSVExportController::includeTitlesKey());
        mainWindow = std::make_unique<MainWindowController>();
        mainWindow->init();
        catalog = mainWindow->masterCatalog();
        rqtest::endPass();
        // The lambda reads nextPath when the panel is asked for, so a test may set it long after
        // SetUp.
        RQMainExportController::setSavePanelRunner(
            [this](QWidget*, const QString&) -> std::optional<QString> { return nextPath; });
    }
    void TearDown() override
    {
        // The runner is set on the class and captures this fixture, so it must go before the
        // fixture does.
        RQMainExportController::setSavePanelRunner(nullptr);
        rqtest::endPass();
        // deleteLater only posts an event; sending DeferredDelete here carries out those deletions
        // while the main window still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mainWindow.reset();
        RQAlertService::setShared(nullptr);
    }
    // Finds the sheet by its controller class after triggering the menu action. The checks here do
    // not stop the test and the result can be nullptr, so callers assert on it before use.
    RQMainExportController* openFromMenu()
    {
        auto* item = mainWindow->mainWindow()->findChild<QAction*>("exportMenuItem");
        EXPECT_TRUE(item);
        if (!item)
            return nullptr;
        item->trigger();
        QWidget* window = RQWindowController::findWindowForControllerClass<RQMainExportController>();
        auto* sheet =
            window ? qobject_cast<RQMainExportController*>(RQWindowController::delegateOfWindow(window))
                   : nullptr;
        EXPECT_TRUE(sheet && sheet->sheet()->isVisible());
        return sheet;
    }

    RQRecordingAlertService* alerts = nullptr;
    std::unique_ptr<MainWindowController> mainWindow;
    std::shared_ptr<RQMasterCatalog> catalog;
    // The answer of the save panel; no value means the user cancelled it.
    std::optional<QString> nextPath;
    QTemporaryDir dir;
};

TEST_F(ExportFromMainWindowTest, ExportWritesTheSelectedTapesClipsWithChosenOrderedColumns)
{
    auto tape = RQVideoTape::create();
    // The comma in the tape name forces quotes around that CSV field.
    catalog->setupNewVideoSource(tape, "Summer, 2009");
    catalog->ungroupedVideoSourceGroup()->addToVideoSources(tape);
    // Quotes and a line break test the escaping; the second clip has no description, so its last
    // field stays empty.
    rqtest::addClip(tape, "Beach", "Sand \"and\"\nsea");
    rqtest::addClip(tape, "Dunes");
    rqtest::endPass();
    // The sheet takes its scope from the outline, so the selection has to be in place before the
    // sheet opens.
    mainWindow->selectItemInOutline(tape);
    rqtest::endPass();

    RQMainExportController* sheet = openFromMenu();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->outlets().exportCountTF->text(), "exporting 2 clips from selected tapes/groups");
    // Only tape name and clip name, tape name first, dragged above.
    RQExportColumnTableModel* model = sheet->csvExportController()->tableModel();
    const QStringList names = sheet->csvExportController()->clipChoices().orderedNames();
    for (int row = 0; row < model->rowCount(); ++row) {
        const bool keep =
            names[row] == "Clip name" || names[row] == "Tape name" || names[row] == "Clip description";
        model->setData(model->index(row, 0), keep ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    // mimeData hands over ownership, hence the unique_ptr. Dropping at row 0 moves the tape name
    // above the clip name, which must then show in the column order of the file.
    std::unique_ptr<QMimeData> drag(model->mimeData({model->index(int(names.indexOf("Tape name")), 1)}));
    ASSERT_TRUE(model->dropMimeData(drag.get(), Qt::CopyAction, 0, 0, {}));

    // No extension is given, so the file is expected at clips.csv.
    nextPath = dir.filePath("clips");
    sheet->outlets().exportButton->click();
    EXPECT_TRUE(alerts->alerts().empty());
    const QByteArray written = rqtest::readAll(dir.filePath("clips.csv"));
    // Inner quotes are escaped with a backslash, not doubled, and the line break stays inside the
    // quoted field. Rows follow allClips(), so the test does not depend on how the tape sorts its
    // clips.
    std::string expected = "Tape name,Clip name,Clip description\n";
    for (const auto& clip : tape->allClips())
        expected += clip->name() == "Beach" ? "\"Summer, 2009\",Beach,\"Sand \\\"and\\\"\nsea\"\n"
                                            : "\"Summer, 2009\",Dunes,\n";
    EXPECT_EQ(written.toStdString(), expected);

    // The next sheet opens on the same tab with the same columns; a batch list and an XML file follow.
    rqtest::endPass();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sheet = openFromMenu();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->csvExportController()->clipChoices().selectedNamesInOrder(),
              (QStringList{"Tape name", "Clip name", "Clip description"}));
    sheet->outlets().tabView->setCurrentIndex(RQMainExportController::BCLTab);
    nextPath = dir.filePath("batch.txt");
    sheet->outlets().exportButton->click();
    EXPECT_TRUE(rqtest::readAll(dir.filePath("batch.txt")).startsWith("Name\tDescription\t"));
    rqtest::endPass();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    sheet = openFromMenu();
    ASSERT_TRUE(sheet);
    // The tab used for the previous export is chosen again in a new sheet.
    EXPECT_EQ(sheet->currentExportController(), sheet->bclExportController());
    sheet->outlets().tabView->setCurrentIndex(RQMainExportController::FCPXMLTab);
    nextPath = dir.filePath("clips");
    sheet->outlets().exportButton->click();
    EXPECT_EQ(QString::fromUtf8(rqtest::readAll(dir.filePath("clips.xml"))).count("<clip id="), 2);
    EXPECT_TRUE(rqtest::xmllintAccepts(dir.filePath("clips.xml")));
}

TEST_F(ExportFromMainWindowTest, AFailureIsShownAsAFailure)
{
    RQMainExportController* sheet = openFromMenu();
    ASSERT_TRUE(sheet);
    // Nobody can create folders in /proc, not even root, so this write fails whichever user runs
    // the test.
    nextPath = "/proc/no-such-place/x";
    sheet->outlets().exportButton->click();
    ASSERT_EQ(alerts->alerts().size(), 1u);
    EXPECT_NE(sheet->outlets().exportCountTF->text(), "Export complete");
    EXPECT_TRUE(sheet->sheet()->isVisible());
    // A failed export leaves the sheet open, so the test closes it itself.
    sheet->cancel();
}

} // namespace

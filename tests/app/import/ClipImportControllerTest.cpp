/*
 * Runs the clip import sheet against a main window whose outline, clip area and open panel are
 * replaced by fakes, while the DV files and the import itself are real. Tests drop paths on a
 * tape, find the import controller through its window, and press its buttons. A worker does the
 * importing and passes its effects to the main thread, so the tests must keep the event loop
 * running until the controller is destroyed or its errors sheet appears. What arrived is then read
 * back from the tape. A last test checks the open panel by itself.
 */
#include "app/import/ClipImportController.h"
#include "app/import/ClipImportOpenPanel.h"
#include "app/shell/MainWindowController.h"
#include "catalog/files/RQClipFileService.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "catalog/support/Prefs.h"
#include "platform/NotificationCenter.h"
#include "tests/app/MainWindowFakes.h"
#include "tests/app/TestMainWindowController.h"
#include "tests/support/EventLoop.h"
#include "tests/support/dv/DVFixture.h"
#include "widgets/RQRecordingAlertService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An upper limit only: the waits return as soon as their condition holds.
constexpr int ImportTimeoutMsecs = 60000;

class ClipImportControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RQClipFileService::install();
        alerts = RQRecordingAlertService::install();
        mainWindow = std::make_unique<TestMainWindowController>();
        mainWindow->outlineFactory = [](MainWindowController&) { return std::make_unique<FakeOutline>(); };
        mainWindow->clipAreaFactory = [this] {
            RQClipAreaControllers made;
            const auto fake = [this](const char* name) {
                return std::make_unique<FakeClipViewController>(QString::fromLatin1(name), journal);
            };
            // The plain pointer is taken before ownership moves into the returned set. It lets
            // tests count how often the browser is told that its contents changed.
            auto browserController = fake("browser");
            browser = browserController.get();
            made.multiContainer = std::move(browserController);
            made.videoTapes = fake("tapes");
            made.clipContainers = fake("groups");
            made.movieViewer = fake("movie");
            made.message = fake("message");
            return made;
        };
        // The fake panel answers before the call returns, with whatever panelAnswer holds. An
        // empty list means the user cancelled. The earlier runner is kept because this setting is
        // shared by all import controllers.
        previousPanel = ClipImportController::setOpenPanelRunner([this](QWidget*, auto done) {
            ++panelsShown;
            done(panelAnswer);
        });

        mainWindow->init();
        const auto catalog = mainWindow->masterCatalog();
        tape = RQVideoTape::create();
        catalog->setupNewVideoSource(tape, QStringLiteral("Imports"));
        catalog->addToVideoSourceCache(tape);
        catalog->ungroupedVideoSourceGroup()->addToVideoSources(tape);
        Prefs::sharedPrefs().setCreatesCompressedMoviesWhenImporting(false);
        rqtest::endPass();
    }
    void TearDown() override
    {
        // Work still queued runs while the window and the fake panel exist. The runner captures
        // this fixture, so the earlier one must be back before the fixture goes away.
        rqtest::endPass();
        ClipImportController::setOpenPanelRunner(std::move(previousPanel));
        mainWindow.reset();
        RQAlertService::setShared(nullptr);
    }

    QString footagePath(const QString& name) const { return QDir(footage.path()).filePath(name); }

    // A DV file of a few frames; each file gets its own timecode and date.
    QString writeDV(const QString& name)
    {
        // The counter sets the day, the minute and the timecode: the first file is recorded on 1
        // May 2006 at 10:01, the second on 2 May at 10:02. As a day of May it must not go beyond
        // 31.
        const int n = ++filesWritten;
        rqtest::DVFixture dv;
        dv.recordings = {rqtest::DVRecording{6, QDateTime(QDate(2006, 5, n), QTime(10, n, 0), Qt::LocalTime),
                                             rqtest::DVTimecodeValue{0, n, 0, 0}}};
        const QString path = footagePath(name);
        dv.writeRaw(path);
        return path;
    }

    void drop(const QStringList& paths) { mainWindow->importFilesIntoTape(tape, paths); }

    // A drop returns no controller, so the tests look it up by the class behind an open window.
    // The result is null when there is no such window. Callers that wait for the end keep it in a
    // QPointer, because the controller deletes itself.
    static ClipImportController* openController()
    {
        QWidget* window = RQWindowController::findWindowForControllerClass<ClipImportController>();
        return window ? qobject_cast<ClipImportController*>(RQWindowController::delegateOfWindow(window))
                      : nullptr;
    }

    // Starts the run with previews off, as a user would after unticking the box.
    static void clickImport(ClipImportController& controller)
    {
        controller.outlets().compressClipsDuringImportingCB->setChecked(false);
        controller.outlets().importOrCloseButton->click();
    }

    // A QPointer turns null when its object is destroyed, so this waits for the controller's end
    // and not merely for a hidden sheet. Waiting also runs the event loop, which the worker
    // depends on for its steps on the main thread.
    static bool waitUntilGone(const QPointer<ClipImportController>& controller)
    {
        return QTest::qWaitFor([&] { return controller.isNull(); }, ImportTimeoutMsecs);
    }

    QStringList importedFileNames() const
    {
        QStringList names;
        for (const auto& clip : tape->allClips())
            names << QFileInfo(clip->pathToOriginalClip()).fileName();
        // Sorted so that comparisons do not depend on the order of clips in the tape.
        names.sort();
        return names;
    }

    RQRecordingAlertService* alerts = nullptr;
    std::unique_ptr<TestMainWindowController> mainWindow;
    std::shared_ptr<RQVideoTape> tape;
    QStringList journal;
    FakeClipViewController* browser = nullptr;
    ClipImportController::OpenPanelRunner previousPanel;
    QStringList panelAnswer;
    int panelsShown = 0;
    int filesWritten = 0;
    QTemporaryDir footage;
};

TEST_F(ClipImportControllerTest, DroppedFilesAreImportedIntoTheTape)
{
    const QStringList paths = {writeDV("Clip 1.dv"), writeDV("Clip 2.dv")};
    drop(paths);

    QPointer<ClipImportController> controller = openController();
    ASSERT_TRUE(controller);
    // Dropped paths already say what to import, so the panel must not come up.
    EXPECT_EQ(panelsShown, 0);
    ASSERT_TRUE(controller->importWindow()->isVisible());
    EXPECT_TRUE(controller->importWindow()->isModal());
    EXPECT_EQ(controller->importWindow()->parentWidget(), mainWindow->mainWindow());
    // For movie files the sheet names the folder they are in, not the files.
    EXPECT_EQ(controller->outlets().importFolderPathTF->text().toStdString(),
              ("Will be importing clips from " + footage.path()).toStdString());
    // The shelf box is enabled for iMovie projects only.
    EXPECT_FALSE(controller->outlets().importFromShelfCB->isEnabled());

    // Setting up may already have refreshed the browser, so only the increase counts.
    const int refreshesBefore = browser->contentsChanged;
    clickImport(*controller);
    // The click returns while the worker is still busy, which makes the running state visible
    // here. The button is disabled for that time, so a second run cannot be started.
    EXPECT_TRUE(controller->isCurrentlyImporting());
    EXPECT_FALSE(controller->outlets().importOrCloseButton->isEnabled());
    ASSERT_TRUE(waitUntilGone(controller)); // no errors: the sheet closes by itself

    EXPECT_EQ(importedFileNames(), (QStringList{"Clip 1.dv", "Clip 2.dv"}));
    EXPECT_GT(browser->contentsChanged, refreshesBefore);
    EXPECT_TRUE(alerts->alerts().empty());
}

TEST_F(ClipImportControllerTest, CancelStopsTheRunAndKeepsTheClipsImportedSoFar)
{
    drop({writeDV("Clip 1.dv"), writeDV("Clip 2.dv"), writeDV("Clip 3.dv")});
    QPointer<ClipImportController> controller = openController();
    ASSERT_TRUE(controller);

    // The first clip's arrival in the tape is noticed on the main thread while
    // the worker waits there to save it, so Cancel comes before the second clip.
    QString statusAfterCancel, buttonAfterCancel;
    // Starts as true, and the strings start empty, so the expectations below fail if the observer
    // never got to cancel.
    bool cancelEnabledAfterCancel = true;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        RQNotice::VideoSourceDidChange,
        [&](const platform::Notification&) {
            // The notice can come for other changes to the tape as well. Acting only when a clip
            // is present, and only while no status has been recorded, makes Cancel get clicked
            // once, right after the first clip.
            if (!controller || !statusAfterCancel.isEmpty() || tape->allClips().empty())
                return;
            controller->outlets().cancelButton->click();
            statusAfterCancel = controller->outlets().statusField->text();
            buttonAfterCancel = controller->outlets().importOrCloseButton->text();
            cancelEnabledAfterCancel = controller->outlets().cancelButton->isEnabled();
        },
        tape);
    clickImport(*controller);
    ASSERT_TRUE(waitUntilGone(controller));

    EXPECT_EQ(statusAfterCancel, QStringLiteral("Import cancelled"));
    EXPECT_EQ(buttonAfterCancel, QStringLiteral("Close"));
    EXPECT_FALSE(cancelEnabledAfterCancel);
    // Cancelling stops what is still to come but does not take back the clip already in the tape.
    EXPECT_EQ(importedFileNames(), QStringList{"Clip 1.dv"});
}

TEST_F(ClipImportControllerTest, TapeWithAllClipsImportedIsRefused)
{
    // Has to be set before the drop, since the refusal comes before a sheet or panel is shown.
    tape->setAllClipsImported(true);
    drop({writeDV("Clip 1.dv")});

    ASSERT_EQ(alerts->alerts().size(), 1u);
    const RQAlert& alert = alerts->alerts().front();
    EXPECT_EQ(alert.title, QStringLiteral("This tape has been marked as having all clips imported already."));
    EXPECT_EQ(alert.message,
              QStringLiteral("If this is not correct, use the inspector to inspect the tape and "
                             "uncheck the 'All clips Imported' checkbox in the bottom left corner "
                             "of the window."));
    EXPECT_EQ(alert.buttons, QStringList{"OK"});
    EXPECT_EQ(alert.style, RQAlert::Style::Informational);
    EXPECT_EQ(openController(), nullptr);
    EXPECT_EQ(panelsShown, 0);
    // Gives anything queued by the drop a chance to run, so that an import started by mistake
    // would show up in the tape.
    rqtest::endPass();
    EXPECT_TRUE(tape->allClips().empty());
}

TEST_F(ClipImportControllerTest, ErrorsAreListedInTheErrorsSheetAfterTheClipAreaIsRefreshed)
{
    const QString good = writeDV("Clip 1.dv");
    const QString bad = footagePath("Clip 2.dv");
    {
        // The inner block closes the file, and so writes it out, before the import reads it. Its
        // name looks like a movie while its content is plain text, so it gets as far as the import
        // and fails there.
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a movie at all");
    }
    drop({good, bad});
    QPointer<ClipImportController> controller = openController();
    ASSERT_TRUE(controller);
    const int refreshesBefore = browser->contentsChanged;
    clickImport(*controller);

    // With errors the controller does not go away by itself, so the wait is for the errors sheet.
    // The pointer is tested first because it can turn null while waiting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller && controller->errorsWindow()->isVisible(); },
                                ImportTimeoutMsecs));
    EXPECT_FALSE(controller->importWindow()->isVisible());
    EXPECT_GT(browser->contentsChanged, refreshesBefore);
    const QString text = controller->errorsText();
    // Each error begins with a bullet, so a single bullet in the text means that just the bad file
    // was reported.
    EXPECT_TRUE(text.startsWith(QStringLiteral("\u2022 "))) << text.toStdString();
    EXPECT_TRUE(text.contains(bad)) << text.toStdString();
    EXPECT_EQ(text.count(QChar(0x2022)), 1) << text.toStdString();
    // A failing file does not undo or stop the import of the good one.
    EXPECT_EQ(importedFileNames(), QStringList{"Clip 1.dv"});

    // Closing the errors sheet is what finally lets the controller go.
    controller->closeErrorsWindow();
    EXPECT_TRUE(waitUntilGone(controller));
}

TEST_F(ClipImportControllerTest, ChosenItemsAreClassified)
{
    const QString clip = writeDV("Clip 1.dv");
    const QString folder = footagePath("Media");
    QDir().mkpath(folder);
    const QString project = footagePath("Holiday");
    {
        // The project has no file extension, leaving its content to identify it. The block closes
        // the file so that the copy made below is complete.
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("iMovie Project File\rClip: One\rFile: Clip 1.dv\r");
    }
    const QString package = footagePath("Holiday.iMovieProject");
    QDir().mkpath(package + QStringLiteral("/Media"));
    // A project folder is resolved to the project file inside it, so the sheet is expected to show
    // this path and not that of the folder.
    const QString packaged = package + QStringLiteral("/Holiday.iMovieProj");
    QFile::copy(project, packaged);
    // Switched on so that an unticked box in the project cases must come from the kind of item
    // chosen, not from the preference.
    Prefs::sharedPrefs().setDetectsDVStartStopDuringImporting(true);

    struct Case {
        const char* name;
        QStringList chosen;
        QString info; // empty: no sheet
        bool shelfEnabled;
        bool detects;
    };
    // Projects enable the shelf and turn detection off; a folder or a movie does the opposite. In
    // the last row the two flags are not read, because a refused choice has no sheet to check.
    const Case cases[] = {
        {"one folder", {folder}, "Will be importing clips from " + folder, false, true},
        {"one project",
         {project},
         "Will be importing clips from iMovie project located at " + project,
         true,
         false},
        {"one project folder",
         {package},
         "Will be importing clips from iMovie project located at " + packaged,
         true,
         false},
        {"one movie", {clip}, "Will be importing clips from " + footage.path(), false, true},
        {"a folder among several items", {clip, folder}, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Alerts add up over the cases, and the refused one expects exactly one.
        alerts->clear();
        drop(c.chosen);
        QPointer<ClipImportController> controller = openController();
        if (c.info.isEmpty()) {
            // After a refusal the controller may or may not still exist; what matters is that no
            // sheet is visible.
            EXPECT_FALSE(controller && controller->importWindow()->isVisible());
            ASSERT_EQ(alerts->alerts().size(), 1u);
            EXPECT_EQ(alerts->alerts().front().title, QStringLiteral("Selection error"));
            EXPECT_EQ(panelsShown, 0);
            continue;
        }
        ASSERT_TRUE(controller);
        EXPECT_EQ(controller->outlets().importFolderPathTF->text().toStdString(), c.info.toStdString());
        EXPECT_EQ(controller->outlets().importFromShelfCB->isEnabled(), c.shelfEnabled);
        EXPECT_EQ(controller->outlets().detectStartStopTimecodesCB->isChecked(), c.detects);
        controller->outlets().cancelButton->click(); // before a run: the sheet ends
        // The old controller must be gone before the next case, or the lookup by class could find
        // it again.
        EXPECT_TRUE(waitUntilGone(controller));
    }
}

TEST_F(ClipImportControllerTest, OpenPanelChoosesWhatToImportWhenNothingIsChosen)
{
    // Created directly because a drop always brings paths, and this is about starting without any.
    auto* cancelled = RQWindowController::create<ClipImportController>(*mainWindow);
    QPointer<ClipImportController> first = cancelled;
    cancelled->setVideoSourceForImporting(tape);
    cancelled->startImporting(); // the panel answers nothing: cancelled
    EXPECT_EQ(panelsShown, 1);
    EXPECT_TRUE(waitUntilGone(first));

    // A second controller gets a folder as its answer. That folder itself becomes the import path,
    // unlike a chosen movie, which gives the folder around it.
    panelAnswer = {footage.path()};
    auto* chosen = RQWindowController::create<ClipImportController>(*mainWindow);
    chosen->setVideoSourceForImporting(tape);
    chosen->startImporting();
    EXPECT_EQ(panelsShown, 2);
    ASSERT_TRUE(chosen->importWindow() && chosen->importWindow()->isVisible());
    EXPECT_EQ(chosen->importFolderPath(), footage.path());
    chosen->cancelButtonClicked();
}

TEST_F(ClipImportControllerTest, CompressingUpdatesReplaceTheirPercentage)
{
    drop({writeDV("Clip 1.dv"), writeDV("Clip 2.dv")});
    ClipImportController* controller = openController();
    ASSERT_TRUE(controller);
    // The listener calls as the worker makes them; their effects arrive queued.
    controller->setNumberOfClipsToImport(2);
    // No worker runs here: the test makes its calls itself, so the percentages are known exactly.
    EXPECT_TRUE(controller->willImportClipAtPath(footagePath("Clip 1.dv")));
    EXPECT_TRUE(controller->updateCompressingPercentDone(10));
    EXPECT_TRUE(controller->updateCompressingPercentDone(55));
    // Runs the queued updates. The status must then show 55% alone, with the earlier 10% replaced
    // and not followed by a second percentage.
    rqtest::endPass();
    EXPECT_EQ(controller->outlets().statusField->text(),
              QStringLiteral("Importing Clip 1.dv (1 of 2) - compressing 55%"));
    // The indicator counts the clip in progress, so the first of two gives 1 of 2, matching the
    // text.
    EXPECT_EQ(controller->outlets().progressIndicator->value(), 1);
    EXPECT_EQ(controller->outlets().progressIndicator->maximum(), 2);
    controller->cancelButtonClicked();
}

} // namespace

namespace {

// In its file-choosing modes a plain QFileDialog enters a selected folder when accepted and stays
// open. Here accepting has to end the dialog with the folder as the answer.
TEST(ClipImportOpenPanelTest, OpenChoosesASelectedFolderInsteadOfBrowsingIntoIt)
{
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("Media"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ClipImportOpenPanel panel;
    panel.setDirectory(dir.path());
    panel.selectFile(folder);
    panel.show();
    // Called directly in place of a click on Open. The dialog is shown without its own event loop,
    // so the result can be read on the next line.
    panel.accept();
    EXPECT_EQ(panel.result(), QDialog::Accepted);
    EXPECT_EQ(panel.selectedFiles(), QStringList{folder});
}

} // namespace

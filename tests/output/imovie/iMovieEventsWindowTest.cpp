/*
 * Drives the window that turns catalog tapes into iMovie events, working its menu item, buttons
 * and table against the catalog of an assembled main window. Tests add tapes whose online clips
 * point at one small DV file, open the window, select rows and start a run on a worker thread. The
 * outcome is read back from the table model, the recorded alerts, the errors window and the movie
 * files on disk. The worker's notices arrive as posted events and closed windows go by deferred
 * deletion, so the event loop has to run before such results are checked.
 */
#include "app/outline/RQSourceOutline.h"
#include "app/shell/MainWindowController.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "output/imovie/iMovieGenerationRecord.h"
#include "output/imovie/iMovieLibraryGeneratorController.h"
#include "output/imovie/iMovieTapeTableModel.h"
#include "platform/FileCreationDate.h"
#include "platform/MountMonitor.h"
#include "tests/output/imovie/iMovieFixture.h"
#include "tests/support/dv/DVFixture.h"
#include "widgets/RQRecordingAlertService.h"

#include <QAction>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QPointer>
#include <QStandardPaths>

#include <atomic>
#include <thread>

namespace {

// One shared time for all dated clips lets a test spell out the movie name it expects: with the
// timecode of one second it is "clip-2009-07-01 00;00;01".
const QDateTime Recorded(QDate(2009, 7, 1), QTime(12, 0));

// The events window over the catalog of a main window as main() assembles it.
class iMovieEventsWindowTest : public ::testing::Test {
protected:
    // The services are installed before the main window controller is built, so nothing it starts
    // can reach the real ones first.
    void SetUp() override
    {
        RQClipFileService::install();
        alerts = RQRecordingAlertService::install();
        // The generation record is a file and outlasts a test. Removing it first gives each test
        // an empty history, which the "never" in the last generated column depends on.
        QFile::remove(iMovieGenerationRecord::filePath());
        mainWindow = std::make_unique<MainWindowController>();
        mainWindow->init();
        catalog = mainWindow->masterCatalog();
        rqtest::DVFixture fixture;
        // Six frames in a single recording; the playback check of the first test expects this same
        // 6.
        fixture.recordings = {rqtest::DVRecording{6, Recorded, {}}};
        source = footage.filePath("source.dv");
        fixture.writeRaw(source);
        rqtest::endPass();
    }
    // The events window goes first, while the catalog it lists is still there. The alert service
    // is reset last, so alerts raised during closing still reach the recorder.
    void TearDown() override
    {
        closeWindow();
        mainWindow.reset();
        RQAlertService::setShared(nullptr);
    }
    // Adds a tape whose clips are named "First 0", "First 1" and so on. With online false the
    // clips get no path to an original, and with dated false no recorded date; for either state
    // the table gives a reason and refuses the tape.
    std::shared_ptr<RQVideoTape> addTape(const QString& name, int clips, bool online = true,
                                         bool dated = true)
    {
        auto tape = RQVideoTape::create();
        catalog->setupNewVideoSource(tape, name);
        catalog->ungroupedVideoSourceGroup()->addToVideoSources(tape);
        for (int i = 0; i < clips; ++i) {
            auto clip = rqtest::addClip(tape, QStringLiteral("%1 %2").arg(name).arg(i));
            if (dated)
                clip->setDateRecorded(Recorded);
            clip->setTimecodeIn(RQTimecode(0, 0, 1, 0)); // every clip of the same second
            if (online) {
                clip->setPathToOriginalClip(source);
                // Read from the file itself, so the stored date agrees with the file the path
                // leads to.
                clip->setOriginalClipCreationDate(platform::FileCreationDate::ofFile(source));
            }
        }
        // Told once after the loop, when the clips have their paths and dates, so a listener that
        // looks at them sees their final state.
        tape->noteNumberOfOriginalClipsChanged();
        rqtest::endPass();
        return tape;
    }
    // Opens the window as a user would and finds it by its controller class, since triggering an
    // action returns nothing. A missing item or window records a failure and gives null, so
    // callers have to ASSERT the result before using it.
    iMovieLibraryGeneratorController* openFromMenu()
    {
        auto* item = mainWindow->mainWindow()->findChild<QAction*>("iMovieEventsMenuItem");
        EXPECT_TRUE(item);
        if (!item)
            return nullptr;
        item->trigger();
        QWidget* window =
            RQWindowController::findWindowForControllerClass<iMovieLibraryGeneratorController>();
        auto* controller = window ? qobject_cast<iMovieLibraryGeneratorController*>(
                                        RQWindowController::delegateOfWindow(window))
                                  : nullptr;
        // The controller is null whenever the window is, so the short circuit keeps a missing
        // window from being dereferenced.
        EXPECT_TRUE(controller && window->isVisible());
        return controller;
    }
    // A tape that is not listed gives the number of tapes, one past the last row. Callers must not
    // use that as a row, but the first test compares with it to show that a tape has left the
    // list.
    int rowOf(iMovieLibraryGeneratorController& controller, const std::shared_ptr<RQVideoTape>& tape)
    {
        const auto& tapes = controller.tableModel()->tapes();
        return int(std::find(tapes.begin(), tapes.end(), tape) - tapes.begin());
    }
    // Adds the rows one by one to an emptied selection. The model's flags still count: a grey row
    // can be passed in, but it does not turn up among the selected tapes.
    void selectRows(iMovieLibraryGeneratorController& controller, const std::vector<int>& rows)
    {
        QItemSelectionModel* selection = controller.outlets().tapeTableView->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(controller.tableModel()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void waitForRun(iMovieLibraryGeneratorController& controller)
    {
        // Blocks until the worker has ended; only then does the event pass below deliver its
        // notices. The other way round, notices posted late would still be queued when the test
        // looks at the window.
        controller.generator().waitUntilDone();
        rqtest::endPass(4);
    }
    // Does no harm when a test has closed the window already, so TearDown can call it without
    // asking. Processing events by hand does not carry out deferred deletions in Qt, so these are
    // sent explicitly; the controller must be gone before its catalog is.
    void closeWindow()
    {
        if (QWidget* window =
                RQWindowController::findWindowForControllerClass<iMovieLibraryGeneratorController>())
            window->close();
        rqtest::endPass();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Where the movies of one event are expected: a folder named after the event below the user's
    // movies location. With naming by tape, the event name is the tape name.
    static QString eventFolder(const QString& name)
    {
        return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) +
               "/iMovie Events.localized/" + name;
    }

    // The fixture never deletes this; TearDown only takes the shared service out of use.
    RQRecordingAlertService* alerts = nullptr;
    std::unique_ptr<MainWindowController> mainWindow;
    std::shared_ptr<RQMasterCatalog> catalog;
    // Removed with the fixture object, which happens after TearDown, so the footage stays in place
    // as long as a window may still read it.
    QTemporaryDir footage;
    // Every online clip points at this one file, so deleting it takes them all offline at once.
    QString source;
};

// One run from opening to result. Two of the four tapes can be generated, one lacks dates and one
// lacks originals, so refusal, selection, confirmation, progress and output are seen side by side.
TEST_F(iMovieEventsWindowTest, GeneratesPlayableEventsForTheSelectedTapesWithProgress)
{
    const auto first = addTape("First", 2);
    const auto undated = addTape("Undated", 1, true, false);
    const auto third = addTape("Third", 1);
    const auto offline = addTape("Offline", 1, false);
    iMovieLibraryGeneratorController* controller = openFromMenu();
    ASSERT_TRUE(controller);
    iMovieTapeTableModel* model = controller->tableModel();
    ASSERT_GE(model->rowCount(), 4);

    // Tapes that cannot be generated: grey, not selectable, the reason as tool tip.
    const QModelIndex undatedName =
        model->index(rowOf(*controller, undated), iMovieTapeTableModel::NameColumn);
    EXPECT_FALSE(model->flags(undatedName) & Qt::ItemIsSelectable);
    EXPECT_EQ(model->data(undatedName, Qt::ToolTipRole).toString(),
              "All clips need to have a recorded date before they can be generated fr iMovie");
    EXPECT_EQ(model->data(undatedName, Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    const QModelIndex offlineName = model->index(rowOf(*controller, offline), 0);
    EXPECT_EQ(model->data(offlineName, Qt::ToolTipRole).toString(), "Tape has no original clips available");
    const QModelIndex firstName = model->index(rowOf(*controller, first), 0);
    EXPECT_TRUE(model->data(firstName, Qt::ToolTipRole).toString().isEmpty());
    EXPECT_EQ(model->data(model->index(rowOf(*controller, first), iMovieTapeTableModel::LastGeneratedColumn),
                          Qt::DisplayRole),
              "never");

    // Both naming boxes off: explained, nothing generated.
    controller->outlets().eventNameGeneratedFromTapeNameCB->setChecked(false);
    controller->outlets().generateAllButton->click();
    // ASSERT rather than EXPECT, because the next line indexes the list.
    ASSERT_EQ(alerts->alerts().size(), 1u);
    EXPECT_EQ(alerts->alerts()[0].title, "Cannot Name Events");
    // Needed again for the run below: the folders "First" and "Third" get their names from it.
    controller->outlets().eventNameGeneratedFromTapeNameCB->setChecked(true);

    // The first and third rows (a grey one between them cannot be selected).
    selectRows(*controller,
               {rowOf(*controller, first), rowOf(*controller, undated), rowOf(*controller, third)});
    EXPECT_EQ(controller->selectedTapes(), (std::vector<std::shared_ptr<RQVideoTape>>{first, third}));
    controller->outlets().generateSelectedButton->click();
    ASSERT_EQ(alerts->alerts().size(), 2u);
    EXPECT_EQ(alerts->alerts()[1].message, "Are you sure you want to generate events for 2 tapes?");
    // The recorder has answered the question without a click, so the run has already been started
    // here.
    ASSERT_TRUE(controller->progressController());
    // A guarded pointer, since the sheet may be deleted when the run ends; a plain one could
    // dangle at the check after the wait.
    QPointer<QDialog> sheet = controller->progressController()->sheet();
    EXPECT_TRUE(sheet && sheet->isVisible());
    waitForRun(*controller);
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());

    // Both same-second clips of First got their movie, and each plays its DV frames.
    const QStringList movies = QDir(eventFolder("First")).entryList(QDir::Files, QDir::Name);
    // Both clips yield the same name from their date and timecode. The second gets " (2)" added
    // instead of replacing the first movie.
    EXPECT_EQ(movies, (QStringList{"clip-2009-07-01 00;00;01", "clip-2009-07-01 00;00;01 (2)"}));
    for (const QString& movie : movies) {
        // The movie refers to the DV file rather than holding the frames, so ffprobe needs
        // -enable_drefs to follow it. Frames are really counted by reading the stream, so a broken
        // reference shows as something other than 6.
        const QByteArray frames =
            rqtest::runTool("ffprobe", {"-v", "error", "-enable_drefs", "1", "-count_frames",
                                        "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames",
                                        "-of", "csv=p=0", eventFolder("First") + "/" + movie});
        EXPECT_EQ(frames.trimmed(), "6") << movie.toStdString();
    }
    EXPECT_EQ(QDir(eventFolder("Third")).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(QDir(eventFolder("Undated")).exists());
    EXPECT_NE(model->data(model->index(rowOf(*controller, first), iMovieTapeTableModel::LastGeneratedColumn),
                          Qt::DisplayRole),
              "never");
    // Counts events, not clips: First has two clips and two movies but only one event.
    EXPECT_EQ(model->data(
                  model->index(rowOf(*controller, first), iMovieTapeTableModel::NumberEventsGeneratedColumn),
                  Qt::DisplayRole),
              "1");
    // The errors window may not exist at all after a run without failures; hidden is accepted as
    // well.
    EXPECT_TRUE(!controller->errorsWindow() || !controller->errorsWindow()->isVisible());

    // The list follows the catalog: a deleted tape leaves it.
    catalog->ungroupedVideoSourceGroup()->removeFromVideoSources(third);
    rqtest::endPass();
    EXPECT_EQ(rowOf(*controller, third), model->rowCount());
}

// Reads the test's own vector on each call. A test mounts a volume by changing that vector and
// then calling refresh() on the monitor; the vector is borrowed, so it has to be alive whenever
// the monitor asks.
struct FakeMountTable : platform::MountTableSource {
    explicit FakeMountTable(std::vector<platform::MountedVolume>* table) : volumes(table) {}
    std::vector<platform::MountedVolume> mountedVolumes() override { return *volumes; }
    std::vector<platform::MountedVolume>* volumes;
};

// Hands the window a monitor of its own instead of using the menu, so the test decides when a
// volume appears. The availability of the clips is expected to be checked again after a delay, not
// straight from the notice.
TEST_F(iMovieEventsWindowTest, AVolumeChangeChecksTheTapesAgainAfterAMoment)
{
    const auto tape = addTape("Card", 1);
    std::vector<platform::MountedVolume> table{{"/", "/dev/sda1", false}};
    auto monitor = std::make_shared<platform::MountMonitor>(std::make_unique<FakeMountTable>(&table));
    auto* controller = iMovieLibraryGeneratorController::libraryGeneratorController(catalog, monitor);
    controller->showWindow();
    const int row = rowOf(*controller, tape);
    ASSERT_TRUE(controller->tableModel()->reasonForRow(row).isEmpty());

    QFile::remove(source); // the card with the footage went
    table.push_back({"/mnt/card", "/dev/sdb1", true});
    monitor->refresh();
    rqtest::endPass();
    EXPECT_TRUE(controller->tableModel()->reasonForRow(row).isEmpty()); // not at once
    QElapsedTimer waited;
    waited.start();
    // The event loop has to turn inside the wait, or the delayed check could not run. Three
    // seconds is the limit, so a check that never comes ends in a failure and not in a hang.
    while (controller->tableModel()->reasonForRow(row).isEmpty() && waited.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The least delay accepted, in milliseconds. A wait that ran into its limit also passes here
    // with 3000 or more, so the reason compared on the next line is what proves the check took
    // place.
    EXPECT_GE(waited.elapsed(), 600);
    EXPECT_EQ(controller->tableModel()->reasonForRow(row), "Tape has no original clips available");
}

// Closes the window while the worker is inside its first write. The run must stop after that clip,
// and the controller may only go once the worker has ended.
TEST_F(iMovieEventsWindowTest, ClosingDuringARunCancelsAndWaits)
{
    const auto tape = addTape("Long", 8);
    iMovieLibraryGeneratorController* controller = openFromMenu();
    ASSERT_TRUE(controller);
    QPointer<iMovieLibraryGeneratorController> alive(controller);
    // The first movie is being written while the window closes.
    auto writer = std::make_shared<rqtest::FakeReferenceWriter>();
    // The flags are shared with the callback on the worker thread. Shared ownership keeps them
    // alive for the callback even if an ASSERT leaves this function early.
    auto writing = std::make_shared<std::atomic<bool>>(false);
    auto closed = std::make_shared<std::atomic<bool>>(false);
    writer->onWrite = [writing, closed](const iMovieClipJob&) {
        *writing = true;
        // Holds the write open until the window is closed, but for no more than 1000 × 5 ms, or
        // about five seconds, so a failing test still ends.
        for (int i = 0; i < 1000 && !*closed; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    controller->generator().setReferenceWriter(writer);
    selectRows(*controller, {rowOf(*controller, tape)});
    controller->outlets().generateSelectedButton->click();
    // Sleeps without processing events, so this thread handles nothing from the worker before the
    // close.
    for (int i = 0; i < 1000 && !*writing; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(*writing);
    // The cancel has to come before the writer is let go. If closed were set first, the worker
    // could move on to the second clip and the count of 1 below would fail.
    controller->window()->close(); // cancels
    *closed = true;
    rqtest::endPass(); // the notices the worker posted meanwhile
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // waits for the worker
    EXPECT_TRUE(alive.isNull());
    // The write in progress is finished and the other seven clips are not begun.
    EXPECT_EQ(writer->written().size(), 1);
    rqtest::endPass(); // whatever it posted later is dropped with its receiver
}

TEST_F(iMovieEventsWindowTest, FailuresAreShownAfterTheRun)
{
    const auto tape = addTape("Broken", 2);
    iMovieLibraryGeneratorController* controller = openFromMenu();
    ASSERT_TRUE(controller);
    auto writer = std::make_shared<rqtest::FakeReferenceWriter>();
    // The clips are named "Broken 0" and "Broken 1", so exactly one of the two counts as missing
    // and the run has to carry on past a failure or end with one.
    writer->exists = [](const iMovieClipJob& clip) { return !clip.name.endsWith('1'); };
    controller->generator().setReferenceWriter(writer);
    selectRows(*controller, {rowOf(*controller, tape)});
    controller->outlets().generateSelectedButton->click();
    QPointer<iMovieLibraryGeneratorProgressController> progress(controller->progressController());
    waitForRun(*controller);
    ASSERT_TRUE(progress);
    // A failed clip counts as processed too: one written and one failed give 2 of 2, with 1 error.
    EXPECT_EQ(progress->statusTF()->text(), "Processing 2 of 2 clips, 1 errors");
    ASSERT_TRUE(controller->errorsWindow());
    EXPECT_TRUE(controller->errorsWindow()->isVisible());
    EXPECT_EQ(controller->errorsTextView()->toPlainText(),
              "Tape: 'Broken', Clip: 'Broken 1' - Original clip is currently offline or does not exist");
    // The ended sheet listens no more.
    EXPECT_FALSE(controller->generator().hasProgressListener(progress.data()));
    controller->closeErrorsWindow();
    // Closing only hides the window; it is still there to be asked.
    EXPECT_FALSE(controller->errorsWindow()->isVisible());
}

} // namespace

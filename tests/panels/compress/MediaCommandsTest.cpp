// The File menu's Import... and Compress Clips... as a user reaches them in
// the main window.
#include "app/import/ClipImportController.h"
#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQVideoClip.h"
#include "media/RQClipMovies.h"
#include "tests/panels/PanelsFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/dv/DVFixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

extern "C" {
#include <libavutil/log.h>
}

namespace {

class MediaCommands : public PanelsFixture {
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        av_log_set_level(AV_LOG_ERROR);
        RQClipMovies::install();
        tape = addTape(QStringLiteral("Summer"));
        footage = QDir::home().filePath(QStringLiteral("Footage"));
        QDir().mkpath(footage);
        rqtest::DVFixture dv;
        // The two files hold ten frames each, recorded on different days, so they import as two
        // distinct clips.
        dv.recordings = {{10, QDateTime(QDate(2006, 7, 1), QTime(10, 0), Qt::LocalTime), {}}};
        dv.writeRaw(footage + QStringLiteral("/clip-01.dv"));
        dv.recordings = {{10, QDateTime(QDate(2006, 7, 2), QTime(10, 0), Qt::LocalTime), {}}};
        dv.writeRaw(footage + QStringLiteral("/clip-02.dv"));
        // The replacement panel answers at once with whatever chosen holds at that moment, so a
        // test must set chosen before it triggers Import. The earlier runner is kept so that
        // TearDown can put it back; the lambda refers to this fixture and must not outlive it.
        previousPanel =
            ClipImportController::setOpenPanelRunner([this](QWidget*, auto done) { done(chosen); });
    }
    void TearDown() override
    {
        ClipImportController::setOpenPanelRunner(std::move(previousPanel));
        PanelsFixture::TearDown();
    }
    // Looks the action up by its object name, which stays the same whatever text the menu shows;
    // the result is null when no action has that name.
    QAction* menuItem(const char* name)
    {
        return mainWindow->mainWindow()->findChild<QAction*>(QString::fromLatin1(name));
    }
    // The visible sheet's button with this text.
    QPushButton* sheetButton(const QString& text)
    {
        // A closed dialog can remain a child of the window until it is deleted, so hidden ones are
        // skipped. Null therefore also means that the sheet has gone, and the tests wait for that.
        for (QDialog* dialog : mainWindow->mainWindow()->findChildren<QDialog*>()) {
            if (!dialog->isVisible())
                continue;
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == text)
                    return button;
        }
        return nullptr;
    }
    bool waitFor(const std::function<bool()>& condition) { return rqtest::waitFor(condition, 60000); }

    std::shared_ptr<RQVideoTape> tape;
    QString footage;
    QStringList chosen;
    ClipImportController::OpenPanelRunner previousPanel;
};

TEST_F(MediaCommands, FileImportImportsAFolderThenAFileIntoTheSelectedTape)
{
    // The selected tape is the target of the import, and the pass lets the window react to the
    // selection before the menu is used.
    mainWindow->selectItemInOutline(tape);
    rqtest::endPass();
    QAction* import = menuItem("importMenuItem");
    ASSERT_NE(import, nullptr);
    chosen = {footage};
    import->trigger();
    QPushButton* start = sheetButton(QStringLiteral("Import"));
    ASSERT_NE(start, nullptr);
    start->click();
    // The clips arrive while the event loop runs, one from each of the folder's two files, so the
    // count is polled and not checked straight after the click.
    ASSERT_TRUE(waitFor([&] { return tape->allClips().size() == 2; }));
    // The first sheet has to be gone before the second import; otherwise the search for an Import
    // button could find the old one.
    ASSERT_TRUE(waitFor([&] { return sheetButton(QStringLiteral("Import")) == nullptr; }))
        << "the run ends its sheet";
    endSheetPass();

    rqtest::DVFixture dv;
    dv.recordings = {{10, QDateTime(QDate(2006, 7, 3), QTime(10, 0), Qt::LocalTime), {}}};
    // The third file lies outside the footage folder, so choosing it tests a single file: the tape
    // goes from two clips to three.
    dv.writeRaw(QDir::home().filePath(QStringLiteral("clip-03.dv")));
    chosen = {QDir::home().filePath(QStringLiteral("clip-03.dv"))};
    import->trigger();
    start = sheetButton(QStringLiteral("Import"));
    ASSERT_NE(start, nullptr);
    start->click();
    ASSERT_TRUE(waitFor([&] { return tape->allClips().size() == 3; }));
    endSheetPass();
}

TEST_F(MediaCommands, CompressClipsMakesPreviewsOfTheSelectedTape)
{
    mainWindow->selectItemInOutline(tape);
    rqtest::endPass();
    chosen = {footage};
    menuItem("importMenuItem")->trigger();
    sheetButton(QStringLiteral("Import"))->click();
    ASSERT_TRUE(waitFor([&] { return tape->allClips().size() == 2; }));
    endSheetPass();
    // The import sheet should be out of the way before the compress sheet is opened on the same
    // window.
    waitFor([&] { return sheetButton(QStringLiteral("Import")) == nullptr; });

    menuItem("compressMenuItem")->trigger();
    QPushButton* compress = sheetButton(QStringLiteral("Compress"));
    ASSERT_NE(compress, nullptr);
    compress->click();
    // The list is fetched anew at each poll. An empty list would satisfy all_of at once, but the
    // wait for two imported clips has ruled that out.
    ASSERT_TRUE(waitFor([&] {
        const auto clips = tape->allClips();
        return std::all_of(clips.begin(), clips.end(),
                           [](const RQVideoClipPtr& c) { return RQClipFiles::hasClipBeenCompressed(*c); });
    }));
    // The last preview can be finished before the sheet closes, so its disappearance is awaited
    // separately.
    ASSERT_TRUE(waitFor([&] { return sheetButton(QStringLiteral("Compress")) == nullptr; }));
    endSheetPass();
}

} // namespace

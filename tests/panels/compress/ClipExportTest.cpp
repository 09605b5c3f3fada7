// The older Export sheet through its own interface (nothing in the
// application opens it).
#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQVideoClip.h"
#include "media/RQClipExporter.h"
#include "media/RQClipMovies.h"
#include "media/RQCompressionSettingManager.h"
#include "panels/RQClipExportController.h"
#include "tests/panels/PanelsFixture.h"
#include "tests/panels/compress/DVClipFixture.h"
#include "tests/support/EventLoop.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

extern "C" {
#include <libavutil/log.h>
}

namespace {

class ClipExport : public PanelsFixture {
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        // FFmpeg's log level is global to the process; messages less severe than errors are kept
        // out of the test output.
        av_log_set_level(AV_LOG_ERROR);
        RQClipMovies::install();
        tape = addTape(QStringLiteral("Summer"));
    }
    RQVideoClipPtr addClip(const QString& name, int frames, bool withFile = true)
    {
        return rqtest::addDVClip(tape, name, frames, withFile);
    }
    // The signals are connected before the sheet is displayed, so an end reported during display
    // is recorded too. runEnded marks the end of the export work and sheetEnded the closing of the
    // sheet, which comes later and needs a click.
    RQClipExportController* open(const RQVideoClipList& clips)
    {
        auto* controller = new RQClipExportController(mainWindow->mainWindow());
        controller->setVideoClipsToExport(clips);
        QObject::connect(controller, &RQClipExportController::exportingEnded, [this] { runEnded = true; });
        QObject::connect(controller, &RQClipExportController::finished, [this] { sheetEnded = true; });
        controller->displayExportWindow();
        return controller;
    }
    bool waitFor(const std::function<bool()>& condition) { return rqtest::waitFor(condition, 60000); }
    QStringList tapeFolderFiles() const
    {
        // Hidden files are listed so that a leftover temporary file with a leading dot shows up,
        // and sorting by name lets two listings be compared directly.
        return QDir(tape->videoSourcePath()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    std::shared_ptr<RQVideoTape> tape;
    bool runEnded = false, sheetEnded = false;
};

TEST_F(ClipExport, ExportsTheClipsWithTheChosenSettingAndListsErrorsInTheSheet)
{
    EXPECT_EQ(open({})->exportWindow()->isVisible(), false) << "no clips: no sheet";
    const RQVideoClipList clips = {addClip(QStringLiteral("A"), 10), addClip(QStringLiteral("B"), 10, false)};
    // The controller is deleted after its sheet ends. QPointer turns null at that moment, which
    // lets the test check the release without touching freed memory.
    QPointer<RQClipExportController> sheet = open(clips);
    ASSERT_TRUE(sheet->exportWindow()->isVisible());
    // The count includes B although its file is gone; the missing footage is reported by the run,
    // not when the sheet opens.
    EXPECT_TRUE(sheet->userExportInfoString().startsWith(QStringLiteral("2 clips will be exported.")));
    sheet->exportOrCloseButton()->click();
    ASSERT_TRUE(waitFor([&] { return runEnded; }));
    EXPECT_TRUE(RQClipFiles::hasClipBeenCompressed(*clips[0]));
    // Section -1 is the text after the last dot, so the path's extension is compared with the one
    // the selected setting produces.
    EXPECT_EQ(
        RQClipFiles::compressedMoviePath(*clips[0]).section(QLatin1Char('.'), -1),
        RQCompressionSettingManager::sharedManager().selectedCompressionSetting()->compressedMovieExtension())
        << "the preference's setting is applied";
    EXPECT_FALSE(RQClipFiles::hasClipBeenCompressed(*clips[1]));
    EXPECT_TRUE(
        sheet->errorsText().startsWith(QStringLiteral("The original DV footage for the clip named 'B'")));
    EXPECT_EQ(sheet->statusField()->text(), QStringLiteral("Done exporting"));
    EXPECT_EQ(sheet->exportOrCloseButton()->text(), QStringLiteral("Close"));
    EXPECT_TRUE(sheet->exportWindow()->isVisible()) << "the sheet stays open until closed";
    // The same button starts the export and, once the run is over, closes the sheet.
    sheet->exportOrCloseButton()->click();
    endSheetPass();
    EXPECT_TRUE(sheetEnded);
    EXPECT_TRUE(sheet.isNull());
}

TEST_F(ClipExport, ACancelledExportLeavesNoPartialFileAndTheClipUncompressed)
{
    // At 25 frames per second this is 20 seconds of video, long enough for the cancel to arrive
    // while the clip is still being exported.
    const RQVideoClipPtr clip = addClip(QStringLiteral("Long"), 500);
    const QStringList before = tapeFolderFiles();
    QPointer<RQClipExportController> sheet = open({clip});
    sheet->exportOrCloseButton()->click();
    // Progress above zero proves that the export is under way; cancelling earlier would not
    // exercise the removal of a half-written file.
    ASSERT_TRUE(waitFor([&] { return sheet->progressIndicator()->value() > 0; }));
    sheet->cancelButton()->click();
    EXPECT_EQ(sheet->statusField()->text(), QStringLiteral("Exporting cancelled"));
    // The status text changes at once, but the run ends later. The folder is compared after that
    // end, when the partial file must be gone.
    ASSERT_TRUE(waitFor([&] { return runEnded; }));
    EXPECT_FALSE(RQClipFiles::hasClipBeenCompressed(*clip));
    EXPECT_EQ(tapeFolderFiles(), before);
    sheet->exportOrCloseButton()->click();
    endSheetPass();
    EXPECT_TRUE(sheet.isNull());
}

TEST(ClipExporterProgress, ReportsOnlyAfterMoreThanTenPoints)
{
    // The step must exceed ten points from the last report: 10 - 0 is too little and 11 - 0 is
    // enough, then 21 - 11 is too little and 22 - 11 is enough.
    EXPECT_FALSE(RQClipExporter::reportsPercent(0, 10));
    EXPECT_TRUE(RQClipExporter::reportsPercent(0, 11));
    EXPECT_FALSE(RQClipExporter::reportsPercent(11, 21));
    EXPECT_TRUE(RQClipExporter::reportsPercent(11, 22));
}

} // namespace

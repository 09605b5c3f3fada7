// The Compress sheet on the main window: three clips with the middle one's DV
// file missing, the texts it shows, and a cancel in the middle of a clip.
#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/support/Prefs.h"
#include "media/RQClipMovies.h"
#include "panels/RQClipArchiveController.h"
#include "tests/panels/PanelsFixture.h"
#include "tests/panels/compress/DVClipFixture.h"
#include "tests/support/EventLoop.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

extern "C" {
#include <libavutil/log.h>
}

namespace {

class CompressSheet : public PanelsFixture {
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        av_log_set_level(AV_LOG_ERROR);
        RQClipMovies::install();
        tape = addTape(QStringLiteral("Summer"));
        Prefs::sharedPrefs().setPlaysSoundWhenFinishedCompressing(true);
        // Replacing the player lets the test count sounds without playing them. It takes effect
        // because the preference for a finishing sound is switched on just before.
        RQClipArchiveController::soundPlayer() = [this](const QString&) { ++sounds; };
    }
    void TearDown() override
    {
        // The player is static and its lambda captures this fixture, so it has to be cleared
        // before the fixture goes away.
        RQClipArchiveController::soundPlayer() = nullptr;
        PanelsFixture::TearDown();
    }

    RQVideoClipPtr addClip(const QString& name, int frames, bool withFile = true)
    {
        return rqtest::addDVClip(tape, name, frames, withFile);
    }
    // The sheet for the clips, shown; null when none was shown.
    RQClipArchiveController* open(const RQVideoClipList& clips)
    {
        auto* controller = new RQClipArchiveController(mainWindow->mainWindow());
        controller->setVideoClipsToCompress(clips);
        // Connected before the sheet is displayed, so that an end during the display is not
        // missed.
        QObject::connect(controller, &RQClipArchiveController::finished, [this] { ended = true; });
        controller->displayArchiveWindow();
        return controller;
    }
    bool waitFor(const std::function<bool()>& condition, int ms = 60000)
    {
        return rqtest::waitFor(condition, ms);
    }
    // Hidden files count as well, so a temporary file with a leading dot would make the before and
    // after listings differ.
    QStringList tapeFolderFiles() const
    {
        return QDir(tape->videoSourcePath()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    std::shared_ptr<RQVideoTape> tape;
    int sounds = 0;
    bool ended = false;
};

TEST_F(CompressSheet, TheClipWithoutItsDVFileIsTheOneErrorAndTheOthersGetPreviews)
{
    // The clip without a file sits in the middle, so the result for C shows that the run carries
    // on after an error.
    const RQVideoClipList clips = {addClip(QStringLiteral("A"), 10), addClip(QStringLiteral("B"), 10, false),
                                   addClip(QStringLiteral("C"), 10)};
    QPointer<RQClipArchiveController> sheet = open(clips);
    ASSERT_TRUE(sheet->archiveWindow()->isVisible());
    EXPECT_TRUE(sheet->archiveWindow()->findChild<QLabel*>() != nullptr);
    EXPECT_EQ(sheet->archiveOrCloseButton()->text(), QStringLiteral("Compress"));
    sheet->archiveOrCloseButton()->click();
    // The errors window opens when the run is over, which makes its visibility the signal that the
    // results can be checked.
    ASSERT_TRUE(waitFor([&] { return sheet->errorsWindow()->isVisible(); }));
    EXPECT_TRUE(RQClipFiles::hasClipBeenCompressed(*clips[0]));
    EXPECT_FALSE(RQClipFiles::hasClipBeenCompressed(*clips[1]));
    EXPECT_TRUE(RQClipFiles::hasClipBeenCompressed(*clips[2]));
    // Errors are separated by line breaks, so a text without one holds a single error, and the
    // next check ties it to B.
    EXPECT_EQ(sheet->errorsText().count(QLatin1Char('\n')), 0) << sheet->errorsText().toStdString();
    EXPECT_TRUE(
        sheet->errorsText().startsWith(QStringLiteral("The original DV footage for the clip named 'B'")));
    EXPECT_EQ(sheet->statusField()->text(), QStringLiteral("Done compressing"));
    // The sound marks the end of the run even when one of the clips failed, and it is played once
    // for the run, not once for a clip.
    EXPECT_EQ(sounds, 1);
    // Closing the errors window also ends the sheet. The controller is deleted in the event pass
    // that follows, so the null check has to come after it.
    sheet->closeErrorsWindow();
    endSheetPass();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(sheet.isNull());
}

TEST_F(CompressSheet, CancelInTheMiddleOfAClipLeavesNoFileAndTheClipUncompressed)
{
    // The first clip is 20 seconds long so that the cancel falls inside it; the second is there to
    // show that a cancelled run does not go on to the next clip.
    const RQVideoClipList clips = {addClip(QStringLiteral("Long"), 500), addClip(QStringLiteral("Next"), 10)};
    const QStringList before = tapeFolderFiles();
    QPointer<RQClipArchiveController> sheet = open(clips);
    sheet->archiveOrCloseButton()->click();
    // Waiting for visible progress makes sure that a preview is being written when the cancel
    // comes.
    ASSERT_TRUE(waitFor([&] { return sheet->progressIndicator()->value() > 0; }));
    sheet->cancelButton()->click();
    EXPECT_EQ(sheet->statusField()->text(), QStringLiteral("Compressing cancelled"));
    EXPECT_EQ(sheet->archiveOrCloseButton()->text(), QStringLiteral("Close"));
    sheet->archiveOrCloseButton()->click(); // Close while the run ends: the sheet ends once
    // Close was clicked while the worker might still be stopping, so the files are examined after
    // the sheet has reported its end.
    ASSERT_TRUE(waitFor([&] { return ended; }));
    endSheetPass();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_FALSE(RQClipFiles::hasClipBeenCompressed(*clips[0]));
    EXPECT_FALSE(RQClipFiles::hasClipBeenCompressed(*clips[1])) << "no clip after the cancel is touched";
    EXPECT_EQ(tapeFolderFiles(), before) << "no partial preview is left behind";
    // A cancelled run stays silent although the preference asks for a sound.
    EXPECT_EQ(sounds, 0);
}

TEST_F(CompressSheet, NothingToCompressAlertsAndACancelledSheetIsReleased)
{
    const RQVideoClipPtr clip = addClip(QStringLiteral("A"), 10);
    // One byte at the preview's path is enough for the clip to count as compressed, so no real
    // movie has to be encoded here.
    QFile preview(RQClipFiles::compressedMoviePath(*clip));
    ASSERT_TRUE(preview.open(QIODevice::WriteOnly));
    preview.write("x");
    preview.close();
    QPointer<RQClipArchiveController> sheet = open({clip});
    ASSERT_EQ(alerts->alerts().size(), 1u);
    EXPECT_EQ(alerts->alerts()[0].title,
              QStringLiteral("All the selected video clip(s) have already been compressed."));
    // With nothing to compress the alert takes the place of the sheet, and the controller must
    // still be released in the next pass.
    endSheetPass();
    EXPECT_TRUE(sheet.isNull());

    // Clips gathered from whole tapes get another wording than clips selected one by one, which is
    // why the same state is tried a second time.
    auto* fromTapes = new RQClipArchiveController(mainWindow->mainWindow());
    fromTapes->takeVideoClipsFromClipContainers({tape});
    fromTapes->displayArchiveWindow();
    EXPECT_EQ(
        alerts->alerts().back().title,
        QStringLiteral("All the video clips in the selected video tape(s) have already been compressed."));
    endSheetPass();

    // Without the preview file the clip needs compressing again, and this time the sheet opens.
    QFile::remove(preview.fileName());
    sheet = open({clip});
    // The first 45 characters end just before the total size, which depends on the movie file, so
    // the size stays out of the comparison.
    EXPECT_EQ(sheet->userArchiveInfoString().left(45),
              QStringLiteral("Found 1 clips that need compressing. Total si"));
    sheet->cancelButton()->click(); // before starting
    endSheetPass();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(sheet.isNull()) << "a sheet cancelled before it starts is released";
}

TEST(CompressSheetTexts, StatusAndProgressBar)
{
    EXPECT_EQ(RQClipArchiveController::compressingStatusText(QStringLiteral("Beach"),
                                                             QStringLiteral("Summer"), 2, 5),
              QStringLiteral("Compressing Beach on tape 'Summer' (2 of 5)"));
    // Names are shown as they are, placeholders and all.
    EXPECT_EQ(RQClipArchiveController::compressingStatusText(QStringLiteral("Take %d"),
                                                             QStringLiteral("Trip %@"), 2, 5),
              QStringLiteral("Compressing Take %d on tape 'Trip %@' (2 of 5)"));
    // The first number is where the bar stands, not the last report. After 7 is shown, a report of
    // 12 is 5 away and leaves the bar alone; 13 is then measured against 7, not 12, and being 6
    // away it moves the bar. A report below the shown value, such as 0 after 13, moves it as well.
    struct Step {
        double shown, percent;
        bool moves;
    };
    // Reports of 1, 3, 7, 12, 13 move the bar at 7 and 13; 0 when the next clip starts resets it.
    const Step steps[] = {{0, 1, false},  {0, 3, false}, {0, 7, true},
                          {7, 12, false}, {7, 13, true}, {13, 0, true}};
    for (const Step& s : steps)
        EXPECT_EQ(RQClipArchiveController::movesProgressBar(s.shown, s.percent), s.moves) << s.percent;
}

} // namespace

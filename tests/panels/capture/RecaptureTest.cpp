/*
 * Checks how a mixed selection of clips becomes a recapture plan, first through the helper and
 * then through the window that shows it. Clips that cannot be recaptured are set aside with a
 * reason, and the rest are grouped into pairs of steps: insert a tape, then capture its clips. The
 * fixture builds clips whose hour sets both recording date and timecode, so one number decides a
 * clip's place on its tape.
 */
#include "catalog/model/RQVideoClip.h"
#include "panels/recapture/RQRecaptureCaptureStep.h"
#include "panels/recapture/RQRecaptureHelper.h"
#include "panels/recapture/RQRecaptureInsertTapeStep.h"
#include "panels/recapture/RecaptureController.h"
#include "platform/FileCreationDate.h"
#include "tests/panels/PanelsFixture.h"

#include <QFile>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

class RecaptureTest : public PanelsFixture {
protected:
    // A clip on the tape, recorded at the hour; with timecodes unless told otherwise.
    RQVideoClipPtr addClip(const std::shared_ptr<RQVideoTape>& tape, const QString& name, int hour,
                           bool timecodes = true, bool fileKept = false)
    {
        // Date and timecodes both rise with the hour, so the expected order holds whichever of
        // them the plan sorts by. A clip runs for one minute: hour 9 gives 9:00:00 to 9:01:00.
        auto clip = RQVideoClip::create();
        clip->setName(name);
        clip->setDateRecorded(QDateTime(QDate(2004, 5, 1), QTime(hour, 0)));
        if (timecodes) {
            clip->setTimecodeIn(RQTimecode(hour, 0, 0, 0));
            clip->setTimecodeOut(RQTimecode(hour, 1, 0, 0));
        }
        tape->addToClips(clip);
        if (fileKept) {
            const QString path = files.filePath(name + ".dv");
            QFile file(path);
            // EXPECT is used because ASSERT cannot appear in a function that returns a value.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("DV");
            file.close();
            clip->setPathToOriginalClip(path);
            // The date is read once the file is written and closed, so the clip's record matches
            // the file on disk. Two bytes of content are enough, since the clip is to be refused,
            // not decoded.
            clip->setOriginalClipCreationDate(platform::FileCreationDate::ofFile(path, true));
        }
        return clip;
    }
    QTemporaryDir files;
};

TEST_F(RecaptureTest, ThePlanGroupsClipsByTapeInTapeOrderAndKeepsTheRefused)
{
    const auto summer = addTape(QStringLiteral("Summer"));
    const auto winter = addTape(QStringLiteral("Winter"));
    // Clips are added out of hour order on purpose; a plan that kept the order of adding would put
    // s3 before s1 and fail.
    const auto s3 = addClip(summer, "s3", 15);
    const auto s1 = addClip(summer, "s1", 9);
    const auto w2 = addClip(winter, "w2", 12);
    const auto kept = addClip(summer, "kept", 10, true, true);
    const auto untimed = addClip(winter, "untimed", 11, false);
    const auto w1 = addClip(winter, "w1", 8);
    rqtest::endPass();

    // Given in an order of their own: Winter's clip first, so Winter is planned first.
    RQRecaptureHelper helper({w2, s3, kept, untimed, s1, w1});
    // Refusals keep the order of the input: kept comes before untimed. The accepted clips do too,
    // and sorting happens when the steps are generated.
    ASSERT_EQ(helper.clipsThatCouldNotBeRecaptured().size(), 2u);
    EXPECT_EQ(helper.clipsThatCouldNotBeRecaptured()[0],
              RQRecaptureHelper::Refusal(kept, "Cannot re-capture clip that still has the original DV clip"));
    EXPECT_EQ(helper.clipsThatCouldNotBeRecaptured()[1],
              RQRecaptureHelper::Refusal(untimed, "Clip does not have both timecode in and out."));
    EXPECT_EQ(helper.videoClipsToRecapture(), (std::vector<RQVideoClipPtr>{w2, s3, s1, w1}));

    const auto steps = helper.generateStepsForRecapture();
    struct Row {
        const char* name;
        std::shared_ptr<RQVideoTape> tape;
        std::vector<RQVideoClipPtr> clips;
    };
    // Winter leads because w2 is first in the input. Within a tape the hours decide: w1 at 8
    // before w2 at 12, then s1 at 9 before s3 at 15.
    const std::vector<Row> plan{{"insert tape 'Winter'", winter, {}},
                                {"capture 2 clips", winter, {w1, w2}},
                                {"insert tape 'Summer'", summer, {}},
                                {"capture 2 clips", summer, {s1, s3}}};
    // The sizes must match before the loop, which indexes both lists with one counter.
    ASSERT_EQ(steps.size(), plan.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i]->stepName(), plan[i].name);
        EXPECT_EQ(steps[i]->videoTape(), plan[i].tape);
        // The cast tells the two kinds of step apart; insert steps have no clip list to compare,
        // so their rows leave it empty.
        if (auto capture = std::dynamic_pointer_cast<RQRecaptureCaptureStep>(steps[i])) {
            EXPECT_EQ(capture->videoClips(), plan[i].clips);
            EXPECT_TRUE(capture->breakOnDVStartStops());
        } else {
            EXPECT_TRUE(std::dynamic_pointer_cast<RQRecaptureInsertTapeStep>(steps[i]));
        }
    }

    // The window shows the plan, and the refusals first.
    auto* window = RQWindowController::create<RecaptureController>();
    window->setVideoClipsToRecapture({w2, s3, kept, untimed, s1, w1});
    ASSERT_TRUE(window->window());
    RecaptureController::RecaptureOutlets& o = window->recaptureOutlets();
    EXPECT_EQ(o.rightTabView->currentIndex(), 1);
    EXPECT_EQ(o.recaptureOrContinueButton->text(), "Continue");
    // The table has a row for a step, not for a clip: four steps from four accepted clips is a
    // coincidence. Column 0 holds the step name and column 1 the tape.
    ASSERT_EQ(o.clipsTableView->rowCount(), 4);
    EXPECT_EQ(o.clipsTableView->item(0, 0)->text(), "insert tape 'Winter'");
    EXPECT_EQ(o.clipsTableView->item(3, 1)->text(), "Summer");
    delete window;
}

} // namespace

#include "KQ/KQDeviceFactory.h"
#include "KQ/KQVirtualDVDevice.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "panels/capture/AbstractCaptureController.h"
#include "panels/capture/CaptureController.h"
#include "panels/capture/KQGrabberView.h"
#include "panels/capture/RQCapturedClipsTableView.h"
#include "tests/app/AssembledApplication.h"
#include "tests/support/dv/DVFixture.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

namespace {

class CaptureCommandTest : public AssembledApplicationTest {
protected:
    void SetUp() override
    {
        AssembledApplicationTest::SetUp();
        Prefs::sharedPrefs().setCaptureFolderPath(captures.path());
        rqtest::DVFixture dv;
        dv.recordings = {rqtest::DVRecording{20, QDateTime(QDate(2008, 6, 1), QTime(9, 0)),
                                             rqtest::DVTimecodeValue{0, 0, 0, 0}},
                         rqtest::DVRecording{20, QDateTime(QDate(2008, 6, 2), QTime(9, 0)),
                                             rqtest::DVTimecodeValue{0, 0, 1, 0}}};
        camera = std::make_shared<KQVirtualDVDevice>(dv.frames());
        KQDeviceFactory::setFactory([this] { return camera; });
    }
    void TearDown() override
    {
        CaptureController::releaseSharedCaptureController();
        KQDeviceFactory::setFactory(nullptr);
        AssembledApplicationTest::TearDown();
    }
    QAction* captureCommand() const
    {
        return mainWindow()->findChild<QAction*>(QStringLiteral("captureVideoMenuItem"));
    }

    QTemporaryDir captures;
    std::shared_ptr<KQVirtualDVDevice> camera;
};

TEST_F(CaptureCommandTest, CaptureVideoOnTheSelectedTapeRecordsIntoItAndQuittingAsksFirst)
{
    auto tape = RQVideoTape::create();
    catalog()->setupNewVideoSource(tape, QStringLiteral("Holiday"));
    catalog()->ungroupedVideoSourceGroup()->addToVideoSources(tape);
    endPass();
    window->selectItemInOutline(tape);
    endPass();
    ASSERT_TRUE(captureCommand());
    captureCommand()->trigger();
    endPass();
    CaptureController* capture = CaptureController::existingSharedCaptureController();
    ASSERT_TRUE(capture && capture->isWindowVisible());

    capture->outlets().importButton->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return capture->capturedClips().size() == 2 && !capture->isImportingOrPlaying(); }, 8000));
    EXPECT_NE(capture->outlets().cameraTimecodeTF->text(), "00:00:00;00");
    EXPECT_FALSE(capture->outlets().grabberView->keptFrame().isNull()) << "the last frame stays in view";

    // Quitting while the clips wait: the user is asked, and Cancel brings the window back.
    capture->window()->hide();
    alerts->answerNext(RQAlertService::DefaultButton);
    EXPECT_EQ(assembly->delegate().applicationShouldTerminate(),
              AppDelegate::TerminateReply::TerminateCancel);
    ASSERT_FALSE(alerts->alerts().empty());
    EXPECT_EQ(alerts->alerts().back().title, "There are unsaved captured clips");
    EXPECT_TRUE(capture->isWindowVisible());

    auto* table = capture->clipOutlets().capturedClipsTV;
    table->model()->setData(table->model()->index(1, 0), QStringLiteral("Second day"), Qt::EditRole);
    capture->outlets().closeButton->click();
    endPass();
    ASSERT_EQ(tape->allClips().size(), 2u);
    QStringList names;
    for (const auto& clip : tape->allClips()) {
        names << clip->name();
        EXPECT_FALSE(clip->clipImage().isNull()) << "a thumbnail";
        EXPECT_TRUE(clip->hasTimecodeIn());
    }
    EXPECT_TRUE(names.contains("Second day"));
    EXPECT_EQ(assembly->delegate().applicationShouldTerminate(), AppDelegate::TerminateReply::TerminateNow);
}

} // namespace

/*
 * Drives the video capture window of the assembled application with a virtual DV camera in place
 * of real hardware. The fixture installs a device factory that hands out its camera, and
 * openCaptureWindow() files a tape in the catalog, selects it, triggers the menu command and
 * returns the shared controller. The tests then click the controller's buttons, wait in the event
 * loop for the camera's frames to take effect, and look at the clips, the alerts or the sound
 * bytes. The controller and both factories are process-wide, so each has to be released or reset
 * before the next test.
 */
#include "KQ/KQCaptureSound.h"
#include "KQ/KQDeviceFactory.h"
#include "KQ/KQVirtualDVDevice.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "media/RQAudioOutput.h"
#include "panels/capture/AbstractCaptureController.h"
#include "panels/capture/CaptureController.h"
#include "panels/capture/KQGrabberView.h"
#include "panels/capture/RQCapturedClipsTableView.h"
#include "tests/app/AssembledApplication.h"
#include "tests/support/dv/DVFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace {

class CaptureCommandTest : public AssembledApplicationTest {
protected:
    void SetUp() override
    {
        AssembledApplicationTest::SetUp();
        Prefs::sharedPrefs().setCaptureFolderPath(captures.path());
        rqtest::DVFixture dv;
        // Two recordings a day apart: the import test expects one captured clip for each of them.
        dv.recordings = {rqtest::DVRecording{20, QDateTime(QDate(2008, 6, 1), QTime(9, 0)),
                                             rqtest::DVTimecodeValue{0, 0, 0, 0}},
                         rqtest::DVRecording{20, QDateTime(QDate(2008, 6, 2), QTime(9, 0)),
                                             rqtest::DVTimecodeValue{0, 0, 1, 0}}};
        camera = std::make_shared<KQVirtualDVDevice>(dv.frames());
        // The lambda reads the camera member when it is called, not now, so a test may put another
        // device there as long as it does so before the capture window opens.
        KQDeviceFactory::setFactory([this] { return camera; });
    }
    void TearDown() override
    {
        // The shared controller goes first, while the factory and the camera are still in place.
        // The factory holds this fixture's pointer, so it must be cleared before the fixture is
        // destroyed.
        CaptureController::releaseSharedCaptureController();
        KQDeviceFactory::setFactory(nullptr);
        AssembledApplicationTest::TearDown();
    }
    QAction* captureCommand() const
    {
        return mainWindow()->findChild<QAction*>(QStringLiteral("captureVideoMenuItem"));
    }

    // Returns null when the menu has no capture action, and otherwise whatever shared controller
    // exists after the trigger, which may also be null. Callers therefore assert both the pointer
    // and the window's visibility before they use it.
    CaptureController* openCaptureWindow(const std::shared_ptr<RQVideoTape>& tape)
    {
        catalog()->setupNewVideoSource(tape, QStringLiteral("Holiday"));
        catalog()->ungroupedVideoSourceGroup()->addToVideoSources(tape);
        endPass();
        window->selectItemInOutline(tape);
        endPass();
        if (!captureCommand())
            return nullptr;
        captureCommand()->trigger();
        endPass();
        return CaptureController::existingSharedCaptureController();
    }

    QTemporaryDir captures;
    std::shared_ptr<KQVirtualDVDevice> camera;
};

// Capture sound as the speakers would get it.
class SoundSink : public RQNullAudioOutput {
public:
    // The buffer is shared with the test because the sink itself is handed over as a unique_ptr;
    // the bytes stay readable whatever becomes of the sink.
    explicit SoundSink(std::shared_ptr<QByteArray> heard) : m_heard(std::move(heard))
    {
        setAcceptsSound(true);
    }
    // Reports the same 1,048,576 free bytes however much was written, so the output never looks
    // full to its writer.
    qint64 bytesFree() const override { return 1 << 20; }
    void write(const QByteArray& bytes) override { m_heard->append(bytes); }

private:
    std::shared_ptr<QByteArray> m_heard;
};

TEST_F(CaptureCommandTest, CaptureVideoOnTheSelectedTapeRecordsIntoItAndQuittingAsksFirst)
{
    auto tape = RQVideoTape::create();
    CaptureController* capture = openCaptureWindow(tape);
    ASSERT_TRUE(capture && capture->isWindowVisible());

    capture->outlets().importButton->click();
    // Both conditions are needed: the second clip may be listed while the import is still running.
    // The wait gives up after 8 seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return capture->capturedClips().size() == 2 && !capture->isImportingOrPlaying(); }, 8000));
    EXPECT_NE(capture->outlets().cameraTimecodeTF->text(), "00:00:00;00");
    EXPECT_FALSE(capture->outlets().grabberView->keptFrame().isNull()) << "the last frame stays in view";

    // Quitting while the clips wait: the user is asked, and Cancel brings the window back.
    capture->window()->hide();
    // The answer is queued beforehand because applicationShouldTerminate() asks and returns its
    // reply within the one call.
    alerts->answerNext(RQAlertService::DefaultButton);
    EXPECT_EQ(assembly->delegate().applicationShouldTerminate(),
              AppDelegate::TerminateReply::TerminateCancel);
    ASSERT_FALSE(alerts->alerts().empty());
    EXPECT_EQ(alerts->alerts().back().title, "There are unsaved captured clips");
    EXPECT_TRUE(capture->isWindowVisible());

    auto* table = capture->clipOutlets().capturedClipsTV;
    // Row 1 is the second clip. It is renamed while still waiting in the table, so the name has to
    // travel with the clip when the close button files it in the tape.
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
    // The clips are in the tape now, so the same question to the delegate that was cancelled above
    // lets the application quit.
    EXPECT_EQ(assembly->delegate().applicationShouldTerminate(), AppDelegate::TerminateReply::TerminateNow);
}

TEST_F(CaptureCommandTest, PlayingTheCameraPlaysItsSoundUntilTheMuteSwitchIsOn)
{
    rqtest::DVFixture dv;
    dv.recordings = {rqtest::DVRecording{150, QDateTime(QDate(2008, 6, 1), QTime(9, 0)),
                                         rqtest::DVTimecodeValue{0, 0, 0, 0}}};
    std::vector<QByteArray> frames = dv.frames();
    // A 440 Hz tone with a peak of 5000, the same on each channel since the second argument is
    // ignored. 440/48000 is 11/1200, so the samples repeat every 1200 and one of them meets the
    // crest exactly: sample 900 is 8.25 turns in, where the sine is 1.
    rqtest::DVFixture::addSound(frames, 48000, [](qint64 n, int) {
        return std::int16_t(std::lround(5000 * std::sin(2 * M_PI * 440 * double(n) / 48000)));
    });
    // Replaces the silent camera from SetUp() before the window is opened, which is when it can
    // still take effect.
    camera = std::make_shared<KQVirtualDVDevice>(frames);
    auto heard = std::make_shared<QByteArray>();
    KQCaptureSound::setOutputFactory([heard] { return std::make_unique<SoundSink>(heard); });
    // A failed ASSERT returns from the test at once; the destructor resets the output factory on
    // that path too.
    struct Restore {
        ~Restore() { KQCaptureSound::setOutputFactory(nullptr); }
    } restore;

    CaptureController* capture = openCaptureWindow(RQVideoTape::create());
    ASSERT_TRUE(capture && capture->isWindowVisible());
    capture->outlets().playButton->click();
    // One frame of two 16-bit channels is 4 bytes, so 48000 * 4 / 4 is 48000 bytes, or 12000
    // frames. That is ten repeats of the tone, enough to contain its crest.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard->size() > 48000 * 4 / 4; }, 4000)) << "a quarter second";
    const auto* samples = reinterpret_cast<const std::int16_t*>(heard->constData());
    // The crest of 5000 is doubled to 10000 by the playing volume. The samples are read before the
    // next wait, since a later append may move the array's storage.
    EXPECT_EQ(*std::max_element(samples, samples + heard->size() / 2), 10000) << "played at 2.0";

    capture->outlets().muteSwitch->setChecked(true);
    // The size is taken right after the switch is set, with no wait between, so even one late
    // write in the next 300 ms would fail the comparison.
    const qsizetype muted = heard->size();
    QTest::qWait(300);
    EXPECT_EQ(heard->size(), muted) << "nothing more while muted";
    capture->outlets().muteSwitch->setChecked(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard->size() > muted; }, 2000)) << "sound again once unmuted";
    capture->outlets().stopButton->click();
}

TEST_F(CaptureCommandTest, CaptureIsDisabledWhileTheCaptureWindowShows)
{
    auto tape = RQVideoTape::create();
    catalog()->setupNewVideoSource(tape, QStringLiteral("Holiday"));
    catalog()->ungroupedVideoSourceGroup()->addToVideoSources(tape);
    endPass();
    window->selectItemInOutline(tape);
    endPass();
    // Checked before the trigger, so that the disabled state found further down can be put down to
    // the open window and not to the selection.
    ASSERT_TRUE(captureCommand()->isEnabled());
    captureCommand()->trigger();
    endPass();
    CaptureController* capture = CaptureController::existingSharedCaptureController();
    ASSERT_TRUE(capture && capture->isWindowVisible());
    EXPECT_FALSE(captureCommand()->isEnabled());

    // Hiding is enough: the controller still exists, and the command follows the window's
    // visibility.
    capture->window()->hide();
    endPass();
    EXPECT_TRUE(captureCommand()->isEnabled());
}

} // namespace

/*
 * Tests the rules behind tape capture: the timecode display, clip file names, the folder a
 * recording writes to and the stop on low disk space. The first two tests call static functions
 * with tables of values. The others use a temporary capture folder and, where a controller is
 * needed, a virtual camera supplied through the device factory. They then feed the shared
 * CaptureController grabber states and ask it for file names, as a grabber would, so no real
 * device takes part.
 */
#include "KQ/KQDeviceFactory.h"
#include "KQ/KQGrabberController.h"
#include "KQ/KQGrabberState.h"
#include "KQ/KQVirtualDVDevice.h"
#include "catalog/support/Prefs.h"
#include "panels/capture/AbstractCaptureController.h"
#include "panels/capture/CaptureController.h"
#include "panels/capture/CaptureHelper.h"
#include "platform/UserDefaults.h"
#include "tests/panels/PanelsFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

namespace {

TEST(CaptureRules, TheTimecodeTextClampsEachField)
{
    struct Row {
        std::uint32_t h, m, s, f;
        const char* text;
    };
    // Each field is judged alone, and one above its limit shows as 00 instead of being cut to the
    // limit. The limits themselves still pass: 60 and 30 frames are kept, 61 and 31 are cleared.
    // In the last row hours and seconds of 165 are cleared while 5 and 29 stay.
    const Row rows[] = {
        {1, 2, 3, 4, "01:02:03;04"},     {75, 0, 0, 0, "00:00:00;00"},     {60, 60, 60, 30, "60:60:60;30"},
        {61, 61, 61, 31, "00:00:00;00"}, {165, 5, 165, 29, "00:05:00;29"},
    };
    for (const Row& row : rows) {
        KQGrabberState state;
        state.hours = row.h;
        state.minutes = row.m;
        state.seconds = row.s;
        state.frames = row.f;
        EXPECT_EQ(AbstractCaptureController::timecodeText(state), row.text);
    }
}

TEST(CaptureRules, ClipNumbersAndNames)
{
    struct Row {
        const char* name;
        std::optional<qint64> number;
    };
    // A name starting with "Clip" but without a number after it counts as 0, even "Clipper 3". No
    // value means the name doesn't take part at all: another beginning, a lower-case c, or digits
    // too many for a qint64. Eleven digits still fit.
    const Row rows[] = {
        {"Clip 01.dv", 1},
        {"Clip 07~.dv", 7},
        {"Clip   12.dv", 12},
        {"Clip.dv", 0},
        {"Clipper 3.dv", 0},
        {"clip 5.dv", std::nullopt},
        {"Movie 9.dv", std::nullopt},
        {"Clip 99999999999.dv", 99999999999},
        {"Clip 99999999999999999999999.dv", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CaptureHelper::clipNumber(row.name), row.number) << row.name;
    // Numbers are padded to two digits but not cut, so 123 keeps all three.
    EXPECT_EQ(CaptureHelper::clipFileName(1), "Clip 01.dv");
    EXPECT_EQ(CaptureHelper::clipFileName(9), "Clip 09.dv");
    EXPECT_EQ(CaptureHelper::clipFileName(10), "Clip 10.dv");
    EXPECT_EQ(CaptureHelper::clipFileName(123), "Clip 123.dv");
}

// Gives each test an empty folder for the tape "Spring" below a temporary capture path. The files
// of that folder alone decide which clip names come next.
class CaptureFolderTest : public PanelsFixture {
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        Prefs::sharedPrefs().setCaptureFolderPath(captures.path());
        tape = addTape(QStringLiteral("Spring"));
        ASSERT_TRUE(CaptureHelper::sharedCaptureHelper().createCaptureFolderPathForVideoTape(*tape));
        folder = QDir(CaptureHelper::folderForVideoTape(*tape));
    }
    void TearDown() override
    {
        // The shared controller, the device factory, the free space probe and the stored threshold
        // belong to the whole process. They are reset here because a later test would otherwise
        // inherit them, including lambdas made inside a finished test.
        CaptureController::releaseSharedCaptureController();
        KQDeviceFactory::setFactory(nullptr);
        AbstractCaptureController::setFreeSpaceProbe(nullptr);
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(
            AbstractCaptureController::minimumSpaceKey());
        PanelsFixture::TearDown();
    }
    // An empty file is enough, since the naming goes by file names alone.
    void touch(const QString& name)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList nextNames(int count)
    {
        QStringList names;
        for (const QString& path :
             CaptureHelper::sharedCaptureHelper().nextClipPathsForVideoTape(*tape, count))
            names << QFileInfo(path).fileName();
        return names;
    }

    QTemporaryDir captures;
    std::shared_ptr<RQVideoTape> tape;
    QDir folder;
};

TEST_F(CaptureFolderTest, NamesCountOnFromTheHighestNumberPresent)
{
    EXPECT_EQ(nextNames(2), (QStringList{"Clip 01.dv", "Clip 02.dv"}));
    // Asking for names reserves nothing: "Clip 01.dv" was handed out above, and only the existing
    // file moves the count on.
    touch("Clip 01.dv");
    EXPECT_EQ(nextNames(1), QStringList{"Clip 02.dv"});
    touch("Clip 02.dv");
    // The tilde doesn't hide the number, so 7 is the highest and counting goes on at 8. The gap
    // from 03 to 06 is not filled.
    touch("Clip 07~.dv");
    touch("Clip 99999999999999999999999.dv"); // too large to count on from: passed over
    EXPECT_EQ(nextNames(3), (QStringList{"Clip 08.dv", "Clip 09.dv", "Clip 10.dv"}));
}

TEST_F(CaptureFolderTest, NamesComeInBatchesOfAHundredAndARecordingKeepsItsFolder)
{
    auto camera = std::make_shared<KQVirtualDVDevice>(std::vector<QByteArray>{QByteArray(144000, 0)});
    KQDeviceFactory::setFactory([camera] { return camera; });
    CaptureController& capture = CaptureController::sharedCaptureController();
    // The tape has to be set before the window is shown, and the grabber is fetched after that.
    capture.setVideoTape(tape);
    capture.displayCaptureWindow();
    KQGrabberController& grabber = *capture.grabberController();
    auto next = [&] { return QFileInfo(capture.grabberNewFile(grabber, {})).fileName(); };
    EXPECT_EQ(next(), "Clip 01.dv");
    touch("Clip 50.dv"); // made meanwhile: the batch is not scanned again
    for (int i = 2; i <= 100; ++i)
        ASSERT_EQ(next(), CaptureHelper::clipFileName(i));
    // None of the names handed out became files, so the new scan sees just 50 and 120 and goes on
    // at 121, not at 101.
    touch("Clip 120.dv");
    EXPECT_EQ(next(), "Clip 121.dv") << "the 101st name comes from a new scan";

    // A folder change during a recording waits for the record button's stop.
    QTemporaryDir other;
    // The first call of record starts and the second stops. The state in between, with importing
    // set, tells the controller that a recording is running.
    capture.record();
    KQGrabberState recording;
    recording.connected = recording.playing = recording.importing = true;
    capture.updateState(grabber, recording);
    // While the recording runs, both the reported folder and new file names stay with the old
    // path, so one recording isn't spread over two folders.
    Prefs::sharedPrefs().setCaptureFolderPath(other.path());
    EXPECT_EQ(capture.captureFolder(), captures.path());
    EXPECT_TRUE(capture.grabberNewFile(grabber, {}).startsWith(captures.path()));
    capture.record(); // stops the recording
    EXPECT_EQ(capture.captureFolder(), other.path());
    // After the switch the numbering starts over, because the tape's folder below the new path is
    // empty.
    EXPECT_EQ(capture.grabberNewFile(grabber, {}),
              QDir(other.path()).filePath(tape->videoSourceFilename() + "/Clip 01.dv"));
    EXPECT_TRUE(QFileInfo(QDir(other.path()).filePath(tape->videoSourceFilename())).isDir());
}

TEST_F(CaptureFolderTest, FreeSpaceBelowTheThresholdEndsTheCaptureOnTheCountedReport)
{
    auto camera = std::make_shared<KQVirtualDVDevice>(std::vector<QByteArray>{QByteArray(144000, 0)});
    KQDeviceFactory::setFactory([camera] { return camera; });
    // A threshold above 2 GiB is kept whole.
    platform::UserDefaults::standardUserDefaults().setObject(QStringLiteral("5368709120"),
                                                             AbstractCaptureController::minimumSpaceKey());
    qint64 free = 5368709120;
    int asked = 0;
    // Captures by reference, so the test can lower the free space later and count how often the
    // controller asks.
    AbstractCaptureController::setFreeSpaceProbe([&](const QString&) {
        ++asked;
        return free;
    });
    CaptureController& capture = CaptureController::sharedCaptureController();
    EXPECT_EQ(capture.minimumSpace(), 5368709120);
    capture.setVideoTape(tape);
    capture.displayCaptureWindow();
    EXPECT_EQ(asked, 1) << "showing the window checks at once";
    KQGrabberController& grabber = *capture.grabberController();
    EXPECT_TRUE(grabber.isActive()) << "exactly the threshold free stops nothing";
    KQGrabberState state;
    state.connected = state.playing = true;
    // One byte below the threshold is enough to stop, whereas an equal amount was not. The
    // controller doesn't notice until its next check, so the 150 reports that follow leave the
    // grabber active.
    free -= 1;
    for (int i = 0; i < 150; ++i)
        capture.updateState(grabber, state);
    EXPECT_EQ(asked, 1) << "the 150th report does not check";
    EXPECT_TRUE(grabber.isActive());
    capture.updateState(grabber, state);
    EXPECT_EQ(asked, 2) << "the 151st does";
    EXPECT_FALSE(grabber.isActive());
    EXPECT_FALSE(capture.isImportingOrPlaying());
    EXPECT_EQ(capture.outlets().grabberStatusTF->text(), "Capture stopped - free disk space is low");
    EXPECT_EQ(capture.outlets().spaceRemainingTF->text().endsWith(" free"), true);
}

} // namespace

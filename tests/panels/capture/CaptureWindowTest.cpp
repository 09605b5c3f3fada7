/*
 * Drives the video capture window from end to end against a virtual camera that plays a
 * three-scene tape from memory. The fixture builds the tape's frames, keeps them, and hands the
 * camera out through the device factory, so a test can move and read the head of the device the
 * window is using. Captured files go to a temporary folder and are compared byte for byte with the
 * kept frames. A second case covers a capture folder on a removable volume that is first absent
 * and then present.
 */
#include "KQ/KQDeviceFactory.h"
#include "KQ/KQGrabberController.h"
#include "KQ/KQVirtualDVDevice.h"
#include "catalog/files/ZRFileUtilities.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/support/Prefs.h"
#include "media/RQDVMovieFileReader.h"
#include "panels/capture/AbstractCaptureController.h"
#include "panels/capture/CaptureController.h"
#include "panels/capture/KQGrabberView.h"
#include "panels/capture/RQCapturedClipsTableView.h"
#include "tests/panels/PanelsFixture.h"
#include "tests/support/dv/DVFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

using rqtest::DVFixture;
using rqtest::DVRecording;
using rqtest::DVTimecodeValue;

// A scene lasts one second at 25 frames per second, so scene n starts at tape frame n * 25 and at
// second n of the timecode.
constexpr int SceneFrames = 25;

// Scenes fall on successive days at the same hour, so the recording date alone tells which scene a
// clip came from.
QDateTime sceneStart(int scene)
{
    return QDateTime(QDate(2006, 7, 1 + scene), QTime(14, 0), Qt::LocalTime);
}

QByteArray readFile(const QString& path)
{
    // A file that cannot be opened gives an empty array, just like an empty file, which is why the
    // clip check asserts a size above zero before it compares contents.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CaptureWindowTest : public PanelsFixture {
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        RQDVMovieFileReader::install();
        Prefs::sharedPrefs().setCaptureFolderPath(captures.path());
        DVFixture dv;
        // The recordings the fixture starts with are dropped, so the tape holds just these three
        // scenes, 75 frames in all.
        dv.recordings.clear();
        for (int scene = 0; scene < 3; ++scene)
            dv.recordings.push_back(
                DVRecording{SceneFrames, sceneStart(scene), DVTimecodeValue{0, 0, scene, 0}});
        frames = dv.frames();
        camera = std::make_shared<KQVirtualDVDevice>(frames);
        // The factory returns the same shared device at every call; a fresh one would leave the
        // test watching a head that the controller does not move.
        KQDeviceFactory::setFactory([this] { return camera; });
    }
    void TearDown() override
    {
        // The shared controller outlives a test unless it is released here. The factory's lambda
        // holds this fixture, so it must be cleared before the fixture is destroyed.
        CaptureController::releaseSharedCaptureController();
        KQDeviceFactory::setFactory(nullptr);
        AbstractCaptureController::setFreeSpaceProbe(nullptr);
        PanelsFixture::TearDown();
    }

    static void click(QPushButton* button)
    {
        // A failed ASSERT leaves just this helper, not the calling test; it also needs a function
        // returning void.
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        button->click();
    }
    // The frames of the tape a file holds; a clip's timecode in is its file's
    // second frame's (the catalog's reading of DV files).
    QByteArray tapeFramesFor(const RQVideoClip& clip, qsizetype bytes) const
    {
        // The last -1 steps back from the file's second frame to its first. Timecode in
        // 00:00:01;01 gives 1 * 25 + 1 - 1 = 25, the first frame of scene 1. Frames are then
        // appended until the file's size is reached or the tape ends, so a file longer than the
        // rest of the tape compares unequal.
        const int first = clip.timecodeIn()->seconds() * SceneFrames + clip.timecodeIn()->frames() - 1;
        QByteArray expected;
        for (qsizetype i = first; expected.size() < bytes && i < qsizetype(frames.size()); ++i)
            expected += frames[i];
        return expected;
    }

    QTemporaryDir captures;
    std::vector<QByteArray> frames;
    std::shared_ptr<KQVirtualDVDevice> camera;
};

TEST_F(CaptureWindowTest, AUserCapturesATapeEditsTheClipsAndFindsThemInTheTape)
{
    const auto tape = addTape(QStringLiteral("Summer"));
    CaptureController::captureVideo(tape, mainWindow->mainWindow());
    CaptureController* capture = CaptureController::existingSharedCaptureController();
    ASSERT_TRUE(capture);
    ASSERT_TRUE(capture->isWindowVisible());
    AbstractCaptureController::Outlets& o = capture->outlets();
    EXPECT_EQ(capture->window()->windowTitle(), QStringLiteral("Capture Video to '%1'").arg(captures.path()));
    EXPECT_EQ(o.connectedDisconnectedTF->text(), "Camera is connected");
    EXPECT_EQ(o.grabberStatusTF->text(), "Capturing into tape 'Summer'");
    EXPECT_TRUE(QFileInfo(QDir(captures.path()).filePath(tape->videoSourceFilename())).isDir());

    // Play: the live picture and the camera's timecode.
    click(o.playButton);
    // Comparing as text works because the timecode has fixed-width fields. Waiting for frame 10
    // gives the decoder time to deliver a picture before the view is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return o.cameraTimecodeTF->text() >= "00:00:00;10"; }, 5000));
    ASSERT_TRUE(o.grabberView->gworld());
    EXPECT_EQ(o.tabView->currentIndex(), 1);
    const QImage picture = *o.grabberView->gworld();
    EXPECT_NE(picture.pixel(picture.width() / 2, picture.height() / 2), qRgb(0, 0, 0)) << "a decoded frame";
    EXPECT_FALSE(o.closeButton->isEnabled()) << "no closing while the camera plays";
    EXPECT_TRUE(capture->isImportingOrPlaying());
    click(o.stopButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !capture->isImportingOrPlaying(); }, 2000));
    EXPECT_TRUE(capture->outlets().closeButton->isEnabled());
    // Playing has moved the head, so the tape is rewound; otherwise the first clip would not start
    // at the beginning of scene 0.
    camera->setHeadPosition(0);

    // Record through the first two scenes into the third, stop, record again to the tape's end.
    click(o.importButton);
    // Scene 2 starts at frame 50, so a head beyond 58 is well inside it: two scene changes have
    // passed and two clips are complete, while the third is still being recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera->headPosition() > 2 * SceneFrames + 8; }, 8000));
    EXPECT_EQ(capture->capturedClips().size(), 2u) << "a clip per scene";
    EXPECT_TRUE(o.importButton->isChecked());
    // The import button is a toggle. This click stops the recording, and the unfinished third clip
    // must be in the list as soon as the click returns.
    click(o.importButton);
    EXPECT_EQ(capture->capturedClips().size(), 3u);
    QTest::qWait(100);
    // Recording resumes inside scene 2 and runs until the tape ends by itself, which yields the
    // fourth clip without another click.
    click(o.importButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return capture->capturedClips().size() == 4 && !capture->isImportingOrPlaying(); }, 8000));
    EXPECT_TRUE(capture->didCaptureClips());
    EXPECT_TRUE(tape->allClips().empty()) << "captured clips wait in the window";

    // The first clip's name edited in the list.
    auto* table = capture->clipOutlets().capturedClipsTV;
    ASSERT_EQ(table->model()->rowCount(), 4);
    EXPECT_TRUE(table->model()->setData(table->model()->index(0, 0), QStringLiteral("Beach"), Qt::EditRole));
    table->selectRow(0);
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), "Beach");
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 1);

    // Closing hands the clips over to the tape and empties the window's list. The controller
    // itself survives, as the checks after the close still call it.
    click(o.closeButton);
    rqtest::endPass();
    EXPECT_FALSE(capture->isWindowVisible());
    EXPECT_FALSE(capture->didCaptureClips());

    const auto clips = tape->allClips();
    ASSERT_EQ(clips.size(), 4u);
    // The edited name may be on either of the first two clips; the check does not tie table row 0
    // to one position in the tape.
    const QStringList names{clips[0]->name(), clips[1]->name()};
    EXPECT_TRUE(names.contains("Beach"));
    for (size_t i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE(i);
        const RQVideoClip& clip = *clips[i];
        ASSERT_TRUE(clip.hasTimecodeIn());
        EXPECT_TRUE(clip.wasCaptured());
        // Scene 2 was recorded in two pieces, so clips 2 and 3 share its date: the indexes 0, 1,
        // 2, 3 map to the scenes 0, 1, 2, 2.
        EXPECT_EQ(clip.dateRecorded().date(), sceneStart(std::min<int>(i, 2)).date());
        const QByteArray bytes = readFile(clip.pathToOriginalClip());
        ASSERT_GT(bytes.size(), 0);
        EXPECT_EQ(bytes, tapeFramesFor(clip, bytes.size())) << "the tape's frames, unchanged";
        EXPECT_FALSE(clip.clipImage().isNull()) << "a thumbnail";
    }
    // A 25-frame scene has frames 00 to 24. The clip reads in at 01, its second frame, and out at
    // 24, its last.
    EXPECT_EQ(clips[0]->timecodeIn()->timecodeString(), "00:00:00;01");
    EXPECT_EQ(clips[0]->timecodeOut()->timecodeString(), "00:00:00;24");
    EXPECT_EQ(clips[1]->timecodeIn()->timecodeString(), "00:00:01;01");
    EXPECT_EQ(clips[1]->timecodeOut()->timecodeString(), "00:00:01;24");
    const QDir folder(QDir(captures.path()).filePath(tape->videoSourceFilename()));
    EXPECT_EQ(folder.entryList({"*~*"}, QDir::Files), QStringList{}) << "no \"~\" file is left";
    EXPECT_EQ(folder.entryList({"Clip*.dv"}, QDir::Files).size(), 4);
    EXPECT_TRUE(readFile(QDir(tape->videoSourcePath()).filePath("cataloged_tape.data")).contains("Beach"))
        << "the tape was saved after the hand-over";
}

TEST_F(CaptureWindowTest, ACaptureFolderOnAMissingVolumeIsRefused)
{
    const auto tape = addTape(QStringLiteral("Winter"));
    // The temporary folder plays the part of the place where removable volumes are mounted, so
    // "Backup" directly below it counts as a volume.
    const QString roots = captures.filePath("media/ann/");
    const QStringList previousRoots = ZRFileUtilities::removableMountRoots();
    ZRFileUtilities::setRemovableMountRoots({roots});
    Prefs::sharedPrefs().setCaptureFolderPath(roots + "Backup/Clips");
    CaptureController::captureVideo(tape, mainWindow->mainWindow());
    rqtest::endPass();
    ASSERT_EQ(alerts->alerts().size(), 1u);
    EXPECT_EQ(alerts->alerts()[0].title, "Could not create folder for capturing video");
    EXPECT_EQ(
        alerts->alerts()[0].message,
        "Please verify that the folder 'Backup/Clips' exists and you have permission to write there. If it "
        "is located on a removable drive then please connect it and try again.");
    EXPECT_FALSE(CaptureController::existingSharedCaptureController());
    EXPECT_FALSE(QFileInfo::exists(roots + "Backup")) << "nothing is made where the volume should be";

    // Making the "Backup" folder alone stands for mounting the drive. "Clips" is still absent, yet
    // the capture window must now open.
    ASSERT_TRUE(QDir().mkpath(roots + "Backup")); // the volume is mounted
    CaptureController::captureVideo(tape, mainWindow->mainWindow());
    ASSERT_TRUE(CaptureController::existingSharedCaptureController());
    EXPECT_TRUE(CaptureController::existingSharedCaptureController()->isWindowVisible());
    // The mount roots are static state, so the earlier list is put back for later tests.
    ZRFileUtilities::setRemovableMountRoots(previousRoots);
}

} // namespace

/*
 * Plays synthetic DV tapes through the capture controller and a virtual camera, and checks which
 * clip files come out, with which frames and timecodes, and how the capture ends. A CaptureRig
 * joins controller, camera and a recording delegate; run() and runToEnd() move the simulation on,
 * so an expectation holds only after the rig has run far enough. Most checks compare the written
 * files with the same span of the tape byte for byte. Faults are injected through the camera or
 * through a replaced file system.
 */
#include "CaptureHarness.h"

#include "KQ/KQAVController1394.h"
#include "KQ/KQFileSystem.h"
#include "catalog/model/RQTimecode.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace kqtest;
using rqtest::DVFixture;
using rqtest::DVRecording;
using rqtest::DVTimecodeValue;

namespace {

// Dates fall in August 2005 on the full hour, so a test sets scenes apart by day, by hour or by a
// few seconds.
QDateTime at(int day, int hour, int second = 0)
{
    return QDateTime(QDate(2005, 8, day), QTime(hour, 0, second), Qt::LocalTime);
}

// Three scenes of ten frames (PAL); the third changes to 32 kHz sound after
// its sixth frame.
std::vector<QByteArray> threeSceneTape()
{
    DVFixture dv;
    // The timecodes run on without a gap from 0 to 29, so only the recording dates and the sound
    // change can break the clips.
    dv.recordings = {DVRecording{10, at(1, 10), DVTimecodeValue{0, 0, 0, 0}},
                     DVRecording{10, at(1, 11), DVTimecodeValue{0, 0, 0, 10}},
                     DVRecording{10, at(2, 9), DVTimecodeValue{0, 0, 0, 20}}};
    dv.patch = [](int frame, QByteArray& bytes) { setSampleType(bytes, frame >= 26 ? 2 : 0); };
    return dv.frames();
}

// One recording with one run of dates, for tests in which no scene break may add a second file.
std::vector<QByteArray> oneSceneTape(int frames)
{
    DVFixture dv;
    dv.recordings = {DVRecording{frames, at(1, 10), DVTimecodeValue{0, 0, 0, 0}}};
    return dv.frames();
}

RQTimecode timecodeOf(const FinishedFile& file, const char* key)
{
    // A missing key or another type yields a default-made timecode, not an error.
    return file.info.value(key).value<RQTimecode>();
}

TEST(Capture, RecordingATapeToItsEndWritesOneFilePerSceneAndSoundChange)
{
    const std::vector<QByteArray> tape = threeSceneTape();
    CaptureRig rig(tape);
    ASSERT_TRUE(rig.controller->isConnected());
    EXPECT_EQ(rig.delegate.connects, 1) << "a connected camera is announced when the delegate is set";

    rig.controller->record();
    EXPECT_EQ(rig.camera->mode(), 0xC3) << "record starts the camera";
    rig.runToEnd();
    rig.run(100);

    ASSERT_EQ(rig.delegate.files.size(), 4u);
    // Half-open ranges of tape frames. The third scene ends at 26, because the sound changes at
    // frame 26 of the tape, six frames into the scene.
    const std::vector<std::pair<size_t, size_t>> spans{{0, 10}, {10, 20}, {20, 26}, {26, 30}};
    // First and last frame of each file, both included. PAL counts 25 frames to the second, so
    // frame 25 reads 0:00:01:00, and the last file's frames 26 to 29 read 1:01 to 1:04.
    const std::vector<std::pair<RQTimecode, RQTimecode>> timecodes{
        {{0, 0, 0, 0}, {0, 0, 0, 9}},
        {{0, 0, 0, 10}, {0, 0, 0, 19}},
        {{0, 0, 0, 20}, {0, 0, 1, 0}},
        {{0, 0, 1, 1}, {0, 0, 1, 4}},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const FinishedFile& file = rig.delegate.files[i];
        EXPECT_EQ(QFileInfo(file.path).fileName(),
                  QStringLiteral("Clip %1.dv").arg(i + 1, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(readFile(file.path), joined(tape, spans[i].first, spans[i].second)) << "frames unchanged";
        EXPECT_EQ(timecodeOf(file, "timecode_in"), timecodes[i].first);
        EXPECT_EQ(timecodeOf(file, "timecode_out"), timecodes[i].second);
        EXPECT_EQ(file.info.value("anamorphic"), QVariant(false));
        // Files closed at a scene or sound change are reported while the capture goes on; the one
        // still open at the tape's end is reported by the stop itself.
        EXPECT_EQ(file.byStop, i == 3) << "the last file is reported by the stop";
    }
    EXPECT_EQ(rig.delegate.folderEntries().size(), 4) << "no \"~\" file is left";
    EXPECT_FALSE(rig.controller->isImporting());
    EXPECT_FALSE(rig.delegate.states.back().importing);
    EXPECT_TRUE(rig.delegate.states.back().stopped);
    EXPECT_FALSE(rig.display.kept.isNull()) << "the stopped preview keeps its last frame";
}

TEST(Capture, DateJumpsBreakBeyondTwoSecondsAndDatelessFramesNever)
{
    struct Row {
        const char* name;
        QDateTime second; // start of the second recording; the first starts at 10:00:00
        bool breaks;
        size_t files;
    };
    // A jump of exactly two seconds still belongs to the same clip; three seconds break it in
    // either direction. With breaking switched off, the same three seconds leave one file.
    const std::vector<Row> rows{
        {"2 s forward", at(1, 10, 2), true, 1}, {"3 s forward", at(1, 10, 3), true, 2},
        {"3 s back", at(1, 9, 57), true, 2},    {"3 s forward, breaking off", at(1, 10, 3), false, 1},
        {"no date", QDateTime(), true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DVFixture dv;
        dv.recordings = {DVRecording{5, at(1, 10), DVTimecodeValue{}},
                         DVRecording{5, row.second, DVTimecodeValue{0, 0, 0, 5}}};
        // The third recording starts 30 s after the first, far more than two seconds, yet one file
        // is expected: a jump hidden behind dateless frames is no break.
        if (!row.second.isValid()) // dated frames on both sides of a dateless stretch
            dv.recordings.push_back(DVRecording{5, at(1, 10, 30), DVTimecodeValue{0, 0, 0, 10}});
        const auto tape = dv.frames();
        CaptureRig rig(tape);
        rig.controller->setBreaksClipsOnDVStartStop(row.breaks);
        rig.controller->record();
        rig.runToEnd();
        EXPECT_EQ(rig.delegate.files.size(), row.files);
        QByteArray written;
        for (const FinishedFile& file : rig.delegate.files)
            written += readFile(file.path);
        // Whatever the number of files, put end to end they must give back the tape: a break may
        // neither lose nor repeat a frame.
        EXPECT_EQ(written, joined(tape, 0, tape.size()));
    }
}

TEST(Capture, ANewRecordingFromAStoppedCameraAsksForItsFileOnlyOncePlaying)
{
    CaptureRig rig(threeSceneTape());
    rig.run(500);
    EXPECT_TRUE(rig.delegate.folderEntries().isEmpty());
    // No name has been asked for yet, so waiting in front of a stopped camera uses up no clip
    // number.
    EXPECT_EQ(rig.delegate.number, 0);
    // The camera's own play button: a preview only, nothing is written.
    KQAVController1394& avc = rig.controller->avc();
    // Sent to the camera directly, past the controller's record(), so frames flow without anyone
    // having asked for a file.
    avc.play();
    rig.run(300);
    EXPECT_TRUE(rig.controller->grabber()->isGrabbing());
    EXPECT_FALSE(rig.controller->grabber()->isRecording());
    EXPECT_TRUE(rig.delegate.folderEntries().isEmpty());
    EXPECT_NE(rig.display.attached, nullptr);
    // Shuttle is refused while recording.
    rig.controller->record();
    rig.run(100);
    EXPECT_TRUE(rig.controller->grabber()->isRecording());
    rig.controller->beginRewind();
    // The state is still that of normal play, so the rewind never reached the camera.
    EXPECT_EQ(rig.camera->state(), 0x75);
    // Ends only the file; the camera keeps playing, which is why grabbing is still expected below.
    rig.controller->stopRecording();
    rig.run(100);
    EXPECT_EQ(rig.delegate.files.size(), 1u);
    EXPECT_FALSE(rig.controller->grabber()->isRecording());
    EXPECT_TRUE(rig.controller->grabber()->isGrabbing()) << "the preview goes on";
}

TEST(Capture, TheWatchdogStopsACaptureWithoutVideoButNotAPause)
{
    // A value left by another test or by the user would change the watchdog, so the built-in
    // setting is restored first.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey("StopCaptureWhenNoVideoToCapture");
    // 600 frames last 24 s, longer than either run below, so the capture cannot end just because
    // the tape did.
    const auto tape = oneSceneTape(600);
    {
        // A pause of 10 s: the watchdog counts only while frames should flow.
        CaptureRig rig(tape);
        rig.controller->record();
        rig.run(1000);
        rig.controller->pause();
        rig.run(10000);
        EXPECT_TRUE(rig.controller->grabber()->isPaused());
        rig.controller->pause();
        rig.run(1000);
        EXPECT_TRUE(rig.controller->grabber()->isRecording()) << "a long pause does not end the capture";
    }
    {
        CaptureRig rig(tape);
        rig.controller->record();
        rig.run(1000);
        rig.camera->setFault(KQVirtualDVDevice::Fault::Stall);
        // The two runs bracket the time limit: still recording 7.9 s after the stall, stopped by
        // 8.3 s.
        rig.run(7900);
        EXPECT_TRUE(rig.controller->grabber()->isRecording()) << "7.9 s without video";
        rig.run(400);
        EXPECT_FALSE(rig.controller->grabber()->isInitialized());
        EXPECT_EQ(rig.camera->mode(), 0xC4) << "the camera was told to stop";
        ASSERT_EQ(rig.delegate.files.size(), 1u);
        EXPECT_FALSE(rig.controller->isImporting());
    }
}

TEST(Capture, UnplugDuringARecordingKeepsTheFileAndEndsTheRecording)
{
    CaptureRig rig(oneSceneTape(60));
    rig.controller->record();
    rig.run(800);
    ASSERT_TRUE(rig.controller->grabber()->isRecording());
    rig.camera->unplug();
    // The disconnect is expected only after a pass of the event loop; the same holds for the
    // reconnect below.
    rig.endPass();
    EXPECT_EQ(rig.delegate.disconnects, 1);
    EXPECT_FALSE(rig.controller->isConnected());
    EXPECT_FALSE(rig.controller->isImporting());
    ASSERT_EQ(rig.delegate.files.size(), 1u);
    EXPECT_GT(readFile(rig.delegate.files[0].path).size(), 0);
    EXPECT_EQ(rig.delegate.folderEntries().size(), 1);
    EXPECT_FALSE(rig.display.kept.isNull()) << "the picture does not go blue";
    rig.run(200);

    rig.camera->plug();
    rig.endPass();
    // The first connect was counted when the delegate was set, the second comes from plugging in
    // again.
    EXPECT_EQ(rig.delegate.connects, 2);
    rig.controller->avc().play(); // the camera's own button after the reconnect
    rig.run(500);
    EXPECT_TRUE(rig.controller->grabber()->isGrabbing());
    EXPECT_FALSE(rig.controller->grabber()->isRecording()) << "no recording nobody asked for";
    EXPECT_EQ(rig.delegate.files.size(), 1u);
}

// Fails every write once the limit of bytes is reached, as a full disk does.
class FullDisk : public KQFileSystem {
public:
    // Returns the error code as its result. The count runs over all files together, as space on
    // one disk does. Once the limit is reached, written equals limit, so later writes land nothing
    // and fail again.
    int write(int fd, const char* data, qsizetype size) override
    {
        if (written + size > limit) {
            KQFileSystem::write(fd, data, limit - written); // part of the frame lands
            written = limit;
            return ENOSPC;
        }
        written += size;
        return KQFileSystem::write(fd, data, size);
    }
    // Must be set before recording starts: at 0 every write with data fails.
    qint64 limit = 0;
    qint64 written = 0;
};

TEST(Capture, AFullDiskKeepsTheWholeFramesWrittenAndSaysSo)
{
    const auto tape = threeSceneTape();
    // Declared before the rig, which holds a pointer to it, so that it is destroyed after the rig.
    FullDisk disk;
    // Room for four PAL frames of 144000 bytes and 1000 bytes of the fifth. The partial fifth
    // frame has to be cut off again, so the file holds frames 0 to 3 and its last timecode is
    // 0:00:00:03.
    disk.limit = 144000 * 4 + 1000;
    CaptureRig rig(tape, &disk);
    rig.controller->record();
    rig.runToEnd();
    ASSERT_EQ(rig.delegate.failures.size(), 1u);
    EXPECT_TRUE(rig.delegate.failures[0].second.contains("No space left"));
    ASSERT_EQ(rig.delegate.files.size(), 1u);
    EXPECT_EQ(rig.delegate.failures[0].first, rig.delegate.files[0].path);
    EXPECT_EQ(readFile(rig.delegate.files[0].path), joined(tape, 0, 4));
    EXPECT_EQ(timecodeOf(rig.delegate.files[0], "timecode_out"), RQTimecode(0, 0, 0, 3));
    EXPECT_EQ(rig.delegate.folderEntries(), QStringList{"Clip 01.dv"});
    EXPECT_FALSE(rig.controller->isImporting());
}

TEST(Capture, ANameTakenMeanwhileIsNeverReplaced)
{
    const auto tape = threeSceneTape();
    CaptureRig rig(tape);
    rig.controller->record();
    rig.run(100);
    // The recording is already running, but its final name is settled only when the clip is
    // finished, so another file can still take it in between.
    const QString taken = rig.delegate.folder.filePath("Clip 01.dv");
    QFile file(taken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("someone else's");
    file.close();
    rig.runToEnd();
    EXPECT_EQ(readFile(taken), "someone else's");
    // The clash shifts the numbering by one and costs no clip.
    ASSERT_EQ(rig.delegate.files.size(), 4u);
    EXPECT_EQ(QFileInfo(rig.delegate.files[0].path).fileName(), "Clip 02.dv");
    EXPECT_EQ(readFile(rig.delegate.files[0].path), joined(tape, 0, 10));
    EXPECT_TRUE(rig.delegate.failures.empty());
}

TEST(Capture, BrokenFramesAndStreamsEndNothingSilently)
{
    const auto tape = threeSceneTape();
    {
        CaptureRig rig(tape);
        rig.camera->setFault(KQVirtualDVDevice::Fault::IncompleteFrames);
        rig.controller->record();
        rig.run(600);
        // Shows that frames did arrive and were refused; without this, the empty folder below
        // could also mean that nothing was sent.
        EXPECT_GT(rig.controller->grabber()->droppedFrames(), 0);
        rig.controller->stopRecording();
        EXPECT_TRUE(rig.delegate.files.empty()) << "cut frames are never written, and no empty clip is made";
        EXPECT_TRUE(rig.delegate.folderEntries().isEmpty());
    }
    {
        CaptureRig rig(oneSceneTape(60));
        rig.controller->record();
        rig.run(800);
        rig.camera->setFault(KQVirtualDVDevice::Fault::StreamError);
        rig.run(100);
        EXPECT_FALSE(rig.controller->isImporting()) << "a broken stream ends the capture";
        EXPECT_EQ(rig.delegate.stops, 1);
        // The frames received before the stream broke are kept as a normal clip.
        EXPECT_EQ(rig.delegate.files.size(), 1u);
        rig.camera->setFault(KQVirtualDVDevice::Fault::Reject);
        EXPECT_FALSE(rig.controller->avc().play());
    }
}

} // namespace

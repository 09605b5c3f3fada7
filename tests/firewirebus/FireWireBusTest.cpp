/*
 * Drives the capture classes against a simulated camera, from finding it on the bus to recording a
 * file with sound. Test code steers the camera through fake1394_ functions looked up at run time,
 * while KQFireWireDVDevice and the controllers above it reach the same camera by way of the
 * FireWire libraries. Commands and streamed frames are then compared with what the fake saw or
 * sent. The fake's state outlasts a single test, so the fixture resets it before and after each
 * one. Answers and frames take time to arrive, so many checks poll with a time limit.
 */
#include "KQ/KQAVController1394.h"
#include "KQ/KQCaptureSound.h"
#include "KQ/KQGrabberController.h"
#include "KQ/firewire/KQFireWireDVDevice.h"
#include "catalog/model/RQTimecode.h"
#include "media/RQAudioOutput.h"
#include "tests/KQ/CaptureHarness.h"
#include "tests/support/dv/DVFixture.h"
#include "tests/support/fakeraw1394/FakeRaw1394.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <dlfcn.h>

#include <cmath>
#include <functional>

// The FireWire backend through the real libavc1394, librom1394 and
// libiec61883 over a fake libraw1394 that stands for one camera (CTest puts it
// first on the library path).
namespace {

// Searches the libraries already loaded in the process, so the test needs no link to the fake. The
// result is null when another libraw1394 was loaded instead, which SetUp reports.
template <typename F> F* fakeCall(const char* name)
{
    return reinterpret_cast<F*>(dlsym(RTLD_DEFAULT, name));
}

// Polls every 5 ms on the calling thread without running an event loop, and gives up once ms have
// passed. The condition is tried at least once and may run many times, so its side effects must
// bear repeating.
bool waitFor(const std::function<bool()>& done, int ms = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(5);
    }
    return true;
}

class FireWireBus : public testing::Test {
protected:
    void SetUp() override
    {
        present = fakeCall<decltype(fake1394_set_camera_present)>("fake1394_set_camera_present");
        // A failed assertion here skips the test body but not TearDown, which is why TearDown
        // tests this pointer before using it.
        ASSERT_TRUE(present) << "the fake libraw1394 is not loaded: run this test through CTest";
        setTape = fakeCall<decltype(fake1394_set_tape)>("fake1394_set_tape");
        setTimecode = fakeCall<decltype(fake1394_set_timecode)>("fake1394_set_timecode");
        rejects = fakeCall<decltype(fake1394_set_rejects_controls)>("fake1394_set_rejects_controls");
        transport = fakeCall<decltype(fake1394_transport)>("fake1394_transport");
        lastCommand = fakeCall<decltype(fake1394_last_command)>("fake1394_last_command");
        framesSent = fakeCall<decltype(fake1394_frames_sent)>("fake1394_frames_sent");
        outputPlug = fakeCall<decltype(fake1394_output_plug)>("fake1394_output_plug");
        cameraPort = fakeCall<decltype(fake1394_set_camera_port)>("fake1394_set_camera_port");
        interim = fakeCall<decltype(fake1394_set_interim)>("fake1394_set_interim");
        // Back to a plugged-in camera on the first port that accepts commands at once, whatever
        // the previous test left behind.
        present(1);
        rejects(0);
        interim(0);
        cameraPort(0);
        device = std::make_shared<KQFireWireDVDevice>();
    }
    void TearDown() override
    {
        // The device is released before the camera's state is reset, so it does not see those
        // changes.
        device.reset();
        if (present) {
            present(1);
            interim(0);
            cameraPort(0);
        }
    }
    // The bytes of the latest command the fake received. The returned length is capped at the
    // buffer's size so that no byte beyond it is read.
    QByteArray sentCommand() const
    {
        unsigned char bytes[64];
        const size_t n = lastCommand(bytes, sizeof bytes);
        return QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(std::min(n, sizeof bytes)));
    }

    decltype(fake1394_set_camera_present)* present = nullptr;
    decltype(fake1394_set_tape)* setTape = nullptr;
    decltype(fake1394_set_timecode)* setTimecode = nullptr;
    decltype(fake1394_set_rejects_controls)* rejects = nullptr;
    decltype(fake1394_transport)* transport = nullptr;
    decltype(fake1394_last_command)* lastCommand = nullptr;
    decltype(fake1394_frames_sent)* framesSent = nullptr;
    decltype(fake1394_output_plug)* outputPlug = nullptr;
    decltype(fake1394_set_camera_port)* cameraPort = nullptr;
    decltype(fake1394_set_interim)* interim = nullptr;
    std::shared_ptr<KQFireWireDVDevice> device;
};

TEST_F(FireWireBus, FindsTheCameraByItsROMAndTapeSubunitAndOnlyWhilePlugged)
{
    present(0);
    EXPECT_FALSE(device->bind()) << "the computer alone is no camera";
    present(1);
    // The test does not call bind() after plugging the camera in; the controller binds the device
    // itself, as isBound() then shows.
    KQAVController1394 avc(device);
    EXPECT_TRUE(avc.isConnected());
    EXPECT_TRUE(device->isBound());
}

TEST_F(FireWireBus, TransportCommandsTravelAsFCPFramesAndAreAnsweredByTheCamera)
{
    // A camera may first send INTERIM and give its real answer later. Both ways must end in the
    // same result, and each round uses a new device so that no binding carries over.
    for (const bool interimFirst : {false, true}) {
        SCOPED_TRACE(interimFirst ? "INTERIM first" : "answered at once");
        interim(interimFirst ? 1 : 0);
        rejects(0);
        auto camera = std::make_shared<KQFireWireDVDevice>();
        KQAVController1394 avc(camera);
        ASSERT_TRUE(avc.isConnected());
        EXPECT_TRUE(avc.play());
        EXPECT_EQ(transport(), 0xC375);
        // The last two bytes of the frame, c375, are the value the fake then reports as its
        // transport state.
        EXPECT_EQ(sentCommand().toHex(), "0020c375");
        EXPECT_TRUE(avc.stop());
        EXPECT_EQ(transport(), 0xC460);

        rejects(1);
        EXPECT_FALSE(avc.play()) << "a REJECTED answer is no success";
        // The rejected play leaves the transport where the earlier stop had put it.
        EXPECT_EQ(transport(), 0xC460);
    }
}

TEST_F(FireWireBus, StatusQueriesReadTheCamerasTimecodeAndTransport)
{
    KQAVController1394 avc(device);
    ASSERT_TRUE(avc.isConnected());
    setTimecode(1, 2, 3, 4);
    ASSERT_TRUE(avc.play());
    unsigned h = 0, m = 0, s = 0, f = 0;
    // The first readings may be taken before the camera's answer is in, so they are repeated until
    // all four parts match.
    EXPECT_TRUE(waitFor([&] {
        avc.currentTimeHours(h, m, s, f);
        return h == 1 && m == 2 && s == 3 && f == 4;
    })) << h
        << ":" << m << ":" << s << ":" << f;
    EXPECT_TRUE(waitFor([&] { return avc.transportButtons().playing; }));
    EXPECT_FALSE(avc.transportButtons().paused);
}

TEST_F(FireWireBus, AShortDVReceiveHandsOverTheCamerasFramesWholeAndInOrder)
{
    rqtest::DVFixture dv;
    dv.recordings = {rqtest::DVRecording{6, QDateTime(QDate(2004, 7, 1), QTime(12, 0)),
                                         rqtest::DVTimecodeValue{0, 10, 0, 0}}};
    const std::vector<QByteArray> tape = dv.frames();
    // The fake takes the tape as one run of equally long frames, given by the first frame's size
    // and the number of frames.
    QByteArray all;
    for (const QByteArray& frame : tape)
        all += frame;
    setTape(reinterpret_cast<const unsigned char*>(all.constData()), size_t(tape[0].size()), tape.size());

    // The camera on the first port, then on the second one (the stream is
    // taken on the port the camera was found on).
    for (const int port : {0, 1}) {
        SCOPED_TRACE(port);
        cameraPort(port);
        auto camera = std::make_shared<KQFireWireDVDevice>();
        KQAVController1394 avc(camera);
        ASSERT_TRUE(avc.isConnected());
        ASSERT_TRUE(avc.stop());
        // Set again for each port, since the comparison below expects the first frame received to
        // be tape[0].
        setTape(reinterpret_cast<const unsigned char*>(all.constData()), size_t(tape[0].size()), tape.size());
        // The stream is opened before the tape plays, so that the opening frames are not missed.
        ASSERT_TRUE(camera->startStream());
        ASSERT_TRUE(avc.play());
        std::vector<QByteArray> received;
        // Eight frames are more than the tape's six, so the wait also covers the wrap to the
        // start: frames 6 and 7 must equal tape[0] and tape[1].
        EXPECT_TRUE(waitFor([&] {
            EXPECT_TRUE(camera->takeFrames(received));
            return received.size() >= 8;
        }));
        // Bits 24 to 29 of the plug register count the point-to-point connections: one while
        // streaming, none after stopStream().
        EXPECT_EQ((outputPlug() >> 24) & 0x3F, 1u)
            << "a point-to-point connection to the camera's output plug";
        camera->stopStream();
        EXPECT_EQ((outputPlug() >> 24) & 0x3F, 0u) << "released when the stream stops";
        ASSERT_GE(received.size(), 8u);
        for (size_t i = 0; i < received.size(); ++i)
            ASSERT_EQ(received[i], tape[i % tape.size()]) << "frame " << i;
        EXPECT_EQ(camera->droppedFrames(), 0);
    }
}

TEST_F(FireWireBus, AnUnpluggedCameraAnswersNothingAndIsFoundAgainWhenPluggedBack)
{
    rqtest::DVFixture dv;
    const std::vector<QByteArray> tape = dv.frames();
    setTape(reinterpret_cast<const unsigned char*>(tape[0].constData()), size_t(tape[0].size()), 1);
    KQAVController1394 avc(device);
    ASSERT_TRUE(avc.isConnected());
    ASSERT_TRUE(device->startStream());
    ASSERT_TRUE(avc.play());
    // Proves that frames were flowing before the camera is pulled out; otherwise the check that
    // they stop would mean nothing.
    ASSERT_TRUE(waitFor([&] { return framesSent() > 2; }));

    present(0);
    EXPECT_FALSE(avc.stop()) << "no answer comes from a camera that is gone";
    QByteArray response;
    // A status answer kept from before may still be returned at first, so the query is repeated
    // until it times out.
    EXPECT_TRUE(waitFor([&] {
        return device->transaction(QByteArray::fromHex("0120d07f"), response) == DVDevice::Timeout;
    })) << "the latest status answer is dropped";
    // A count that stays the same for 100 ms shows that the sending has ended.
    const int sent = framesSent();
    QThread::msleep(100);
    EXPECT_EQ(framesSent(), sent) << "the stream stops";
    device->unbind();
    EXPECT_FALSE(device->bind());

    present(1);
    // The same device object binds again, and the controller made before the unplugging works
    // through it without being rebuilt.
    EXPECT_TRUE(device->bind());
    EXPECT_TRUE(avc.stop());
    EXPECT_EQ(transport(), 0xC460);
}

// Capture sound as the speakers would get it.
class Speakers : public RQNullAudioOutput {
public:
    explicit Speakers(std::shared_ptr<QByteArray> heard) : m_heard(std::move(heard))
    {
        setAcceptsSound(true);
    }
    // Reports 1 MiB free whatever was written, so the player is not held back by a full buffer.
    qint64 bytesFree() const override { return 1 << 20; }
    void write(const QByteArray& bytes) override { m_heard->append(bytes); }

private:
    // Shared with the test, which reads the sound after handing the output itself to the capture
    // code.
    std::shared_ptr<QByteArray> m_heard;
};

TEST_F(FireWireBus, RecordingFromTheCameraWritesItsFramesUnchangedAndPlaysItsSound)
{
    rqtest::DVFixture dv;
    dv.recordings = {rqtest::DVRecording{6, QDateTime(QDate(2004, 7, 1), QTime(12, 0)),
                                         rqtest::DVTimecodeValue{0, 10, 0, 0}}};
    std::vector<QByteArray> tape = dv.frames();
    // A 1000 Hz tone at 48000 samples a second has 48 samples to a period, so sample 12 reaches
    // the full 6000. The channel number is ignored, which gives every channel the same tone.
    rqtest::DVFixture::addSound(tape, 48000, [](qint64 n, int) {
        return std::int16_t(std::lround(6000 * std::sin(2 * M_PI * 1000 * double(n) / 48000)));
    });
    QByteArray all;
    for (const QByteArray& frame : tape)
        all += frame;
    setTape(reinterpret_cast<const unsigned char*>(all.constData()), size_t(tape[0].size()), tape.size());
    auto heard = std::make_shared<QByteArray>();
    KQCaptureSound::setOutputFactory([heard] { return std::make_unique<Speakers>(heard); });
    // The factory is shared by the whole process. The destructor puts it back even if an assertion
    // ends the test early, and since restore is declared before the controller, that happens after
    // the controller is gone.
    struct Restore {
        ~Restore() { KQCaptureSound::setOutputFactory(nullptr); }
    } restore;

    kqtest::RecordingDisplay display;
    kqtest::RecordingDelegate delegate;
    KQGrabberController controller(device);
    // Without timers nothing advances by itself; the loop below supplies the calls and keeps the
    // test independent of an event loop.
    controller.setUsesTimers(false);
    controller.setGrabberView(&display);
    controller.setDelegate(&delegate);
    ASSERT_TRUE(controller.isConnected());
    controller.record();
    // The window's ticks, by hand: the controller every 50 ms, the grabber's idle call every 10 ms.
    QElapsedTimer clock;
    clock.start();
    for (int tick = 0; clock.elapsed() < 1000; ++tick) {
        display.dirty = false;
        if (tick % 5 == 0)
            controller.maintain();
        // There may be no grabber at a given tick, so it is fetched and tested each time.
        if (KQSequenceGrabber* grabber = controller.grabber())
            grabber->captureIdle();
        QThread::msleep(10);
    }
    controller.stopRecording();
    controller.stop();

    ASSERT_EQ(delegate.files.size(), 1u);
    const QByteArray file = kqtest::readFile(delegate.files[0].path);
    const qsizetype size = tape[0].size();
    // DV frames have a fixed size, so any remainder would mean a frame was cut or something else
    // was written.
    ASSERT_EQ(file.size() % size, 0);
    ASSERT_GE(file.size() / size, 10) << "frames of about a second at the fake's pace";
    const QByteArray firstFrame = file.left(size);
    // Recording may begin at any frame of the looping tape. The first frame in the file tells
    // where, and the rest must follow from there with wrap-around: at offset 4, frame 2 of the
    // file is tape[0].
    const auto first = std::find(tape.begin(), tape.end(), firstFrame);
    ASSERT_NE(first, tape.end());
    const size_t offset = size_t(first - tape.begin());
    for (qsizetype k = 0; k < file.size() / size; ++k)
        ASSERT_EQ(file.mid(k * size, size), tape[(offset + size_t(k)) % tape.size()]) << "frame " << k;
    // The tape starts at 0:10:00 frame 0, and offset is below 6, so it serves directly as the
    // frame number.
    EXPECT_EQ(delegate.files[0].info.value("timecode_in").value<RQTimecode>(),
              RQTimecode(0, 10, 0, int(offset)));

    // At least ten frames' worth of sound: 1920 samples a frame, 48000 / 25, at 4 bytes for two
    // 16-bit channels.
    ASSERT_GE(heard->size(), 10 * 1920 * 4);
    const auto* samples = reinterpret_cast<const std::int16_t*>(heard->constData());
    // The tone's peak of 6000 comes out doubled. An exact match also shows that the peak samples
    // arrived without rounding or clipping.
    EXPECT_EQ(*std::max_element(samples, samples + heard->size() / 2), 12000) << "played at 2.0";
}

} // namespace

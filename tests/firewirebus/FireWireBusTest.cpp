#include "KQ/KQAVController1394.h"
#include "KQ/firewire/KQFireWireDVDevice.h"
#include "tests/support/dv/DVFixture.h"
#include "tests/support/fakeraw1394/FakeRaw1394.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <dlfcn.h>

#include <functional>

// The FireWire backend through the real libavc1394, librom1394 and
// libiec61883 over a fake libraw1394 that stands for one camera (CTest puts it
// first on the library path).
namespace {

template <typename F> F* fakeCall(const char* name)
{
    return reinterpret_cast<F*>(dlsym(RTLD_DEFAULT, name));
}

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
        ASSERT_TRUE(present) << "the fake libraw1394 is not loaded: run this test through CTest";
        setTape = fakeCall<decltype(fake1394_set_tape)>("fake1394_set_tape");
        setTimecode = fakeCall<decltype(fake1394_set_timecode)>("fake1394_set_timecode");
        rejects = fakeCall<decltype(fake1394_set_rejects_controls)>("fake1394_set_rejects_controls");
        transport = fakeCall<decltype(fake1394_transport)>("fake1394_transport");
        lastCommand = fakeCall<decltype(fake1394_last_command)>("fake1394_last_command");
        framesSent = fakeCall<decltype(fake1394_frames_sent)>("fake1394_frames_sent");
        outputPlug = fakeCall<decltype(fake1394_output_plug)>("fake1394_output_plug");
        present(1);
        rejects(0);
        device = std::make_shared<KQFireWireDVDevice>();
    }
    void TearDown() override
    {
        device.reset();
        if (present)
            present(1);
    }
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
    std::shared_ptr<KQFireWireDVDevice> device;
};

TEST_F(FireWireBus, FindsTheCameraByItsROMAndTapeSubunitAndOnlyWhilePlugged)
{
    present(0);
    EXPECT_FALSE(device->bind()) << "the computer alone is no camera";
    present(1);
    KQAVController1394 avc(device);
    EXPECT_TRUE(avc.isConnected());
    EXPECT_TRUE(device->isBound());
}

TEST_F(FireWireBus, TransportCommandsTravelAsFCPFramesAndAreAnsweredByTheCamera)
{
    KQAVController1394 avc(device);
    ASSERT_TRUE(avc.isConnected());
    EXPECT_TRUE(avc.play());
    EXPECT_EQ(transport(), 0xC375);
    EXPECT_EQ(sentCommand().toHex(), "0020c375");
    EXPECT_TRUE(avc.stop());
    EXPECT_EQ(transport(), 0xC460);

    rejects(1);
    EXPECT_FALSE(avc.play()) << "a REJECTED answer is no success";
    EXPECT_EQ(transport(), 0xC460);
}

TEST_F(FireWireBus, StatusQueriesReadTheCamerasTimecodeAndTransport)
{
    KQAVController1394 avc(device);
    ASSERT_TRUE(avc.isConnected());
    setTimecode(1, 2, 3, 4);
    ASSERT_TRUE(avc.play());
    unsigned h = 0, m = 0, s = 0, f = 0;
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
    QByteArray all;
    for (const QByteArray& frame : tape)
        all += frame;
    setTape(reinterpret_cast<const unsigned char*>(all.constData()), size_t(tape[0].size()), tape.size());

    KQAVController1394 avc(device);
    ASSERT_TRUE(avc.isConnected());
    ASSERT_TRUE(device->startStream());
    ASSERT_TRUE(avc.play());
    std::vector<QByteArray> received;
    EXPECT_TRUE(waitFor([&] {
        EXPECT_TRUE(device->takeFrames(received));
        return received.size() >= 8;
    }));
    EXPECT_EQ((outputPlug() >> 24) & 0x3F, 1u) << "a point-to-point connection to the camera's output plug";
    device->stopStream();
    EXPECT_EQ((outputPlug() >> 24) & 0x3F, 0u) << "released when the stream stops";
    ASSERT_GE(received.size(), 8u);
    for (size_t i = 0; i < received.size(); ++i)
        ASSERT_EQ(received[i], tape[i % tape.size()]) << "frame " << i;
    EXPECT_EQ(device->droppedFrames(), 0);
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
    ASSERT_TRUE(waitFor([&] { return framesSent() > 2; }));

    present(0);
    EXPECT_FALSE(avc.stop()) << "no answer comes from a camera that is gone";
    QByteArray response;
    EXPECT_TRUE(waitFor([&] {
        return device->transaction(QByteArray::fromHex("0120d07f"), response) == DVDevice::Timeout;
    })) << "the latest status answer is dropped";
    const int sent = framesSent();
    QThread::msleep(100);
    EXPECT_EQ(framesSent(), sent) << "the stream stops";
    device->unbind();
    EXPECT_FALSE(device->bind());

    present(1);
    EXPECT_TRUE(device->bind());
    EXPECT_TRUE(avc.stop());
    EXPECT_EQ(transport(), 0xC460);
}

} // namespace

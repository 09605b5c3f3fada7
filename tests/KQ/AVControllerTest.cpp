#include "KQ/DVDevice.h"
#include "KQ/KQAVController1394.h"
#include "KQ/KQAVController1394Delegate.h"
#include "KQ/KQVirtualDVDevice.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Records every command and answers each with the scripted response: the
// command echoed with the given response code, then any bytes set in tail.
class ScriptedDevice : public DVDevice {
public:
    bool bind() override { return bound = present; }
    void unbind() override { bound = false; }
    bool isBound() const override { return bound; }
    int transaction(const QByteArray& command, QByteArray& response) override
    {
        sent.push_back(command);
        if (error)
            return error;
        response = command;
        response[0] = char(code);
        for (int i = 0; i < tail.size(); ++i)
            response[response.size() - tail.size() + i] = tail[i];
        return 0;
    }
    bool startStream() override { return true; }
    void stopStream() override {}
    bool takeFrames(std::vector<QByteArray>&) override { return true; }
    void fire(Event event) { deliver(event); }

    bool present = true;
    bool bound = false;
    int error = 0;
    std::uint8_t code = 0x09;
    QByteArray tail;
    std::vector<QByteArray> sent;
};

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

TEST(AVController, TransportCommandsSendTheirFramesAndSucceedOnlyWhenAccepted)
{
    const std::vector<std::pair<bool (KQAVController1394::*)(), const char*>> commands{
        {&KQAVController1394::play, "0020c375"},
        {&KQAVController1394::playPause, "0020c37d"},
        {&KQAVController1394::playForwardFast, "0020c33f"},
        {&KQAVController1394::playReverseFast, "0020c34f"},
        {&KQAVController1394::fastForward, "0020c475"},
        {&KQAVController1394::rewind, "0020c465"},
        {&KQAVController1394::stop, "0020c460"},
    };
    auto device = std::make_shared<ScriptedDevice>();
    KQAVController1394 avc(device);
    for (const auto& [command, frame] : commands) {
        SCOPED_TRACE(frame);
        device->sent.clear();
        device->code = 0x09;
        EXPECT_TRUE((avc.*command)());
        ASSERT_EQ(device->sent.size(), 1u);
        EXPECT_EQ(device->sent[0], hex(frame));
        for (const std::uint8_t refused : {0x0A, 0x08, 0x0F}) { // REJECTED, NOT IMPLEMENTED, INTERIM
            device->code = refused;
            EXPECT_FALSE((avc.*command)());
        }
        device->error = DVDevice::Timeout;
        EXPECT_FALSE((avc.*command)());
        device->error = 0;
    }
    device->unbind();
    device->sent.clear();
    EXPECT_FALSE(avc.play());
    EXPECT_TRUE(device->sent.empty()) << "nothing is sent without a camera";
}

TEST(AVController, TransportStateTable)
{
    struct Row {
        std::uint8_t mode, state;
        KQTransportButtons flags; // playing, reverse, paused, rewinding, fastForwarding, stopped, recording
    };
    const std::vector<Row> rows{
        {0xC3, 0x75, {true, false, false, false, false, false, false}},
        {0xC3, 0x38, {true, false, false, false, false, false, false}},
        {0xC3, 0x7D, {true, false, true, false, false, false, false}},
        {0xC3, 0x6D, {true, true, true, false, false, false, false}},
        {0xC3, 0x65, {true, true, false, false, false, false, false}},
        {0xC3, 0x48, {true, true, false, false, false, false, false}},
        {0xC3, 0x3F, {true, false, false, false, true, false, false}},
        {0xC3, 0x31, {true, false, false, false, true, false, false}},
        {0xC3, 0x4F, {true, false, false, true, false, false, false}},
        {0xC4, 0x60, {false, false, false, false, false, true, false}},
        {0xC4, 0x75, {false, false, false, false, true, false, false}},
        {0xC4, 0x65, {false, false, false, true, false, false, false}},
        {0xC4, 0x45, {false, false, false, true, false, false, false}},
        {0xC2, 0x75, {false, false, false, false, false, false, true}},
        {0xC2, 0x7D, {false, false, true, false, false, false, true}},
        {0xC1, 0x60, {}},
    };
    auto device = std::make_shared<ScriptedDevice>();
    KQAVController1394 avc(device);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << int(row.mode) << " " << int(row.state));
        EXPECT_EQ(KQAVController1394::transportButtonsFor(row.mode, row.state), row.flags);
        device->code = 0x0C;
        device->tail = QByteArray().append(char(row.mode)).append(char(row.state));
        device->sent.clear();
        EXPECT_EQ(avc.transportButtons(), row.flags);
        EXPECT_EQ(device->sent.at(0), hex("0120d07f"));
        device->code = 0x0A; // a REJECTED answer is no state
        EXPECT_EQ(avc.transportButtons(), KQTransportButtons{});
    }
}

TEST(AVController, TimecodeIsReadFromStableAnswersWithTheFlagBitsMasked)
{
    auto device = std::make_shared<ScriptedDevice>();
    KQAVController1394 avc(device);
    struct Row {
        const char* tail; // frames, seconds, minutes, hours as sent by the camera
        std::uint8_t code;
        std::uint32_t packed;
        unsigned h, m, s, f;
    };
    const std::vector<Row> rows{
        {"04030201", 0x0C, 0x04030201, 1, 2, 3, 4},
        {"44030201", 0x0C, 0x04030201, 1, 2, 3, 4}, // NTSC drop-frame bit
        {"a9d9d9e3", 0x0C, 0x29595923, 23, 59, 59, 29},
        {"04030201", 0x0A, 0, 0, 0, 0, 0}, // REJECTED: no timecode, not 165:165:...
        {"04030201", 0x0F, 0, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tail);
        device->code = row.code;
        device->tail = hex(row.tail);
        device->sent.clear();
        unsigned h = 99, m = 99, s = 99, f = 99;
        EXPECT_EQ(avc.currentTimeHours(h, m, s, f), row.packed);
        EXPECT_EQ(device->sent.at(0), hex("01205171ffffffff"));
        EXPECT_EQ((std::vector<unsigned>{h, m, s, f}), (std::vector<unsigned>{row.h, row.m, row.s, row.f}));
    }
    device->sent.clear();
    avc.seekTime(1, 2, 3, 4);
    EXPECT_EQ(device->sent.at(0), hex("0020512004030201"));
}

class CountingDelegate : public KQAVController1394Delegate {
public:
    void avcDidConnect(KQAVController1394&) override { events += 'C'; }
    void avcDidDisconnect(KQAVController1394&) override { events += 'D'; }
    QString events;
};

TEST(AVController, PlugEventsRebindAndReportOnALaterPass)
{
    auto camera = std::make_shared<KQVirtualDVDevice>(std::vector<QByteArray>{QByteArray(144000, 0)});
    KQAVController1394 avc(camera);
    CountingDelegate delegate;
    avc.setDelegate(&delegate);
    EXPECT_TRUE(avc.isConnected());
    camera->unplug();
    EXPECT_EQ(delegate.events, "") << "reported on a later pass, never from inside the event";
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate.events, "D");
    EXPECT_FALSE(avc.isConnected());
    EXPECT_FALSE(avc.play());
    camera->plug();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate.events, "DC");
    EXPECT_TRUE(avc.isConnected());
    EXPECT_TRUE(avc.play());
}

} // namespace

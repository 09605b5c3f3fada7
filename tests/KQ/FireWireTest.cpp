#include "KQ/KQAVController1394.h"
#include "KQ/firewire/KQFireWireDVDevice.h"

#include <gtest/gtest.h>

namespace {

// This machine has no FireWire camera (and usually no bus): the backend binds
// nothing, says so without error, and every command answers "no camera".
TEST(FireWire, FindsNoCameraHereWithoutError)
{
    auto device = std::make_shared<KQFireWireDVDevice>();
    KQAVController1394 avc(device);
    EXPECT_FALSE(avc.isConnected());
    EXPECT_FALSE(avc.play());
    EXPECT_EQ(avc.currentTimecode(), 0u);
    EXPECT_EQ(avc.transportButtons(), KQTransportButtons{});
    QByteArray response;
    EXPECT_EQ(device->transaction(QByteArray::fromHex("0120d07f"), response), DVDevice::NoCamera);
    EXPECT_FALSE(device->startStream());
    std::vector<QByteArray> frames;
    EXPECT_TRUE(device->takeFrames(frames));
    EXPECT_TRUE(frames.empty());
}

} // namespace

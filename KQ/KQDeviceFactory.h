#pragma once

#include <functional>
#include <memory>

class DVDevice;

// The camera backend capture windows use: the virtual camera when the
// environment variable REELQUILL_VIRTUAL_CAMERA names a DV file or a folder of
// them, else the FireWire bus, else a backend without camera.
namespace KQDeviceFactory {

inline constexpr const char* VirtualCameraVariable = "REELQUILL_VIRTUAL_CAMERA";

std::shared_ptr<DVDevice> makeDevice();
// Replaces the choice above (tests); an empty function restores it.
void setFactory(std::function<std::shared_ptr<DVDevice>()> factory);

} // namespace KQDeviceFactory

#pragma once

#include <cstdint>

// What the grabber controller reports on every tick: the camera as it was
// read at the start of the tick, and whether a recording was asked for.
struct KQGrabberState {
    bool connected = false;
    std::uint32_t hours = 0;
    std::uint32_t minutes = 0;
    std::uint32_t seconds = 0;
    std::uint32_t frames = 0;
    bool playing = false;
    bool paused = false;
    bool rewinding = false;
    bool fastForwarding = false;
    bool stopped = false;
    bool importing = false;
};

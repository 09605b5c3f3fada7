#pragma once

#include <cstdint>

// The camera's transport as seven flags, read from its AV/C transport mode and
// state (see KQAVController1394::transportButtonsFor).
struct KQTransportButtons {
    bool playing = false;
    bool reverse = false;
    bool paused = false;
    bool rewinding = false;
    bool fastForwarding = false;
    bool stopped = false;
    bool recording = false;

    friend bool operator==(const KQTransportButtons&, const KQTransportButtons&) = default;
};

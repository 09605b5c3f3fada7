#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

class RQDiscLayout;

// What a burner says about the disc in it.
struct RQBurnMediaState {
    bool mediaIsPresent = false;
    bool mediaIsBlank = false;
    std::optional<qint64> freeBytes; // none without a disc

    bool operator==(const RQBurnMediaState&) const = default;
};

// A CD/DVD burner, or anything that takes a disc image the same way. Devices
// are told apart by their address, never by their name. Reading the media
// state and burning may block for seconds: both run off the main thread.
class RQBurnDevice {
public:
    using Progress = std::function<void(double fraction)>;

    virtual ~RQBurnDevice() = default;

    virtual QString address() const = 0;
    virtual QString displayName() const = 0;

    // Asks the drive; blocks.
    virtual RQBurnMediaState readMediaState() = 0;

    // Burns the layout as one data track, reporting progress from 0 to 1.
    // Returns an empty text when the disc was written completely, else what
    // went wrong (cancelled included). Blocks until the drive is done.
    virtual QString burn(const RQDiscLayout& layout, const Progress& progress, std::atomic<bool>& cancel) = 0;
};

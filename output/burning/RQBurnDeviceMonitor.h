#pragma once

#include "output/burning/RQBurnDevice.h"

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// One burner as last seen, with the state of its disc.
struct RQBurnDeviceSnapshot {
    std::shared_ptr<RQBurnDevice> device;
    RQBurnMediaState state;
};

// Watches the attached burners. libburn gives no notice of drives coming and
// going, so the monitor asks on a thread of its own every few seconds and hands
// each list to the main thread; asking blocks, and never happens while a burn
// holds the library. Made, used and destroyed on the main thread; destruction
// waits for a scan under way.
class RQBurnDeviceMonitor : public QObject {
    Q_OBJECT

public:
    // Lists the burners with their disc state; runs on the monitor's thread.
    // Nothing means "could not look now" (a burn holds the drives): no list
    // is delivered for that round.
    using Scanner = std::function<std::optional<std::vector<RQBurnDeviceSnapshot>>()>;
    using Delivery = std::function<void(const std::vector<RQBurnDeviceSnapshot>&)>;

    // The optical drives libburn finds, and the image-file pseudo-drive when
    // REELQUILL_BURN_IMAGE names a file.
    static Scanner systemScanner();

    explicit RQBurnDeviceMonitor(Scanner scanner = systemScanner(),
                                 std::chrono::milliseconds interval = std::chrono::seconds(3));
    ~RQBurnDeviceMonitor() override;

    // Scans at once, then at every interval; each list reaches the delivery
    // on the main thread.
    void start(Delivery delivery);
    // Asks for a scan now (after a burn, say).
    void rescan();

private:
    void run();

    Scanner m_scanner;
    std::chrono::milliseconds m_interval;
    Delivery m_delivery;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_rescan = false;
};

#include "output/burning/RQBurnDeviceMonitor.h"

#include "output/burning/RQLibburn.h"

#include <QHash>
#include <QPointer>

RQBurnDeviceMonitor::Scanner RQBurnDeviceMonitor::systemScanner()
{
    // Device objects are kept by address, so a burner stays the same object
    // from one scan to the next.
    auto known = std::make_shared<QHash<QString, std::shared_ptr<RQBurnDevice>>>();
    auto imageDevice = RQLibburn::imageFileDevice();
    return [known, imageDevice]() -> std::optional<std::vector<RQBurnDeviceSnapshot>> {
        if (!RQLibburn::initialize())
            return std::vector<RQBurnDeviceSnapshot>{};
        std::unique_lock busy(RQLibburn::lock(), std::try_to_lock);
        if (!busy.owns_lock())
            return std::nullopt;
        std::vector<RQBurnDeviceSnapshot> snapshots;
        for (const RQLibburn::DriveInfo& drive : RQLibburn::scanDrives()) {
            std::shared_ptr<RQBurnDevice>& device = (*known)[drive.address];
            if (!device)
                device = RQLibburn::makeDevice(drive.address, drive.displayName);
            snapshots.push_back({device, {}});
        }
        if (imageDevice)
            snapshots.push_back({imageDevice, {}});
        for (RQBurnDeviceSnapshot& snapshot : snapshots)
            snapshot.state = snapshot.device->readMediaState();
        return snapshots;
    };
}

RQBurnDeviceMonitor::RQBurnDeviceMonitor(Scanner scanner, std::chrono::milliseconds interval)
    : m_scanner(std::move(scanner)), m_interval(interval)
{
}

RQBurnDeviceMonitor::~RQBurnDeviceMonitor()
{
    {
        std::lock_guard guard(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void RQBurnDeviceMonitor::start(Delivery delivery)
{
    if (m_thread.joinable())
        return;
    m_delivery = std::move(delivery);
    m_thread = std::thread([this] { run(); });
}

void RQBurnDeviceMonitor::rescan()
{
    {
        std::lock_guard guard(m_mutex);
        m_rescan = true;
    }
    m_wake.notify_all();
}

void RQBurnDeviceMonitor::run()
{
    for (;;) {
        std::optional<std::vector<RQBurnDeviceSnapshot>> snapshots = m_scanner();
        // Queued on this object: dropped if the monitor is gone by then.
        if (snapshots)
            QMetaObject::invokeMethod(
                this,
                [this, snapshots = std::move(*snapshots)] {
                    if (m_delivery)
                        m_delivery(snapshots);
                },
                Qt::QueuedConnection);
        std::unique_lock guard(m_mutex);
        m_wake.wait_for(guard, m_interval, [this] { return m_stop || m_rescan; });
        if (m_stop)
            return;
        m_rescan = false;
    }
}

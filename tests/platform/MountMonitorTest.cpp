#include "platform/MountMonitor.h"

#include <gtest/gtest.h>

using platform::MountedVolume;
using platform::MountMonitor;

namespace {

struct FakeTable : platform::MountTableSource {
    explicit FakeTable(std::vector<MountedVolume>* table) : volumes(table) {}
    std::vector<MountedVolume> mountedVolumes() override { return *volumes; }
    std::vector<MountedVolume>* volumes;
};

} // namespace

TEST(MountMonitor, RemovableByDeviceOrMountRootAndAnnouncedAsTheTableChanges)
{
    std::vector<MountedVolume> table = {
        {"/", "/dev/sda1", false},
        {"/home", "/dev/sda2", false},
        {"/mnt/stick", "/dev/sdb1", true},
    };
    MountMonitor monitor(std::make_unique<FakeTable>(&table));
    monitor.setMountRoots({"/media/ann/", "/run/media/ann"});
    EXPECT_EQ(monitor.mountedRemovableMedia(), QStringList({"/mnt/stick"}));

    QStringList events;
    QObject::connect(&monitor, &MountMonitor::volumeMounted, [&](const QString& p) { events << "+" + p; });
    QObject::connect(&monitor, &MountMonitor::volumeUnmounted, [&](const QString& p) { events << "-" + p; });
    table.push_back({"/media/ann/Disc", "/dev/sr0", false});
    table.push_back({"/run/media/ann/Card/", "/dev/mmc0", false});
    table.push_back({"/media/annie/Other", "/dev/sdc1", false});  // not below a root
    monitor.refresh();
    EXPECT_EQ(events, QStringList({"+/media/ann/Disc", "+/run/media/ann/Card"}));
    events.clear();
    table.erase(table.begin() + 2);  // the stick goes
    monitor.refresh();
    monitor.refresh();  // nothing changed since
    EXPECT_EQ(events, QStringList({"-/mnt/stick"}));
}

TEST(MountMonitor, SystemTableIsReadable)
{
    const auto source = platform::MountTableSource::system();
    const auto volumes = source->mountedVolumes();
    EXPECT_FALSE(volumes.empty());
    MountMonitor monitor(platform::MountTableSource::system());
    monitor.refresh();  // no crash, no spurious change without roots
}

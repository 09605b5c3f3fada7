// The removable-volume monitor and the libmount mount-table source.
#include "platform/MountMonitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <libmount/libmount.h>

namespace platform {

namespace {

// "/sys/class/block/<name>/removable" holds "1" for removable media; a
// partition has no such file of its own, its disk (the parent folder) has.
bool blockDeviceIsRemovable(const QString& device)
{
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    const QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    QString folder = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    for (int level = 0; level < 2 && !folder.isEmpty(); ++level) {
        QFile flag(folder + QStringLiteral("/removable"));
        if (flag.open(QIODevice::ReadOnly))
            return flag.read(1) == "1";
        folder = QFileInfo(folder).path();
    }
    return false;
}

class LibmountSource : public MountTableSource {
public:
    LibmountSource()
    {
        m_monitor = mnt_new_monitor();
        if (m_monitor && mnt_monitor_enable_kernel(m_monitor, 1) == 0)
            m_fd = mnt_monitor_get_fd(m_monitor);
    }
    ~LibmountSource() override
    {
        if (m_monitor)
            mnt_unref_monitor(m_monitor);
    }

    std::vector<MountedVolume> mountedVolumes() override
    {
        std::vector<MountedVolume> volumes;
        libmnt_table* table = mnt_new_table();
        if (!table)
            return volumes;
        if (mnt_table_parse_mtab(table, nullptr) == 0) {
            libmnt_iter* iter = mnt_new_iter(MNT_ITER_FORWARD);
            libmnt_fs* fs = nullptr;
            while (iter && mnt_table_next_fs(table, iter, &fs) == 0) {
                const char* target = mnt_fs_get_target(fs);
                const char* source = mnt_fs_get_source(fs);
                if (!target)
                    continue;
                MountedVolume volume;
                volume.mountPoint = QString::fromLocal8Bit(target);
                volume.device = source ? QString::fromLocal8Bit(source) : QString();
                volume.removableDevice = blockDeviceIsRemovable(volume.device);
                volumes.push_back(volume);
            }
            mnt_free_iter(iter);
        }
        mnt_unref_table(table);
        return volumes;
    }

    int changeDescriptor() override { return m_fd; }

    void drainChanges() override
    {
        if (!m_monitor)
            return;
        while (mnt_monitor_next_change(m_monitor, nullptr, nullptr) == 0) {
        }
    }

private:
    libmnt_monitor* m_monitor = nullptr;
    int m_fd = -1;
};

} // namespace

std::unique_ptr<MountTableSource> MountTableSource::system()
{
    return std::make_unique<LibmountSource>();
}

MountMonitor::MountMonitor(std::unique_ptr<MountTableSource> source, QObject* parent)
    : QObject(parent), m_source(std::move(source))
{
    const int fd = m_source ? m_source->changeDescriptor() : -1;
    if (fd >= 0) {
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            m_source->drainChanges();
            refresh();
        });
    }
    m_removable = readRemovable();
}

MountMonitor::~MountMonitor() = default;

void MountMonitor::setMountRoots(const QStringList& roots)
{
    m_roots = roots;
    m_removable = readRemovable();
}

bool MountMonitor::isUnderMountRoot(const QString& mountPoint) const
{
    for (QString root : m_roots) {
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        if (mountPoint.startsWith(root) && mountPoint.size() > root.size())
            return true;
    }
    return false;
}

QStringList MountMonitor::readRemovable()
{
    QStringList removable;
    if (!m_source)
        return removable;
    for (const auto& volume : m_source->mountedVolumes()) {
        const QString point = QDir::cleanPath(volume.mountPoint);
        if (point == QLatin1String("/") || removable.contains(point))
            continue;
        if (volume.removableDevice || isUnderMountRoot(point))
            removable.append(point);
    }
    return removable;
}

void MountMonitor::refresh()
{
    const QStringList before = m_removable;
    m_removable = readRemovable();
    for (const QString& point : before) {
        if (!m_removable.contains(point))
            emit volumeUnmounted(point);
    }
    for (const QString& point : m_removable) {
        if (!before.contains(point))
            emit volumeMounted(point);
    }
}

} // namespace platform

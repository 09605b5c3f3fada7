#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace platform {

// One entry of the system's mount table.
struct MountedVolume {
    QString mountPoint;
    QString device;          // the mounted source ("/dev/sdb1"); may be empty
    bool removableDevice = false;  // the block device reports itself removable
};

// Where the mount table comes from. The system source reads it with libmount
// and offers libmount's monitor descriptor; a test source hands out a table of
// its own and calls MountMonitor::refresh() itself.
class MountTableSource {
public:
    virtual ~MountTableSource() = default;
    virtual std::vector<MountedVolume> mountedVolumes() = 0;
    // A descriptor that becomes readable when the table changes; -1 for none.
    virtual int changeDescriptor() { return -1; }
    // Consumes the pending change events after the descriptor fired.
    virtual void drainChanges() {}

    // The system's mount table (/proc/self/mountinfo through libmount).
    static std::unique_ptr<MountTableSource> system();
};

// Follows the mounted removable volumes: a volume counts as removable when
// its block device says so or when it is mounted under one of the mount roots
// (the desktop's media folders, "/media/<user>/" and "/run/media/<user>/",
// set by the caller). Every change of the table is compared with the last one
// seen; volumes that came or went are announced, in table order, on the
// thread that owns the monitor.
class MountMonitor : public QObject {
    Q_OBJECT
public:
    explicit MountMonitor(std::unique_ptr<MountTableSource> source, QObject* parent = nullptr);
    ~MountMonitor() override;

    // Each root ends in "/"; a volume mounted below one of them is removable.
    void setMountRoots(const QStringList& roots);
    QStringList mountRoots() const { return m_roots; }

    // Mount points of the removable volumes in the table last read.
    QStringList mountedRemovableMedia() const { return m_removable; }

    // Reads the table again and announces the differences.
    void refresh();

signals:
    void volumeMounted(const QString& mountPoint);
    void volumeUnmounted(const QString& mountPoint);

private:
    QStringList readRemovable();
    bool isUnderMountRoot(const QString& mountPoint) const;

    std::unique_ptr<MountTableSource> m_source;
    QSocketNotifier* m_notifier = nullptr;
    QStringList m_roots;
    QStringList m_removable;
};

} // namespace platform

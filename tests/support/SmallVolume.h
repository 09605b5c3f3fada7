#pragma once

#include <QString>
#include <QTemporaryDir>

namespace rqtest {

// A small file system of its own (a tmpfs mounted on a temporary folder) for
// tests of full disks and of files on another volume. Mounting needs the
// right to mount; without it isMounted() is false and the test skips.
class SmallVolume {
public:
    explicit SmallVolume(qint64 bytes);
    ~SmallVolume();
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;

    bool isMounted() const { return mounted_; }
    QString path() const { return folder_.path(); }
    QString filePath(const QString& name) const { return folder_.filePath(name); }
    // Fills what is left with one file, so the next write fails.
    void fill();

private:
    QTemporaryDir folder_;
    bool mounted_ = false;
};

} // namespace rqtest

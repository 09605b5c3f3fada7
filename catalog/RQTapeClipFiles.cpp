#include "catalog/RQTapeClipFiles.h"

#include <QMutex>

namespace {
QMutex& lock()
{
    static QMutex mutex;
    return mutex;
}
std::shared_ptr<RQTapeClipFiles>& installed()
{
    static std::shared_ptr<RQTapeClipFiles> files;
    return files;
}
} // namespace

std::shared_ptr<RQTapeClipFiles> RQTapeClipFiles::current()
{
    QMutexLocker locker(&lock());
    return installed();
}

void RQTapeClipFiles::install(const std::shared_ptr<RQTapeClipFiles>& files)
{
    QMutexLocker locker(&lock());
    installed() = files;
}

#include "platform/FileCreationDate.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

QDateTime FileCreationDate::ofFile(const QString& path, bool followLinks)
{
    if (path.isEmpty())
        return {};
    const QByteArray native = QFile::encodeName(path);
    struct statx info {};
    const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    if (statx(AT_FDCWD, native.constData(), flags, STATX_BTIME | STATX_MTIME, &info) != 0)
        return {};
    qint64 seconds = 0;
    if (info.stx_mask & STATX_BTIME)
        seconds = info.stx_btime.tv_sec;
    else if (info.stx_mask & STATX_MTIME)
        seconds = info.stx_mtime.tv_sec;
    else
        return {};
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

bool FileCreationDate::isSame(const QDateTime& a, const QDateTime& b)
{
    return a.isValid() && b.isValid() && a.toSecsSinceEpoch() == b.toSecsSinceEpoch();
}

} // namespace platform

#include "platform/Trash.h"

#include <QFile>
#include <QFileInfo>

namespace platform {

bool Trash::moveToTrash(const QString& path, QString* error, QString* trashedPath)
{
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("no such file: %1").arg(path);
        return false;
    }
    QString where;
    // Qt follows the freedesktop.org trash specification on Linux.
    if (!QFile::moveToTrash(path, &where)) {
        if (error)
            *error = QStringLiteral("could not move %1 to the trash").arg(path);
        return false;
    }
    if (trashedPath)
        *trashedPath = where;
    return true;
}

} // namespace platform

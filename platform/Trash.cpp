// The user's trash as the freedesktop.org trash specification lays it out:
// "<data home>/Trash/files/<name>" holds the entry, "info/<name>.trashinfo"
// where it came from and when, so a file manager can put it back.
#include "platform/Trash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace platform {

namespace {

QString trashFolder()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/Trash");
}

bool makePrivateFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

bool Trash::moveToTrash(const QString& path, QString* error, QString* trashedPath)
{
    const auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    const QFileInfo info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return fail(QStringLiteral("no such file: %1").arg(path));
    const QString trash = trashFolder();
    if (!makePrivateFolder(trash + QStringLiteral("/files")) || !makePrivateFolder(trash + QStringLiteral("/info")))
        return fail(QStringLiteral("the trash folder %1 cannot be made").arg(trash));

    const QString absolute = info.absoluteFilePath();
    const QString base = info.fileName();
    // The information file is made first and exclusively: it reserves the name.
    for (int n = 1; n < 10000; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1.%2").arg(base).arg(n);
        const QString target = trash + QStringLiteral("/files/") + name;
        QFile infoFile(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink() || !infoFile.open(QIODevice::NewOnly))
            continue;
        const QByteArray text = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(absolute, "/") + "\nDeletionDate="
                                + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + "\n";
        const bool written = infoFile.write(text) == text.size();
        infoFile.close();
        if (!written || !QFile::rename(absolute, target)) {
            infoFile.remove();
            return fail(QStringLiteral("could not move %1 to the trash").arg(path));
        }
        if (trashedPath)
            *trashedPath = target;
        return true;
    }
    return fail(QStringLiteral("no free name in the trash for %1").arg(path));
}

} // namespace platform

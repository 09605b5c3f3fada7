/*
 * Creates folder chains one level at a time and answers empty file codes.
 */
#include "catalog/files/ZRFileManagerExtensions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool ZRFileManagerExtensions::mkdirsAtPath(const QString& path,
                                           std::optional<QFileDevice::Permissions> permissions)
{
    if (path.isEmpty())
        return false;
    const QFileInfo target(path);
    if (target.exists())
        return target.isDir();

    // The path and its parents, topmost first.
    QStringList chain;
    QString current = QDir::cleanPath(path);
    // "/a/b/c" yields "/a", "/a/b" and "/a/b/c"; the walk ends when nothing is left before the
    // first slash, and a relative path ends at its first component.
    while (!current.isEmpty() && current != QLatin1String("/") && current != QLatin1String(".")) {
        chain.prepend(current);
        const qsizetype slash = current.lastIndexOf(QLatin1Char('/'));
        current = slash < 0 ? QString() : current.left(slash);
    }
    for (const QString& folder : chain) {
        const QFileInfo info(folder);
        if (info.exists()) {
            if (!info.isDir())
                return false;
            continue;
        }
        if (!QDir().mkdir(folder))
            return false;
        // Folders that already existed keep their permissions. Setting them after mkdir() keeps
        // the umask out of it, and a failure here does not change the result.
        if (permissions)
            QFile::setPermissions(folder, *permissions);
    }
    return true;
}

QString ZRFileManagerExtensions::fileHFSCreatorCodeAsStringAtPath(const QString&)
{
    return {};
}

QString ZRFileManagerExtensions::fileHFSTypeCodeAsStringAtPath(const QString&)
{
    return {};
}

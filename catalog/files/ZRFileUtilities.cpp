/*
 * Shortens paths on removable volumes for display and takes the slashes out of names. The mount
 * roots are built once from the login name, can be replaced as a whole, and are copied out under
 * their lock, so readers work on a list of their own.
 */
#include "catalog/files/ZRFileUtilities.h"

#include <QMutex>

#include <pwd.h>
#include <unistd.h>

namespace {

QString loginName()
{
    // The account entry of the effective user comes first; USER is only the fallback.
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name && *entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

struct MountRoots {
    QMutex lock;
    QStringList roots;
    MountRoots()
    {
        const QString user = loginName();
        // Without a user name the roots would read "/media//", so the list stays empty.
        if (!user.isEmpty())
            roots = {QStringLiteral("/media/%1/").arg(user), QStringLiteral("/run/media/%1/").arg(user)};
    }
};

MountRoots& mountRoots()
{
    static MountRoots roots;
    return roots;
}

} // namespace

QStringList ZRFileUtilities::removableMountRoots()
{
    MountRoots& roots = mountRoots();
    QMutexLocker locker(&roots.lock);
    return roots.roots;
}

void ZRFileUtilities::setRemovableMountRoots(const QStringList& roots)
{
    QStringList normalized;
    for (QString root : roots) {
        // As a root, "/" would match every absolute path and strip its leading slash.
        if (root.isEmpty() || root == QLatin1String("/"))
            continue;
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        normalized.append(root);
    }
    MountRoots& state = mountRoots();
    QMutexLocker locker(&state.lock);
    state.roots = normalized;
}

QString ZRFileUtilities::userDisplayablePath(const QString& path)
{
    for (const QString& root : removableMountRoots()) {
        if (path.startsWith(root))
            return path.mid(root.size());
    }
    return path;
}

QString ZRFileUtilities::filesytemFriendlyName(const QString& name)
{
    if (!name.contains(QLatin1Char('/')))
        return name;
    QString friendly = name;
    return friendly.replace(QLatin1Char('/'), QLatin1Char('-'));
}

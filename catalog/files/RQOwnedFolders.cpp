/*
 * Answers whether a path may be deleted or moved by comparing it, links resolved, with the
 * resolved form of each owned folder. allows() adds a log line to the answer of contains(), which
 * gathers its folders from the preferences, the registered list and the caller. The registered
 * list is shared by the whole process and reached under its mutex; nothing here touches the files
 * themselves.
 */
#include "catalog/files/RQOwnedFolders.h"

#include "catalog/support/Prefs.h"
#include "catalog/support/RQLogger.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace {

QMutex& registeredMutex()
{
    static QMutex mutex;
    return mutex;
}

QStringList& registeredFolders()
{
    static QStringList folders;
    return folders;
}

// The path with every link resolved; for a path that does not exist (yet),
// its folder resolved and its name appended. Empty when neither resolves.
QString resolved(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    if (info.isSymLink())
        return {}; // a dangling link leads nowhere we can check
    // Only the last component may be missing: "/tapes/link/new.dv" with link leading to "/b" gives
    // "/b/new.dv", while a missing parent folder gives an empty result.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString name = info.fileName();
    // A name of ".." would step out of the resolved folder once appended.
    if (folder.isEmpty() || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return QDir(folder).filePath(name);
}

bool isStrictlyInside(const QString& path, const QString& folder)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    // The closing slash keeps "/tapes2/a" from matching the folder "/tapes".
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix) && path.size() > prefix.size();
}

} // namespace

QStringList RQOwnedFolders::folders(const QStringList& extraFolders)
{
    QStringList all;
    all.append(Prefs::sharedPrefs().catalogLocation());
    all.append(Prefs::sharedPrefs().captureFolderPaths());
    {
        QMutexLocker lock(&registeredMutex());
        all.append(registeredFolders());
    }
    all.append(extraFolders);
    all.removeAll(QString());
    all.removeDuplicates();
    return all;
}

bool RQOwnedFolders::contains(const QString& path, const QStringList& extraFolders)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    const QString target = resolved(path);
    if (target.isEmpty())
        return false;
    for (const QString& folder : folders(extraFolders)) {
        // A folder that does not exist has an empty canonical path and so matches nothing.
        if (isStrictlyInside(target, QFileInfo(folder).canonicalFilePath()))
            return true;
    }
    return false;
}

bool RQOwnedFolders::allows(const QString& what, const QString& path, const QStringList& extraFolders)
{
    if (contains(path, extraFolders))
        return true;
    QString shown = path;
    shown.replace(QChar(0), QStringLiteral("\\0"));
    // Both texts go into one arg() call, so a placeholder such as "%2" inside an inserted text
    // stays as it is.
    RQLogger::appendln(QStringLiteral("Did not %1 '%2': it is outside the catalog, tape and capture folders.")
                           .arg(what, shown));
    return false;
}

void RQOwnedFolders::addFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    QMutexLocker lock(&registeredMutex());
    if (!registeredFolders().contains(folder))
        registeredFolders().append(folder);
}

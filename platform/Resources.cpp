#include "platform/Resources.h"

#include <QFileInfo>
#include <QMutex>

namespace platform {

namespace {

QMutex& overrideLock()
{
    static QMutex lock;
    return lock;
}

QStringList& overrideFolders()
{
    static QStringList folders;
    return folders;
}

} // namespace

QStringList Resources::searchPaths()
{
    QMutexLocker locker(&overrideLock());
    if (!overrideFolders().isEmpty())
        return overrideFolders();
    return {QStringLiteral(":/data"),    QStringLiteral(":/images"), QStringLiteral(":/strings"),
            QStringLiteral(":/presets"), QStringLiteral(":/help"),   QStringLiteral(":/")};
}

void Resources::setSearchPathOverride(const QStringList& folders)
{
    QMutexLocker locker(&overrideLock());
    overrideFolders() = folders;
}

QString Resources::pathForResource(const QString& name, const QString& type)
{
    if (name.isEmpty())
        return {};
    const QString fileName = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    for (const QString& folder : searchPaths()) {
        const QString candidate =
            folder.endsWith(QLatin1Char('/')) ? folder + fileName : folder + QLatin1Char('/') + fileName;
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

} // namespace platform

/*
 * Loads and saves a set of print options as a property list, with subclasses supplying the file
 * name and the conversion to and from a dictionary. A change queues the notice, if one is named,
 * and then writes the whole file again.
 */
#include "output/printing/RQAbstractPrintingOptions.h"

#include "catalog/support/RQLogger.h"
#include "platform/NotificationQueue.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

void RQAbstractPrintingOptions::load()
{
    // Defaults apply only when no file is found. An existing file counts as read even if its
    // dictionary is empty, so readFromDictionary() must cope with missing keys.
    if (!readOptionsFromFile())
        useDefaultOptionValues();
}

QString RQAbstractPrintingOptions::saveOptionsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

bool RQAbstractPrintingOptions::readOptionsFromFile()
{
    const QString folder = saveOptionsFolder();
    const QString name = saveOptionsFilename();
    if (folder.isEmpty() || name.isEmpty())
        return false;
    const QString path = QDir(folder).filePath(name);
    if (!QFileInfo::exists(path))
        return false;
    readFromDictionary(platform::PropertyList::readFile(path).toMap());
    return true;
}

bool RQAbstractPrintingOptions::saveOptionsToFile() const
{
    const QString folder = saveOptionsFolder();
    if (folder.isEmpty() || saveOptionsFilename().isEmpty())
        return false;
    // mkpath() also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        RQLogger::appendln(QStringLiteral("Could not create folder for saving options: '%1'").arg(folder));
        return false;
    }
    QVariantMap dictionary;
    writeToDictionary(dictionary);
    const QString path = QDir(folder).filePath(saveOptionsFilename());
    QString error;
    if (!platform::PropertyList::writeFile(dictionary, path, platform::PropertyList::Format::Xml, &error)) {
        RQLogger::appendln(QStringLiteral("Could not save the print options '%1': %2").arg(path, error));
        return false;
    }
    return true;
}

void RQAbstractPrintingOptions::didChange()
{
    const QString name = didChangeNotificationName();
    // The notice carries a shared pointer to this object, so a class that names one must already
    // be held by a shared_ptr when it changes, which rules out its constructor.
    if (!name.isEmpty())
        platform::NotificationQueue::defaultQueue().enqueueCoalescingOnName(
            {name, shared_from_this(), {}, {}, {}});
    saveOptionsToFile();
}

bool RQAbstractPrintingOptions::boolValue(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    // Flags stored as numbers are accepted: 1 is true, 0 is false, and an absent key converts to
    // 0.
    return value.typeId() == QMetaType::Bool ? value.toBool() : value.toLongLong() != 0;
}

int RQAbstractPrintingOptions::clampedInteger(const QVariantMap& map, const QString& key, int low, int high)
{
    bool ok = false;
    const qlonglong value = map.value(key).toLongLong(&ok);
    // A missing or unreadable value becomes 0 and is then clamped: for a range of 1 to 20, absent
    // gives 1 and 500 gives 20. Clamping in 64 bits before the cast keeps large numbers from
    // wrapping.
    return int(std::clamp<qlonglong>(ok ? value : 0, low, high));
}

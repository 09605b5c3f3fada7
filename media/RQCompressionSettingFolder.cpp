#include "media/RQCompressionSettingFolder.h"

#include "media/RQMediaEnvironment.h"
#include "platform/Localization.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

RQCompressionSettingFolderPtr
RQCompressionSettingFolder::compressionSettingFolderWithPath(const QString& path, bool isSystemFolder)
{
    return std::make_shared<RQCompressionSettingFolder>(path, isSystemFolder);
}

RQCompressionSettingFolder::RQCompressionSettingFolder(const QString& path, bool isSystemFolder)
    : m_path(path), m_isSystemFolder(isSystemFolder)
{
}

std::vector<RQCompressionSettingPtr> RQCompressionSettingFolder::compressionSettings()
{
    std::lock_guard lock(m_mutex);
    if (m_compressionSettings)
        return *m_compressionSettings;
    std::vector<RQCompressionSettingPtr> settings;
    const QDir folder(m_path);
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries) {
        if (QFileInfo(entry).suffix() != RQCompressionSetting::kFileExtension)
            continue;
        const QString path = folder.filePath(entry);
        auto setting = m_isSystemFolder ? RQCompressionSetting::systemSettingWithPath(path)
                                        : RQCompressionSetting::nonSystemSettingWithPath(path);
        if (setting)
            settings.push_back(std::move(setting));
        else
            RQMediaEnvironment::console(
                QStringLiteral("Could not create compression setting for file at path '%1'").arg(path));
    }
    std::stable_sort(settings.begin(), settings.end(), &RQCompressionSetting::compareByOrdering);
    m_compressionSettings = settings;
    return settings;
}

RQCompressionSettingPtr RQCompressionSettingFolder::createNewCompressionSettingWithType(qint32 type)
{
    const QString baseName = platform::tr("Custom Setting");
    const QDir folder(m_path);
    QString name = baseName;
    for (int number = 1;
         QFileInfo::exists(folder.filePath(name + QLatin1Char('.') + RQCompressionSetting::kFileExtension));
         ++number)
        name = QStringLiteral("%1 %2").arg(baseName, QString::number(number));

    auto setting = RQCompressionSetting::newNonSystemSettingWithPath(
        folder.filePath(name + QLatin1Char('.') + RQCompressionSetting::kFileExtension), type);
    setting->setName(name);
    setting->setSettingType(type);
    std::lock_guard lock(m_mutex);
    if (m_compressionSettings)
        m_compressionSettings->push_back(setting);
    return setting;
}

#include "media/RQCompressionSettingManager.h"

#include "catalog/support/Prefs.h"
#include "media/RQMediaEnvironment.h"
#include "platform/Localization.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>

RQCompressionSettingManager& RQCompressionSettingManager::sharedManager()
{
    static RQCompressionSettingManager manager(systemSettingsFolderPath(), defaultUserSettingsFolderPath());
    return manager;
}

QString RQCompressionSettingManager::systemSettingsFolderPath()
{
    return QStringLiteral(":/presets");
}

QString RQCompressionSettingManager::defaultUserSettingsFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/Compression Settings");
}

RQCompressionSettingManager::RQCompressionSettingManager(const QString& systemFolderPath,
                                                         const QString& userFolderPath)
    : m_systemFolderPath(systemFolderPath), m_userFolderPath(userFolderPath)
{
}

std::vector<RQCompressionSettingPtr> RQCompressionSettingManager::compressionSettings()
{
    std::lock_guard lock(m_mutex);
    if (m_compressionSettings)
        return *m_compressionSettings;
    if (m_compressionSettingFolders.empty()) {
        m_compressionSettingFolders.push_back(
            RQCompressionSettingFolder::compressionSettingFolderWithPath(m_systemFolderPath, true));
        if (!QDir().mkpath(m_userFolderPath))
            RQMediaEnvironment::console(QStringLiteral(
                "Unable to create 'Compression Settings' folder in user application support folder"));
        m_userAppSupportFolder =
            RQCompressionSettingFolder::compressionSettingFolderWithPath(m_userFolderPath, false);
        m_compressionSettingFolders.push_back(m_userAppSupportFolder);
    }
    std::vector<RQCompressionSettingPtr> all;
    for (const auto& folder : m_compressionSettingFolders) {
        const auto settings = folder->compressionSettings();
        all.insert(all.end(), settings.begin(), settings.end());
    }
    m_compressionSettings = all;
    return all;
}

RQCompressionSettingFolderPtr RQCompressionSettingManager::userAppSupportSettingsFolder()
{
    std::lock_guard lock(m_mutex);
    return m_userAppSupportFolder;
}

void RQCompressionSettingManager::removeCachedCompressionSettings()
{
    std::lock_guard lock(m_mutex);
    m_compressionSettings.reset();
    m_compressionSettingFolders.clear();
    m_userAppSupportFolder.reset();
}

void RQCompressionSettingManager::deleteCompressionSetting(const RQCompressionSettingPtr& setting)
{
    if (!setting)
        return;
    std::lock_guard lock(m_mutex);
    setting->deleteSettingsFile();
    if (m_compressionSettings)
        std::erase(*m_compressionSettings, setting);
    removeCachedCompressionSettings();
}

RQCompressionSettingPtr RQCompressionSettingManager::compressionSettingWithName(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    const auto settings = compressionSettings();
    const auto found =
        std::find_if(settings.begin(), settings.end(),
                     [&name](const RQCompressionSettingPtr& setting) { return setting->name() == name; });
    return found != settings.end() ? *found : nullptr;
}

RQCompressionSettingPtr RQCompressionSettingManager::selectedCompressionSetting()
{
    const QString candidates[] = {
        Prefs::sharedPrefs().compressionQuality(),
        platform::tr("Medium (H.264 15fps)"),
        QStringLiteral("Medium (H.264 15fps)"),
        platform::tr("Medium (mp4)"),
        QStringLiteral("Medium (mp4)"),
    };
    std::lock_guard lock(m_mutex);
    for (const QString& name : candidates) {
        if (auto setting = compressionSettingWithName(name))
            return setting;
    }
    return nullptr;
}

void RQCompressionSettingManager::setSelectedCompressionSetting(const RQCompressionSettingPtr& setting)
{
    if (setting)
        Prefs::sharedPrefs().setCompressionQuality(setting->name());
}

#pragma once

#include "media/RQCompressionSettingFolder.h"

#include <mutex>
#include <optional>

// Every compression setting: the application's presets (read-only) first, in
// their order, then the user's own from the "Compression Settings" folder of
// the application data folder, in theirs. The lists are cached until
// removeCachedCompressionSettings(). The selected setting is kept by name in
// the CompressionQuality preference. Any thread may ask.
class RQCompressionSettingManager {
public:
    static RQCompressionSettingManager& sharedManager();
    // The preset folder of the resources (":/presets").
    static QString systemSettingsFolderPath();
    // "<application data folder>/Compression Settings".
    static QString defaultUserSettingsFolderPath();

    RQCompressionSettingManager(const QString& systemFolderPath, const QString& userFolderPath);

    std::vector<RQCompressionSettingPtr> compressionSettings();
    // The user folder; null until compressionSettings() has made it.
    RQCompressionSettingFolderPtr userAppSupportSettingsFolder();
    // Drops the list and the folders, so the next call reads both folders again.
    void removeCachedCompressionSettings();
    void deleteCompressionSetting(const RQCompressionSettingPtr& setting);

    // The first setting named by the preference, else "Medium (H.264 15fps)",
    // else "Medium (mp4)" (each localized, then as written); null when none exists.
    RQCompressionSettingPtr selectedCompressionSetting();
    void setSelectedCompressionSetting(const RQCompressionSettingPtr& setting);

private:
    RQCompressionSettingPtr compressionSettingWithName(const QString& name);

    QString m_systemFolderPath;
    QString m_userFolderPath;
    std::recursive_mutex m_mutex;
    std::vector<RQCompressionSettingFolderPtr> m_compressionSettingFolders;
    RQCompressionSettingFolderPtr m_userAppSupportFolder;
    std::optional<std::vector<RQCompressionSettingPtr>> m_compressionSettings;
};

#pragma once

#include "media/RQCompressionSetting.h"

#include <mutex>
#include <optional>
#include <vector>

// The "*.compressSetting" files of one folder, loaded on first use and sorted
// by ordering (files of equal ordering in file-name order).
class RQCompressionSettingFolder : public platform::Object {
public:
    static std::shared_ptr<RQCompressionSettingFolder> compressionSettingFolderWithPath(const QString& path,
                                                                                        bool isSystemFolder);

    RQCompressionSettingFolder(const QString& path, bool isSystemFolder);

    QString path() const { return m_path; }
    bool isSystemFolder() const { return m_isSystemFolder; }
    std::vector<RQCompressionSettingPtr> compressionSettings();

    // A new user setting named "Custom Setting" (or "Custom Setting 1", 2, ...:
    // the first whose file does not exist yet), written at once.
    RQCompressionSettingPtr createNewCompressionSettingWithType(qint32 type);

private:
    QString m_path;
    bool m_isSystemFolder;
    std::mutex m_mutex;
    std::optional<std::vector<RQCompressionSettingPtr>> m_compressionSettings;
};

using RQCompressionSettingFolderPtr = std::shared_ptr<RQCompressionSettingFolder>;

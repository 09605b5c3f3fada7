#pragma once

#include "media/RQMovieExporter.h"
#include "platform/Object.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

// A named recipe for a clip's compressed preview movie: which exporter makes it
// and that exporter's settings (an atom container, see ExportSettings.h).
//
// The file, a property-list dictionary with the extension "compressSetting":
//   "name" (string), "ordering" (number, 500 when never set), "settings" (data,
//   when present), "type" (integer: 0 prefers the MPEG-4 exporter, any other
//   value the movie exporter); read but never written: "compressionSettingClassName",
//   "minimumQuickTimeVersion" and the keys a subclass reads.
// System settings (the application's own presets) are never written; a user
// setting's file is rewritten on every rename and every new settings data.
class RQCompressionSetting : public platform::Object {
public:
    static constexpr int kDefaultOrdering = 500;
    static inline const QString kFileExtension = QStringLiteral("compressSetting");

    // The setting in a file; null (and a log line) when it cannot be read.
    static std::shared_ptr<RQCompressionSetting> systemSettingWithPath(const QString& path);
    static std::shared_ptr<RQCompressionSetting> nonSystemSettingWithPath(const QString& path);
    // A new empty setting; nothing is written yet.
    static std::shared_ptr<RQCompressionSetting> newSystemSettingWithPath(const QString& path, qint32 type);
    static std::shared_ptr<RQCompressionSetting> newNonSystemSettingWithPath(const QString& path,
                                                                             qint32 type);

    RQCompressionSetting() = default;

    bool isSystemSetting() const { return m_isSystemSetting; }
    QString settingPath() const { return m_settingPath; }
    QString name() const { return m_name; }
    qint32 settingType() const { return m_settingType; }
    // Null when the setting has no exporter settings.
    QByteArray settingsData() const { return m_settingsData; }
    int ordering() const { return m_ordering.value_or(kDefaultOrdering); }

    // Both save when the value changed.
    void setName(const QString& name);
    void setSettingsData(const QByteArray& data);
    void setSettingType(qint32 type) { m_settingType = type; }
    void setOrdering(int ordering) { m_ordering = ordering; }

    // User settings only; false when writing failed (logged). A system setting answers true.
    bool save() const;
    // User settings only: removes the file; a failure is logged.
    void deleteSettingsFile() const;

    static bool compareByOrdering(const std::shared_ptr<RQCompressionSetting>& a,
                                  const std::shared_ptr<RQCompressionSetting>& b);

    virtual QString compressedMovieExtension() const { return QStringLiteral("mov"); }
    virtual bool providesExportComponent() const { return false; }
    // The exporter the setting brings itself; none when it brings none or it is not available.
    virtual std::optional<RQMovieExporter::Kind> exportComponent() const { return std::nullopt; }
    virtual bool configuresComponentInstance() const { return false; }
    virtual void configureComponentInstance(RQMovieExporter& exporter) const {}
    // Subclasses read their own keys of the file here.
    virtual void takeAdditonalSettingsFromDictionary(const QVariantMap& dictionary) {}

    // Four display texts: "fps", "keyFrameRate", "compressor", "dimensions";
    // empty when there are no exporter settings.
    virtual QVariantMap settingsDictionary() const;

private:
    static std::shared_ptr<RQCompressionSetting> createFromDictionaryPath(const QString& path,
                                                                          bool isSystemSetting);

    bool m_isSystemSetting = false;
    QString m_settingPath;
    QString m_name;
    qint32 m_settingType = 0;
    QByteArray m_settingsData;
    std::optional<qint64> m_ordering;
};

using RQCompressionSettingPtr = std::shared_ptr<RQCompressionSetting>;

#pragma once

#include "media/RQCompressionSetting.h"

// A preset of the fitted H.264 exporter: no stored exporter settings, only the
// preset's four-character code ("compressKey" in the file: "ApTV", "IpdB" or
// "IpdS"), which picks the box the picture is fitted into. Writes ".mp4" files.
class RQElgatoCompressionSetting : public RQCompressionSetting {
public:
    QString compressKey() const { return m_compressKey; }
    void setCompressKey(const QString& key) { m_compressKey = key; }

    QString compressedMovieExtension() const override { return QStringLiteral("mp4"); }
    bool providesExportComponent() const override { return true; }
    std::optional<RQMovieExporter::Kind> exportComponent() const override;
    bool configuresComponentInstance() const override { return true; }
    // Puts the preset code into the exporter's top-level 'TPst' atom (ID 1) when it has one.
    void configureComponentInstance(RQMovieExporter& exporter) const override;
    void takeAdditonalSettingsFromDictionary(const QVariantMap& dictionary) override;
    // Not localized: "compressor" "H.264", "fps" "original fps", "keyFrameRate"
    // empty, "dimensions" the box of the preset ("800x600 max") or "unknown".
    QVariantMap settingsDictionary() const override;

private:
    QString m_compressKey;
};

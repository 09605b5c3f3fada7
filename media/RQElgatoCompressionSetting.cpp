#include "media/RQElgatoCompressionSetting.h"

std::optional<RQMovieExporter::Kind> RQElgatoCompressionSetting::exportComponent() const
{
    if (!RQMovieExporter::isAvailable(RQMovieExporter::Kind::FittedH264))
        return std::nullopt;
    return RQMovieExporter::Kind::FittedH264;
}

void RQElgatoCompressionSetting::configureComponentInstance(RQMovieExporter& exporter) const
{
    QTAtomContainer settings = exporter.exportSettings();
    QTAtomContainer::Atom* preset = QTAtomContainer::findIn(settings.atoms(), RQMovieExporter::kPresetAtom);
    if (!preset)
        return;
    // A four-character code's bytes in big-endian order are its characters.
    preset->data = m_compressKey.toLatin1().leftJustified(4, ' ', true);
    exporter.setExportSettings(std::move(settings));
}

void RQElgatoCompressionSetting::takeAdditonalSettingsFromDictionary(const QVariantMap& dictionary)
{
    m_compressKey = dictionary.value(QStringLiteral("compressKey")).toString();
}

QVariantMap RQElgatoCompressionSetting::settingsDictionary() const
{
    QString dimensions = QStringLiteral("unknown");
    if (m_compressKey == QLatin1String("ApTV"))
        dimensions = QStringLiteral("800x600 max");
    else if (m_compressKey == QLatin1String("IpdB"))
        dimensions = QStringLiteral("640x480 max");
    else if (m_compressKey == QLatin1String("IpdS"))
        dimensions = QStringLiteral("320x240 max");
    return {{QStringLiteral("compressor"), QStringLiteral("H.264")},
            {QStringLiteral("fps"), QStringLiteral("original fps")},
            {QStringLiteral("keyFrameRate"), QString()},
            {QStringLiteral("dimensions"), dimensions}};
}

#include "media/RQClipPreviewCreator.h"

#include "media/ExportSettings.h"
#include "media/RQMediaEnvironment.h"
#include "media/RQMovieCreationException.h"
#include "platform/Localization.h"

#include <QElapsedTimer>
#include <QFileInfo>

bool RQClipPreviewCreator::hasBeenCompressed(const QString& path)
{
    const QFileInfo file(path);
    return file.isFile() && file.isReadable() && file.size() > 0;
}

RQClipPreviewCreator::Result RQClipPreviewCreator::createCompressedMovie(const Request& request)
{
    if (!m_compressionSetting)
        throw RQMovieCreationException(
            platform::tr("Unable to create the export component needed to compress video clips."));
    if (hasBeenCompressed(request.previewBasePath + QLatin1Char('.') + request.previewExtension))
        throw RQMovieCreationException(
            platform::tr("The clip named '%@' has already been compressed.", {request.clipName}));
    if (request.sourcePath.isEmpty() || !QFileInfo(request.sourcePath).isFile())
        throw RQMovieCreationException(platform::tr("The original DV footage for the clip named '%@' is not "
                                                    "currently available. If it is on an unmounted "
                                                    "drive please connect it and try again",
                                                    {request.clipName}));

    Result result;
    result.extension = m_compressionSetting->compressedMovieExtension();
    result.path = request.previewBasePath + QLatin1Char('.') + result.extension;

    QElapsedTimer timer;
    timer.start();
    const auto exporter = exportComponentInstance(request.anamorphic);

    PreviewEncoder::Source source;
    source.path = request.sourcePath;
    source.firstFrame = request.firstFrame;
    source.frameCount = request.frameCount;
    source.anamorphic = request.anamorphic;
    QString detail;
    const int err = PreviewEncoder::encode(
        source, exporter->encodingOptions(), result.path,
        [this](int percent) { return updatePercentDone(percent); }, &m_cancelled, &detail);
    result.seconds = timer.elapsed() / 1000.0;
    if (err != 0 && err != PreviewEncoder::kCancelled) {
        RQMediaEnvironment::appendLog(detail);
        throw RQMovieCreationException(
            platform::tr("Failed to create the compressed movie for clip named '%@' (err %d)",
                         {request.clipName, QString::number(err)}));
    }
    result.completed = err == 0;
    RQMediaEnvironment::appendLog(
        QString::asprintf("Creating compressed movie for clip '%s' took %f seconds.",
                          request.clipName.toUtf8().constData(), result.seconds));
    return result;
}

std::optional<RQMovieExporter::Kind> RQClipPreviewCreator::exportComponentToUse()
{
    m_usingMp4 = false;
    if (m_compressionSetting->providesExportComponent())
        return m_compressionSetting->exportComponent();
    if (m_compressionSetting->settingType() == 0 &&
        RQMovieExporter::isAvailable(RQMovieExporter::Kind::Mpeg4)) {
        m_usingMp4 = true;
        RQMediaEnvironment::appendLog(QStringLiteral("RQClipPreviewCreator is using the mp4 exporter."));
        return RQMovieExporter::Kind::Mpeg4;
    }
    RQMediaEnvironment::appendLog(QStringLiteral("RQClipPreviewCreator is using the QT movie exporter."));
    return RQMovieExporter::Kind::Movie;
}

std::unique_ptr<RQMovieExporter> RQClipPreviewCreator::exportComponentInstance(bool isAnamorphicClip)
{
    const auto kind = exportComponentToUse();
    std::unique_ptr<RQMovieExporter> exporter = kind ? RQMovieExporter::open(*kind) : nullptr;
    if (!exporter) {
        if (kind)
            RQMediaEnvironment::appendLog(QStringLiteral("export component not found.."));
        throw RQMovieCreationException(
            platform::tr("Unable to create the export component needed to compress video clips."));
    }
    configureComponent(*exporter, isAnamorphicClip);
    return exporter;
}

void RQClipPreviewCreator::configureComponent(RQMovieExporter& exporter, bool isAnamorphicClip) const
{
    const QByteArray data = m_compressionSetting->settingsData();
    if (data.isEmpty()) {
        if (m_compressionSetting->configuresComponentInstance())
            m_compressionSetting->configureComponentInstance(exporter);
        else
            RQMediaEnvironment::appendLog(
                QStringLiteral("_configureComponent: Could not read the compressing settings from %1")
                    .arg(m_compressionSetting->name()));
        return;
    }

    const auto container = QTAtomContainer::fromData(data);
    if (!container) {
        // Unreadable stored settings: the exporter keeps its defaults.
        RQMediaEnvironment::appendLog(
            QStringLiteral("Setting the export settings using an atom container failed with error: %1")
                .arg(-50));
        return;
    }
    int width = 0;
    int height = 0;
    if (const int err = getExportSettingsDimensions(&*container, &width, &height); err != 0) {
        RQMediaEnvironment::appendLog(
            QStringLiteral("Got error getting width/height from current export settings (%1)").arg(err));
        if (isAnamorphicClip) {
            width = 416;
            height = 234;
        }
    }
    QTAtomContainer settings = *container;
    if (isAnamorphicClip) {
        const QSize size = widescreenExportSize(width, height);
        if (const int err = setExportSettingsDimensions(&settings, size.width(), size.height()); err != 0)
            RQMediaEnvironment::appendLog(
                QStringLiteral("Setting movie dimensions failed with error: %1").arg(err));
    }
    exporter.setExportSettings(std::move(settings));
}

bool RQClipPreviewCreator::updatePercentDone(int percent)
{
    return m_progress ? m_progress(percent) : true;
}

#include "media/RQClipExporter.h"

#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/support/RQLogger.h"
#include "media/RQClipPreviewCreator.h"
#include "media/RQCompressionSettingManager.h"
#include "media/RQMovieCreationException.h"
#include "media/RQMovieExporter.h"
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QThread>

RQClipExporter::RQClipExporter() = default;
RQClipExporter::~RQClipExporter() = default;

RQCompressionSettingPtr RQClipExporter::exportComponentToUse()
{
    if (RQMovieExporter::isAvailable(RQMovieExporter::Kind::Mpeg4)) {
        m_usingMp4 = true;
        RQLogger::appendln(QStringLiteral("RQClipExporter is using the mp4 exporter."));
    } else if (RQMovieExporter::isAvailable(RQMovieExporter::Kind::Movie)) {
        RQLogger::appendln(QStringLiteral("RQClipExporter is using the QT movie exporter."));
    } else {
        throw RQMovieCreationException(
            QStringLiteral("Unable to create the export component needed to compress video clips."));
    }
    // The export settings are the compression setting the preferences name.
    return m_setting ? m_setting : RQCompressionSettingManager::sharedManager().selectedCompressionSetting();
}

bool RQClipExporter::createCompressedMovieForVideoClip(const RQVideoClipPtr& clip)
{
    const RQCompressionSettingPtr setting = exportComponentToUse();
    if (!setting)
        throw RQMovieCreationException(
            QStringLiteral("Unable to create the export component needed to compress video clips."));
    RQClipPreviewCreator::Request request;
    platform::onMainThread(
        [&] { request = RQClipPreviewCreator::requestForVideoClip(*clip, RQClipFiles::tapeFolder(*clip)); });
    RQClipPreviewCreator creator;
    creator.setCompressionSetting(setting);
    m_lastPercent = 0;
    creator.setProgressCallback([this](int percent) {
        if (!reportsPercent(m_lastPercent, percent))
            return true;
        m_lastPercent = percent;
        return !m_delegate || m_delegate(percent);
    });
    // The creator writes a temporary file and puts it in place only when it
    // is complete: a failure or a cancel leaves the clip without a preview.
    const RQClipPreviewCreator::Result result = creator.createCompressedMovie(request);
    platform::onMainThread([&] {
        if (result.completed) {
            clip->setCompressedMovieExtension(result.extension);
            if (const auto tape = std::dynamic_pointer_cast<RQVideoTape>(RQClipFiles::tapeOf(*clip)))
                tape->noteSizeOnDiskChanged();
        }
        clip->didChange();
    });
    return result.completed;
}

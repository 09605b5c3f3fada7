#include "media/RQClipCompressionRun.h"

#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/model/RQVideoTape.h"
#include "media/RQClipPreviewCreator.h"
#include "media/RQMovieCreationException.h"
#include "platform/Assert.h"
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

#include <exception>

RQClipCompressionRun::RQClipCompressionRun(RQVideoClipList clips, RQCompressionSettingPtr setting,
                                           Listener* listener)
    : m_clips(std::move(clips)), m_setting(std::move(setting)), m_listener(listener)
{
}

RQClipCompressionRun::~RQClipCompressionRun() = default;

void RQClipCompressionRun::cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    if (m_creator)
        m_creator->cancel();
}

bool RQClipCompressionRun::wasCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

RQVideoClipList RQClipCompressionRun::compressedClips() const
{
    std::lock_guard lock(m_mutex);
    return m_compressed;
}

void RQClipCompressionRun::run()
{
    const int count = int(m_clips.size());
    for (int i = 0; i < count && !wasCancelled(); ++i) {
        const RQVideoClipPtr& clip = m_clips[size_t(i)];
        try {
            compress(clip, i + 1);
        } catch (const RQMovieCreationException& failure) {
            m_listener->addError(failure.reason());
        } catch (const platform::AssertionFailure& failure) {
            // A broken contract ends the process, not just this clip.
            qCritical().noquote() << QStringLiteral("Compression stopped by an assertion failure: %1")
                                         .arg(QString::fromUtf8(failure.what()));
            throw;
        } catch (const std::exception& failure) {
            m_listener->addError(QStringLiteral("The clip named '%1' could not be compressed: %2")
                                     .arg(clip->name(), QString::fromUtf8(failure.what())));
        } catch (...) {
            m_listener->addError(
                QStringLiteral("The clip named '%1' could not be compressed.").arg(clip->name()));
        }
    }
}

void RQClipCompressionRun::compress(const RQVideoClipPtr& clip, int number)
{
    RQClipPreviewCreator::Request request;
    QString tapeName;
    platform::onMainThread([&] {
        request = RQClipPreviewCreator::requestForVideoClip(*clip, RQClipFiles::tapeFolder(*clip));
        if (const auto tape = RQClipFiles::tapeOf(*clip))
            tapeName = tape->name();
    });
    m_listener->willCompressClip(request.clipName, tapeName, number, int(m_clips.size()));
    RQClipPreviewCreator creator;
    creator.setCompressionSetting(m_setting);
    creator.setProgressCallback([this](int percent) { return m_listener->updatePercentDone(percent); });
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled)
            return;
        m_creator = &creator;
    }
    RQClipPreviewCreator::Result result;
    try {
        result = creator.createCompressedMovie(request);
    } catch (...) {
        std::lock_guard lock(m_mutex);
        m_creator = nullptr;
        throw;
    }
    {
        std::lock_guard lock(m_mutex);
        m_creator = nullptr;
    }
    if (!result.completed)
        return;
    platform::onMainThread([&] {
        clip->setCompressedMovieExtension(result.extension);
        if (const auto tape = std::dynamic_pointer_cast<RQVideoTape>(RQClipFiles::tapeOf(*clip)))
            tape->noteSizeOnDiskChanged();
    });
    std::lock_guard lock(m_mutex);
    m_compressed.push_back(clip);
}

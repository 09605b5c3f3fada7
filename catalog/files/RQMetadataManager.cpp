/*
 * Spreads the writing of clip metadata files over time through two queues, one for rewrites and
 * one for files that may be missing. Adding a clip puts it in a queue and arms one timer; the
 * firing takes a small batch from each queue, hands the clips to the writer functions and arms the
 * next timer while clips remain. The mutex guards the queues, the pending flag and the late
 * assignment of the catalog, and is not held while a scheduler or writer runs.
 */
#include "catalog/files/RQMetadataManager.h"

#include "catalog/files/RQClipMetadataFile.h"
#include "catalog/model/RQTapeCatalog.h"
#include "catalog/model/RQVideoSource.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QTimer>

namespace {

void mainThreadTimer(int milliseconds, std::function<void()> fire)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() == app->thread()) {
        // With app as the context object the callback runs on the application's thread, and it is
        // dropped if the application object goes away first.
        QTimer::singleShot(milliseconds, app, std::move(fire));
        return;
    }
    // The application object lives on the main thread, so the timer does too,
    // whichever thread queued the work.
    QMetaObject::invokeMethod(
        app, [app, milliseconds, fire = std::move(fire)] { QTimer::singleShot(milliseconds, app, fire); },
        Qt::QueuedConnection);
}

} // namespace

RQMetadataManager&
RQMetadataManager::sharedMetadataManagerForMasterCatalog(const std::shared_ptr<RQTapeCatalog>& catalog)
{
    // The constructor sees only the first call's catalog; C++ runs this initialisation once even
    // when several threads arrive together.
    static RQMetadataManager manager(catalog);
    // A queue made before the catalog was known (a tape renamed first) takes
    // the catalog it is first given.
    QMutexLocker lock(&manager.m_mutex);
    if (catalog && !manager.m_masterCatalog.lock())
        manager.m_masterCatalog = catalog;
    return manager;
}

RQMetadataManager::RQMetadataManager(const std::shared_ptr<RQTapeCatalog>& catalog, Scheduler scheduler,
                                     ClipWriter rewrite, ClipWriter writeIfMissing)
    : m_masterCatalog(catalog), m_scheduler(scheduler ? std::move(scheduler) : Scheduler(mainThreadTimer)),
      m_rewrite(rewrite ? std::move(rewrite) : ClipWriter(&RQClipMetadataFile::writeMetadataFile)),
      m_writeIfMissing(writeIfMissing ? std::move(writeIfMissing)
                                      : ClipWriter(&RQClipMetadataFile::writeMetadataFileIfNonexistant))
{
}

void RQMetadataManager::addClipsToClipsToWriteMetadata(const std::vector<std::shared_ptr<RQVideoClip>>& clips)
{
    {
        // Scoped so that the lock is gone before startTimerIfNeeded() takes the same mutex, which
        // is not recursive and would deadlock.
        QMutexLocker lock(&m_mutex);
        for (const auto& clip : clips) {
            if (clip)
                m_clipsToWriteMetadata.push_back(clip);
        }
    }
    startTimerIfNeeded();
}

void RQMetadataManager::addClipToClipsToWriteMetadata(const std::shared_ptr<RQVideoClip>& clip)
{
    addClipsToClipsToWriteMetadata({clip});
}

void RQMetadataManager::addClipToClipsToWriteMetadataIfNonexistant(const std::shared_ptr<RQVideoClip>& clip)
{
    if (!clip)
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_clipsToWriteMetadataIfNonexistant.push_back(clip);
    }
    startTimerIfNeeded();
}

void RQMetadataManager::startTimerIfNeeded()
{
    {
        QMutexLocker lock(&m_mutex);
        // One timer at a time: while the flag is set, newly queued clips wait for the firing
        // already arranged.
        if (m_timerPending || (m_clipsToWriteMetadata.empty() && m_clipsToWriteMetadataIfNonexistant.empty()))
            return;
        m_timerPending = true;
    }
    // Called unlocked because a scheduler may run the callback at once, and timerFired() locks the
    // mutex itself. The callback holds a bare this, so the instance has to outlive a pending
    // timer.
    m_scheduler(kTimerMilliseconds, [this] { timerFired(); });
}

void RQMetadataManager::timerFired()
{
    // Each batch is taken under the lock and written without it, so clips
    // queued meanwhile (from the writes' own notices too) wait for the next firing.
    auto take = [this](std::deque<std::shared_ptr<RQVideoClip>>& queue, int count) {
        QMutexLocker lock(&m_mutex);
        std::vector<std::shared_ptr<RQVideoClip>> batch;
        // A queue of 12 rewrites drains as 5, 5 and 2 over three firings.
        while (!queue.empty() && int(batch.size()) < count) {
            batch.push_back(queue.front());
            queue.pop_front();
        }
        return batch;
    };
    // The pending flag stays set during both loops, so a clip queued by a writer does not arm a
    // second timer; the call at the end picks it up.
    for (const auto& clip : take(m_clipsToWriteMetadata, kRewritesPerFiring))
        m_rewrite(clip);
    for (const auto& clip : take(m_clipsToWriteMetadataIfNonexistant, kMissingChecksPerFiring))
        m_writeIfMissing(clip);
    {
        QMutexLocker lock(&m_mutex);
        m_timerPending = false;
    }
    startTimerIfNeeded();
}

void RQMetadataManager::checkAllClipsForMetafileExistance()
{
    const auto catalog = m_masterCatalog.lock();
    if (!catalog)
        return;
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    for (const auto& tape : catalog->allTapes()) {
        // Tapes on removable volumes get no metadata files, so no folder either.
        if (!tape || tape->isOnRemovableMedia() || tape->metadataStoragePath().isEmpty())
            continue;
        QDir().mkpath(tape->metadataStoragePath());
        // Read again for each tape, because the first tape handled sets it below.
        const bool rewritten = defaults.boolForKey(RewrittenFlagKey);
        for (const auto& clip : tape->allClips()) {
            // With the default timer nothing is written in this loop; the clips are only appended
            // to a queue.
            if (rewritten)
                addClipToClipsToWriteMetadataIfNonexistant(clip);
            else
                addClipToClipsToWriteMetadata(clip);
        }
        if (!rewritten) {
            defaults.setBool(true, RewrittenFlagKey);
            defaults.synchronize();
        }
    }
}

bool RQMetadataManager::isTimerPending() const
{
    QMutexLocker lock(&m_mutex);
    return m_timerPending;
}

size_t RQMetadataManager::rewriteQueueLength() const
{
    QMutexLocker lock(&m_mutex);
    return m_clipsToWriteMetadata.size();
}

size_t RQMetadataManager::writeIfMissingQueueLength() const
{
    QMutexLocker lock(&m_mutex);
    return m_clipsToWriteMetadataIfNonexistant.size();
}

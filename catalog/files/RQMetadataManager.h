#pragma once

#include <QMutex>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class RQTapeCatalog;
class RQVideoClip;

// The shared queue that writes clip metadata files a few at a time, so that a
// tape rename or the start-up check of a whole catalog never holds up the
// interface: each firing of a one-shot 0.5 s timer rewrites up to 5 queued
// clips' files and writes up to 25 missing ones, then starts a new timer while
// work is left. Queues hold the clips in arrival order (a clip may be queued
// twice). The timer runs on the main thread's event loop; clips may be queued
// from any thread.
class RQMetadataManager {
public:
    static constexpr int kTimerMilliseconds = 500;
    static constexpr int kRewritesPerFiring = 5;
    static constexpr int kMissingChecksPerFiring = 25;
    static inline const QString RewrittenFlagKey = QStringLiteral("HasRewrittenMetadataFilesFor231");

    // Arranges for fire to run once after the delay. The default is a
    // single-shot timer on the main thread; tests pass their own clock.
    using Scheduler = std::function<void(int milliseconds, std::function<void()> fire)>;
    using ClipWriter = std::function<void(const std::shared_ptr<RQVideoClip>&)>;

    // The process's instance, made on the first call with that catalog; later
    // calls answer it whatever catalog they pass (an instance that has no
    // catalog, or whose catalog is gone, takes the one passed).
    static RQMetadataManager&
    sharedMetadataManagerForMasterCatalog(const std::shared_ptr<RQTapeCatalog>& catalog);

    // An instance of its own (tests). The writers default to
    // RQClipMetadataFile's rewrite and write-if-missing.
    explicit RQMetadataManager(const std::shared_ptr<RQTapeCatalog>& catalog, Scheduler scheduler = {},
                               ClipWriter rewrite = {}, ClipWriter writeIfMissing = {});

    void addClipsToClipsToWriteMetadata(const std::vector<std::shared_ptr<RQVideoClip>>& clips);
    void addClipToClipsToWriteMetadata(const std::shared_ptr<RQVideoClip>& clip);
    void addClipToClipsToWriteMetadataIfNonexistant(const std::shared_ptr<RQVideoClip>& clip);

    // Once after the catalog is read: every tape with a metadata folder gets
    // the folder, and its clips are queued. Until the user-defaults flag
    // "HasRewrittenMetadataFilesFor231" is YES a tape's clips are all queued
    // for rewriting and the flag is then set, so only the first such tape is
    // rewritten whole; later tapes (and later starts) get their missing files.
    void checkAllClipsForMetafileExistance();

    bool isTimerPending() const;
    size_t rewriteQueueLength() const;
    size_t writeIfMissingQueueLength() const;

private:
    void startTimerIfNeeded();
    void timerFired();

    std::weak_ptr<RQTapeCatalog> m_masterCatalog;
    Scheduler m_scheduler;
    ClipWriter m_rewrite;
    ClipWriter m_writeIfMissing;
    mutable QMutex m_mutex;
    std::deque<std::shared_ptr<RQVideoClip>> m_clipsToWriteMetadata;
    std::deque<std::shared_ptr<RQVideoClip>> m_clipsToWriteMetadataIfNonexistant;
    bool m_timerPending = false;
};

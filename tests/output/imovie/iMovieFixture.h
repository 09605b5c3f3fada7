/*
 * Shared helpers for tests of iMovie output: a writer and a listener that record what the
 * generator does, builders for dated clips and groups, and functions that run the generator and
 * list the files it left. The writer is called during the run, possibly from another thread, and
 * keeps its paths under a lock. The listener has no lock, so its notices are read after runToEnd()
 * has waited and run the event loop.
 */
#pragma once

#include "catalog/files/RQClipFileService.h"
#include "catalog/model/RQClipGroup.h"
#include "output/imovie/iMovieEventGenerator.h"
#include "output/imovie/iMovieReferenceWriter.h"
#include "tests/output/OutputFixture.h"
#include "tests/support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <mutex>

namespace rqtest {

// Writes an empty file per movie and remembers the paths; may act on each call.
class FakeReferenceWriter : public iMovieReferenceWriter {
public:
    // Both hooks are called without the lock, so they have to be set before the generator starts.
    std::function<bool(const iMovieClipJob&)> exists = [](const iMovieClipJob&) { return true; };
    std::function<void(const iMovieClipJob&)> onWrite;

    bool originalExists(const iMovieClipJob& clip) override { return exists(clip); }
    bool write(const iMovieClipJob& clip, const QString& path, QString*) override
    {
        // Runs before the lock is taken, so a hook may block for long while written() still
        // answers.
        if (onWrite)
            onWrite(clip);
        QFile file(path);
        const bool ok = file.open(QIODevice::WriteOnly);
        std::lock_guard<std::mutex> lock(m_lock);
        // Noted even when the file could not be opened: the list holds the attempts, in order.
        m_written << path;
        return ok;
    }
    // Returns a copy made under the lock, so a test may look at it during a run.
    QStringList written()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_written;
    }

private:
    std::mutex m_lock;
    QStringList m_written;
};

// Every notice, in the order delivered.
class RecordingListener : public iMovieEventGeneratorListener {
public:
    // Plain text such as "generated first" lets one list comparison check the kind, the clip and
    // the order together.
    QStringList notices;
    void didGenerateClip(const RQVideoClipPtr& clip) override { notices << "generated " + clip->name(); }
    void didFailToGenerateClip(const RQVideoClipPtr& clip, const QString& error) override
    {
        notices << "failed " + clip->name() + ": " + error;
    }
    void didCanceliMovieGeneration() override { notices << "cancelled"; }
    void didCompleteiMovieGeneration() override { notices << "completed"; }
};

inline RQVideoClipPtr datedClip(const std::shared_ptr<RQVideoTape>& tape, const QString& name,
                                const QDateTime& date, std::optional<RQTimecode> timecode = std::nullopt)
{
    auto clip = addClip(tape, name);
    clip->setDateRecorded(date);
    // Without a timecode argument this sets the clip to having none, whatever addClip() gave it.
    clip->setTimecodeIn(timecode);
    return clip;
}

inline std::shared_ptr<RQClipGroup> addGroup(const std::shared_ptr<RQVideoTape>& tape, const QString& name,
                                             const RQVideoClipList& clips)
{
    auto group = RQClipGroup::create();
    group->setName(name);
    tape->addToClipContainers(group);
    for (const auto& clip : clips)
        group->addToClips(clip);
    return group;
}

// Runs the generator to its end and delivers its notices.
inline void runToEnd(iMovieEventGenerator& generator)
{
    // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
    ASSERT_TRUE(generator.generateEventClips());
    generator.waitUntilDone();
    endPass();
}

// The files below the folder, relative to it, sorted.
inline QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDir dir(folder);
    // Looks exactly one level down, giving entries like "First/clip". Files directly in the folder
    // or deeper are left out, and a missing folder gives an empty list.
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString& file : QDir(dir.filePath(sub)).entryList(QDir::Files))
            files << sub + "/" + file;
    files.sort();
    return files;
}

} // namespace rqtest

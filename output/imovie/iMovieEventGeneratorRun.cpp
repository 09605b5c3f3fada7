/*
 * Carries out a run: generateEventClips builds the job and starts a thread that goes through it
 * tape by tape and clip by clip. Each clip is checked for its original, given a folder and a name,
 * and written by the reference writer, and the outcome is posted to the owner. After each tape its
 * record entry is saved to disk and posted as well. The cancel flag is read before a tape and
 * after each clip, so a clip in progress is finished first.
 */
#include "catalog/support/RQLogger.h"
#include "output/imovie/iMovieEventGenerator.h"
#include "output/imovie/iMovieEventNaming.h"
#include "output/imovie/iMovieReferenceWriter.h"
#include "platform/Assert.h"
#include "platform/Localization.h"

#include <QDir>
#include <QSet>

// One run on the worker thread. It reads only its job, writes files and the
// record, reads the owner's cancel flag under its lock, and reaches the owner
// only through calls queued to the main thread (the owner outlives the
// worker: its destructor waits for it).
class iMovieEventGenerator::Run {
public:
    // Runs on the main thread, inside generateEventClips. Copying the record, writer and resolver
    // here means that setters called later do not affect this run. The single run date dates the
    // record entries and stands in for a missing recording date.
    Run(iMovieEventGenerator& owner, iMovieRunJob job)
        : m_owner(owner), m_job(std::move(job)), m_record(owner.m_record), m_writer(owner.m_writer),
          m_rootResolver(owner.m_rootResolver), m_runDate(QDateTime::currentDateTime())
    {
    }

    void operator()()
    {
        bool cancelled = false;
        // Stopping at a cancelled tape leaves the record entries of the tapes after it as they
        // were.
        for (const iMovieTapeJob& tape : m_job.tapes) {
            cancelled = runTape(tape);
            if (cancelled)
                break;
        }
        // Set before the last notice is queued, so isRunning() is already false when listeners
        // hear of the end.
        m_owner.m_finished = true;
        post([cancelled](iMovieEventGenerator& owner) {
            owner.deliver([cancelled](iMovieEventGeneratorListener& listener) {
                if (cancelled)
                    listener.didCanceliMovieGeneration();
                else
                    listener.didCompleteiMovieGeneration();
            });
        });
    }

private:
    // The call is copied into the queued event because it runs after the worker has moved on.
    // Calls run in the order they were posted, which puts the final notice after those of the
    // clips.
    void post(std::function<void(iMovieEventGenerator&)> call)
    {
        iMovieEventGenerator* owner = &m_owner;
        QMetaObject::invokeMethod(
            owner, [owner, call] { call(*owner); }, Qt::QueuedConnection);
    }

    bool isCancelled()
    {
        std::lock_guard<std::mutex> lock(m_owner.m_cancelLock);
        return m_owner.m_wasCancelled;
    }

    // Listeners get the bare text, while the owner's error list gets a line that also names the
    // tape and the clip.
    void fail(const iMovieTapeJob& tape, const iMovieClipJob& clip, const QString& text)
    {
        const RQVideoClipPtr videoClip = clip.clip;
        const QString line =
            QStringLiteral("Tape: '%1', Clip: '%2' - %3").arg(tape.tapeName, clip.name, text);
        post([videoClip, text, line](iMovieEventGenerator& owner) {
            owner.deliver([&](iMovieEventGeneratorListener& listener) {
                listener.didFailToGenerateClip(videoClip, text);
            });
            owner.m_errors << line;
        });
    }

    // The root depends on the clip's own original, so one event name can lead to folders on
    // several volumes, and each of them is recorded as a folder of its own.
    QString folderFor(const iMovieClipJob& clip, const QString& name)
    {
        return QDir(m_rootResolver(clip.originalPath)).filePath(iMovieEventNaming::safeFolderName(name));
    }

    // Writes the clip's movie into the folder (made when missing); false when
    // the folder cannot be made. The clip then counts as attempted.
    bool generateInto(const iMovieTapeJob& tape, const iMovieClipJob& clip, const QString& folder)
    {
        if (!QDir().mkpath(folder))
            return false;
        // The name is taken before the write and stays taken if the write fails, so a later clip
        // with the same date and timecode still gets a different one.
        const QString name =
            m_names.uniqueName(folder, iMovieEventNaming::referenceMovieName(
                                           clip.dateRecorded, clip.timecodeIn, m_uniqueCounter, m_runDate));
        RQLogger::appendln(
            QStringLiteral("creating ref movie named '%1' for clip '%2'").arg(name, clip.name));
        QString error;
        if (m_writer->write(clip, QDir(folder).filePath(name), &error)) {
            const RQVideoClipPtr videoClip = clip.clip;
            post([videoClip](iMovieEventGenerator& owner) {
                owner.deliver(
                    [&](iMovieEventGeneratorListener& listener) { listener.didGenerateClip(videoClip); });
            });
        } else {
            fail(tape, clip,
                 QStringLiteral("failed to generate reference movie for clip '%1'").arg(clip.name));
        }
        // A set, so many clips in one folder record it once. Clips whose original is missing do
        // not get this far and are in neither the folders nor the count.
        m_filled.insert(folder);
        ++m_count;
        return true;
    }

    // One clip into the tape's event folder; true when the run is cancelled.
    bool tapeNamedClip(const iMovieTapeJob& tape, const iMovieClipJob& clip)
    {
        if (!m_writer->originalExists(clip))
            fail(tape, clip, QStringLiteral("Original clip is currently offline or does not exist"));
        else if (!generateInto(tape, clip, folderFor(clip, tape.tapeName)))
            RQLogger::appendln(QStringLiteral("failed to create event folder for clip '%1'").arg(clip.name));
        return isCancelled();
    }

    // The group folders, then the tape folder for the clips left; true when cancelled.
    bool groupNamedClips(const iMovieTapeJob& tape)
    {
        // Marks clips that need no further try. An offline clip is marked so that the last loop
        // does not report it again; one whose group folder could not be made stays unmarked and is
        // tried in the tape's folder. With groups {0, 1} and {1} out of clips 0 to 2, clip 1 gets
        // two movies and clip 2 goes to the tape's folder.
        std::vector<bool> handled(tape.clips.size(), false);
        for (const iMovieGroupJob& group : tape.groups) {
            // Tape "Trip" and group "Beach" give "Trip-Beach", or just "Beach" when tape naming is
            // off.
            const QString eventName =
                m_job.eventNameFromTapeName ? tape.tapeName + QLatin1Char('-') + group.name : group.name;
            for (int index : group.clipIndexes) {
                const iMovieClipJob& clip = tape.clips[index];
                if (!m_writer->originalExists(clip)) {
                    fail(tape, clip, QStringLiteral("Original clip is currently offline or does not exist"));
                    handled[index] = true;
                } else if (generateInto(tape, clip, folderFor(clip, eventName))) {
                    handled[index] = true;
                } else {
                    RQLogger::appendln(
                        QStringLiteral("failed to create event folder for clip container: '%1'")
                            .arg(group.name));
                }
                if (isCancelled())
                    return true;
            }
        }
        for (size_t index = 0; index < tape.clips.size(); ++index)
            if (!handled[index] && tapeNamedClip(tape, tape.clips[index]))
                return true;
        return false;
    }

    // Folders and count start afresh for each tape, but the names given and the unique counter do
    // not: two tapes with the same name can share a folder, and their movies must not collide
    // there.
    bool runTape(const iMovieTapeJob& tape)
    {
        m_count = 0;
        m_filled.clear();
        bool cancelled = isCancelled();
        if (!cancelled && m_job.eventNameFromGroupName) {
            cancelled = groupNamedClips(tape);
        } else {
            for (const iMovieClipJob& clip : tape.clips)
                if (cancelled || (cancelled = tapeNamedClip(tape, clip)))
                    break;
        }
        // The entry of the tape in progress is written also when cancelled.
        const QStringList folders(m_filled.begin(), m_filled.end());
        // The file is rewritten whole after each tape. That is why the run works on a copy of the
        // full record: entries of tapes outside this run are written back with it.
        m_record.setEntry(tape.tapeId, m_runDate, folders, m_count);
        QString error;
        if (!m_record.write(&error))
            RQLogger::appendln(
                QStringLiteral("failed to write file at path '%1'").arg(iMovieGenerationRecord::filePath()));
        const QVariantMap entry = m_record.entry(tape.tapeId);
        const QString tapeId = tape.tapeId;
        // Only this tape's entry is sent over, and the owner's record is changed on the main
        // thread.
        post([tapeId, entry](iMovieEventGenerator& owner) { owner.m_record.setEntryMap(tapeId, entry); });
        return cancelled;
    }

    iMovieEventGenerator& m_owner;
    const iMovieRunJob m_job;
    iMovieGenerationRecord m_record;
    std::shared_ptr<iMovieReferenceWriter> m_writer;
    EventsRootResolver m_rootResolver;
    const QDateTime m_runDate;
    iMovieRunNames m_names;
    QSet<QString> m_filled;
    int m_count = 0;
    // Used for clips without a timecode, and rises through the whole run.
    int m_uniqueCounter = 1;
};

// Call on the main thread, after setVideoTapes. It does not itself call
// checkIfCanGenerateClipsForTapes, so callers leave out unsuitable tapes beforehand.
bool iMovieEventGenerator::generateEventClips()
{
    RQ_ASSERT(m_tapesWereSet, "Tapes need to be set before calling -generateEventClips");
    if (isRunning())
        return false;
    // A finished worker still has to be joined, because assigning to a joinable std::thread ends
    // the program.
    waitUntilDone();
    {
        std::lock_guard<std::mutex> lock(m_cancelLock);
        m_wasCancelled = false;
    }
    m_errors.clear();
    // Must come before the thread starts; otherwise a short run could set the flag to true first
    // and this line would make it look unfinished.
    m_finished = false;
    auto run = std::make_shared<Run>(*this, makeJob());
    // The lambda's shared pointer keeps the run alive after this method returns.
    m_worker = std::thread([run] { (*run)(); });
    return true;
}

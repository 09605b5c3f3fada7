/*
 * Decides which tapes can become iMovie events, copies the chosen ones into a job, and tells
 * listeners how a run goes. A caller sets the tapes and naming switches before counting clips or
 * starting, because numberOfClipsToProcess and makeJob both read them. The worker shares only the
 * cancel flag and the finished flag with this object. Its notices and record entries come back as
 * queued calls, which reach the listeners through deliver.
 */
#include "output/imovie/iMovieEventGenerator.h"

#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/support/RQLogger.h"
#include "output/imovie/iMovieEventNaming.h"
#include "output/imovie/iMovieReferenceWriter.h"
#include "platform/Assert.h"
#include "platform/Localization.h"

#include <QDir>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>

namespace {

// Runs on the main thread, as makeJob does, since it reads the live clip.
iMovieClipJob clipJob(const RQVideoClipPtr& clip)
{
    iMovieClipJob job;
    job.clip = clip;
    job.name = clip->name();
    job.originalPath = RQClipFiles::pathToOriginalClip(*clip);
    job.originalCreationDate = clip->originalClipCreationDate();
    job.hasBeenSplit = clip->hasBeenSplit();
    job.offset = clip->offset();
    job.durationInMovieTime = clip->durationInMovieTime();
    job.offsetInFrames = clip->offsetInFrames();
    job.durationInFrames = clip->durationInFrames();
    job.dateRecorded = clip->dateRecorded();
    // Left unset, the timecode makes referenceMovieName use the run's counter in its place.
    if (clip->hasTimecodeIn())
        job.timecodeIn = clip->timecodeIn();
    return job;
}

} // namespace

iMovieEventGenerator::iMovieEventGenerator(QObject* parent)
    : QObject(parent), m_record(iMovieGenerationRecord::read()),
      m_writer(std::make_shared<iMovieReferenceWriter>()),
      m_rootResolver(&iMovieEventGenerator::defaultEventsRoot)
{
}

// Cancelling first keeps the wait short: the worker looks at the flag after each clip, so the join
// lasts about as long as the clip in progress and the record write. Destroying a std::thread that
// is still joinable would end the program.
iMovieEventGenerator::~iMovieEventGenerator()
{
    cancel();
    waitUntilDone();
}

void iMovieEventGenerator::addProgressListener(iMovieEventGeneratorListener* listener)
{
    RQ_ASSERT(!hasProgressListener(listener), "Should not be added a second time");
    m_listeners.push_back(listener);
}

// The listener must be registered, since erase needs an iterator to an existing element.
void iMovieEventGenerator::removeProgressListener(iMovieEventGeneratorListener* listener)
{
    RQ_ASSERT(hasProgressListener(listener), "Asked to remove a progress listener that wasn't one");
    m_listeners.erase(std::find(m_listeners.begin(), m_listeners.end(), listener));
}

bool iMovieEventGenerator::hasProgressListener(iMovieEventGeneratorListener* listener) const
{
    return std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end();
}

// The dates are checked first, and one undated clip rules out the whole tape. Missing originals do
// so only when no clip has one: a tape with 10 clips and 9 of them offline passes, and the run
// then reports those 9 one by one.
QString iMovieEventGenerator::reasonTapeCannotBeGenerated(RQVideoTape& tape)
{
    for (const auto& clip : tape.allClips())
        if (!clip->dateRecorded().isValid())
            return platform::tr(
                "All clips need to have a recorded date before they can be generated fr iMovie");
    if (tape.numberOfClipsWhereOriginalExists() == 0)
        return platform::tr("Tape has no original clips available");
    return {};
}

QMap<QString, QString>
iMovieEventGenerator::checkIfCanGenerateClipsForTapes(const std::vector<std::shared_ptr<RQVideoTape>>& tapes)
{
    QMap<QString, QString> reasons;
    for (const auto& tape : tapes) {
        const QString reason = reasonTapeCannotBeGenerated(*tape);
        if (!reason.isEmpty())
            reasons.insert(tape->globallyUniqueId(), reason);
    }
    return reasons;
}

// Groups refer to clips by index, not by pointer, because the clip vector can still grow and move
// its elements while the groups are being read.
iMovieRunJob iMovieEventGenerator::makeJob() const
{
    iMovieRunJob job;
    job.eventNameFromTapeName = m_eventNameFromTapeName;
    job.eventNameFromGroupName = m_eventNameFromGroupName;
    for (const auto& tape : m_tapes) {
        iMovieTapeJob tapeJob;
        tapeJob.tapeId = tape->globallyUniqueId();
        tapeJob.tapeName = tape->name();
        std::map<const RQVideoClip*, int> indexes;
        for (const auto& clip : tape->allClips()) {
            indexes[clip.get()] = int(tapeJob.clips.size());
            tapeJob.clips.push_back(clipJob(clip));
        }
        for (const auto& container : tape->clipContainers()) {
            iMovieGroupJob group;
            group.name = container->name();
            for (const auto& clip : container->allClips()) {
                auto found = indexes.find(clip.get());
                // A group's clip that allClips did not list is appended and gets the next index.
                // With tape clips A and B and a group of B and C, C becomes index 2 and the group
                // holds 1 and 2.
                if (found == indexes.end()) {
                    found = indexes.emplace(clip.get(), int(tapeJob.clips.size())).first;
                    tapeJob.clips.push_back(clipJob(clip));
                }
                group.clipIndexes.push_back(found->second);
            }
            tapeJob.groups.push_back(group);
        }
        job.tapes.push_back(std::move(tapeJob));
    }
    return job;
}

// Follows the same rule as groupNamedClips: a clip in several groups counts once for each, as it
// gets a movie in each folder. For clips A, B, C and groups {A, B} and {B}, the groups give 3 and
// the ungrouped C makes 4.
int iMovieEventGenerator::numberOfClipsToProcess() const
{
    int count = 0;
    for (const auto& tape : m_tapes) {
        const RQVideoClipList clips = tape->allClips();
        if (!m_eventNameFromGroupName) {
            count += int(clips.size());
            continue;
        }
        QSet<const RQVideoClip*> inGroups;
        for (const auto& container : tape->clipContainers()) {
            for (const auto& clip : container->allClips()) {
                inGroups.insert(clip.get());
                ++count;
            }
        }
        for (const auto& clip : clips)
            if (!inGroups.contains(clip.get()))
                ++count;
    }
    return count;
}

// Looks at the volume of the folder that holds the original. When home is on a partition of its
// own and the clip lies on "/", the roots differ, yet the movies folder is still used.
QString iMovieEventGenerator::defaultEventsRoot(const QString& originalPath)
{
    const QStorageInfo volume(QFileInfo(originalPath).absolutePath());
    const QStorageInfo home(QDir::homePath());
    // The top of the file system is no place for a user's events.
    if (volume.isValid() && home.isValid() && volume.rootPath() != home.rootPath() &&
        volume.rootPath() != QStringLiteral("/"))
        return QDir(volume.rootPath()).filePath(iMovieEventNaming::eventsFolderName());
    return QDir(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation))
        .filePath(iMovieEventNaming::eventsFolderName());
}

// Only raises the flag and returns at once; the end of the run is announced later by
// didCanceliMovieGeneration. The flag stays up until the next generateEventClips lowers it.
void iMovieEventGenerator::cancel()
{
    std::lock_guard<std::mutex> lock(m_cancelLock);
    m_wasCancelled = true;
}

// Blocks the calling thread. Notices the worker has queued are not delivered here but when the
// main event loop next runs. A second call does nothing, as a joined thread is no longer joinable.
void iMovieEventGenerator::waitUntilDone()
{
    if (m_worker.joinable())
        m_worker.join();
}

// Walks a copy of the list, so a listener may add or remove listeners while being told without
// upsetting the loop. One added during a notice does not get that notice.
void iMovieEventGenerator::deliver(std::function<void(iMovieEventGeneratorListener&)> notice)
{
    // A listener removed by an earlier one of this notice is skipped.
    const auto listeners = m_listeners;
    for (iMovieEventGeneratorListener* listener : listeners)
        if (hasProgressListener(listener))
            notice(*listener);
}

// This and the next two read the main thread's record, which gains a tape's new entry through a
// call the worker queues after finishing with that tape.
QString iMovieEventGenerator::lastGeneratedStringForTape(RQVideoTape& tape)
{
    return m_record.lastGeneratedString(tape.globallyUniqueId());
}

QString iMovieEventGenerator::numberOfEventsGeneratedForTape(RQVideoTape& tape)
{
    return m_record.numberOfEventsGenerated(tape.globallyUniqueId());
}

QString iMovieEventGenerator::numberOfClipsGeneratedForTape(RQVideoTape& tape)
{
    return m_record.numberOfClipsGenerated(tape.globallyUniqueId());
}

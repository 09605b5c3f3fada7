// The tape as a clip container: clip list, clip groups, naming, search,
// sorting and counts. Folder, saving and archives are in the other
// RQVideoSource*.cpp files.
#include "catalog/model/RQVideoSource.h"

#include "catalog/files/RQTapeClipFiles.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQClipGroupNode.h"
#include "catalog/model/RQTapeCatalog.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoClipUtilities.h"
#include "catalog/search/RQClipSearchMatching.h"
#include "catalog/support/Prefs.h"
#include "catalog/support/RQLogger.h"
#include "platform/Assert.h"
#include "platform/Localization.h"
#include "platform/UndoManager.h"

#include <QDebug>
#include <QUuid>

#include <algorithm>
#include <functional>

// Holds a tape's ordered clip list and keeps the clips, clip groups, undo steps and files in step
// with it. Simple fields change through applyEdit, which checks a rule, registers the inverse,
// stores the value and announces it. Clips enter through addToClips and leave through
// removeFromClips, each registering the other as its undo, while reordering by hand restores
// whole-list snapshots through _setClips. The counts of compressed and original clips are worked
// out on demand and kept, so the methods that add, remove or delete call the matching noteNumberOf
// methods afterwards.
RQVideoSourceChangeDVLocationException::RQVideoSourceChangeDVLocationException(const QString& reason)
    : std::runtime_error(reason.toStdString()), m_reason(reason)
{
}

RQVideoSource::RQVideoSource() = default;

RQVideoSource::~RQVideoSource() = default;

// Needs the tape to be owned by a shared_ptr already, so it cannot be used from the constructor.
// The cast is needed because shared_from_this yields a pointer to a base class.
std::shared_ptr<RQVideoSource> RQVideoSource::self()
{
    return std::static_pointer_cast<RQVideoSource>(shared_from_this());
}

std::shared_ptr<const RQVideoSource> RQVideoSource::self() const
{
    return std::static_pointer_cast<const RQVideoSource>(shared_from_this());
}

QString RQVideoSource::didChangeNotificationName() const
{
    return RQNotice::VideoSourceDidChange;
}

// --- Undoable setters

struct RQVideoSource::EditRule {
    // When true, applyEdit ignores the change while the tape is not editable.
    bool needsEditable;
    const char* actionName; // English text, localized; null: no undo step
};

namespace {

using Rule = RQVideoSource::EditRule;

// The rules of every setter, written once.
// clang-format off
//                              editable  undo step
const Rule kNameRule          {true,      "Video Tape Name Change"};
const Rule kDescriptionRule   {true,      "Video Tape Description Change"};
const Rule kAllImportedRule   {true,      "Video Tape Marked as all Imported"};
const Rule kNamePrefixRule    {true,      "Video Tape Clip Name Prefix Change"};
// Must not require an editable tape, or setEditable(true) could never take effect on a locked one.
const Rule kEditableRule      {false,     nullptr};
// clang-format on

const auto nothingAfter = [] {};

} // namespace

// The common path of the setters. The inverse is the public setter itself, so undoing runs through
// here again with the old value: it meets the same checks, registers the step back and sends the
// same notice.
template <typename T, typename Inverse, typename After>
void RQVideoSource::applyEdit(const EditRule& rule, T RQVideoSource::*field, const T& value, Inverse inverse,
                              After after)
{
    // Setting the value already held leaves no undo step, runs no follow-up work and sends no
    // notice.
    if ((rule.needsEditable && !m_isEditable) || this->*field == value)
        return;
    // Copied before the field is overwritten, because the undo step needs the earlier value.
    const T old = this->*field;
    if (rule.actionName) {
        // The step holds a strong pointer, so the tape lives at least as long as the undo entry
        // that refers to it.
        auto tape = self();
        registerUndo([tape, old, inverse] { std::invoke(inverse, *tape, old); }, rule.actionName);
    }
    // Stored before after() runs, since the follow-up work relies on the new value; the notice
    // goes out last, when that work is done.
    this->*field = value;
    after();
    didChange();
}

void RQVideoSource::setName(const QString& name)
{
    applyEdit(kNameRule, &RQVideoSource::m_name, name, &RQVideoSource::setName, [this] {
        // A tape without a folder has nothing to rename on disk.
        if (!m_folderPath.isEmpty())
            _setVideoSourcePathBecauseOfTapeRename();
        // The storage path is asked for after the folder step, so it is the one in force once the
        // tape is renamed.
        if (!metadataStoragePath().isEmpty()) {
            // Every clip metadata file carries the tape name.
            if (const auto files = RQTapeClipFiles::current()) {
                for (const auto& clip : m_clips)
                    files->rewriteMetadataFile(clip);
            }
        }
    });
}

void RQVideoSource::setSourceDescription(const QString& description)
{
    applyEdit(kDescriptionRule, &RQVideoSource::m_sourceDescription, description,
              &RQVideoSource::setSourceDescription, nothingAfter);
}

void RQVideoSource::setAllClipsImported(bool imported)
{
    applyEdit(kAllImportedRule, &RQVideoSource::m_allClipsImported, imported,
              &RQVideoSource::setAllClipsImported, nothingAfter);
}

QString RQVideoSource::newClipNamePrefix() const
{
    // Only a null prefix falls back to the tape's name; an empty but non-null one is used as it
    // stands.
    return m_newClipNamePrefix.isNull() ? m_name : m_newClipNamePrefix;
}

void RQVideoSource::setNewClipNamePrefix(const QString& prefix)
{
    applyEdit(kNamePrefixRule, &RQVideoSource::m_newClipNamePrefix, prefix,
              &RQVideoSource::setNewClipNamePrefix, nothingAfter);
}

void RQVideoSource::setEditable(bool editable)
{
    applyEdit(kEditableRule, &RQVideoSource::m_isEditable, editable, &RQVideoSource::setEditable,
              nothingAfter);
}

// Works in one direction: true locks the tape, while false leaves m_isEditable as it was. The
// fields are written directly, with no undo step or change notice.
void RQVideoSource::setIsOnRemovableMedia(bool onRemovableMedia)
{
    m_isOnRemovableMedia = onRemovableMedia;
    if (onRemovableMedia)
        m_isEditable = false;
}

// --- Identity

QString RQVideoSource::nextVideoClipUniqueId()
{
    const auto catalog = masterCatalog();
    const QString id = catalog ? catalog->nextVideoClipUniqueId() : QString();
    // Fails both when the tape has no catalog and when the catalog hands out an empty id.
    RQ_ASSERT(!id.isEmpty(), "The next clip unique Id should not be nil..");
    return id;
}

// Creates the id on first request and keeps it, so this getter can change the tape and write it to
// disk.
QString RQVideoSource::globallyUniqueId()
{
    if (m_globallyUniqueId.isEmpty()) {
        m_globallyUniqueId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        // During a batch the final save writes it.
        if (isSaveOnDidChangeEnabled())
            save();
    }
    return m_globallyUniqueId;
}

void RQVideoSource::newGloballyUniqueId()
{
    // Emptying the field is what makes the next call create a fresh id, and save it under the same
    // condition as a first one.
    m_globallyUniqueId.clear();
    globallyUniqueId();
    qWarning().noquote() << QStringLiteral("unique id for video source '%1' was reset.").arg(m_name);
}

QString RQVideoSource::persistentStringDescription() const
{
    // The cast is needed because asking for the id may create it; a const call here can therefore
    // modify and save the tape.
    return QStringLiteral("tape:%1").arg(const_cast<RQVideoSource*>(this)->globallyUniqueId());
}

std::shared_ptr<RQClipKeywordSource> RQVideoSource::keywordSource()
{
    const auto catalog = masterCatalog();
    return catalog ? catalog->keywordSource() : nullptr;
}

void RQVideoSource::removeSelfFromParent()
{
    if (const auto catalog = masterCatalog())
        catalog->removeVideoSource(self());
}

void RQVideoSource::setParentVideoClipContainer(const RQVideoClipContainerPtr&)
{
    RQLogger::appendln(
        QStringLiteral("Called setParentVideoClipContainer: on RQVideoSource.. nothing will happen."));
}

void RQVideoSource::setUndoManager(const std::shared_ptr<platform::UndoManager>& undoManager)
{
    // The base class goes first, because the clips are then given m_undoManager rather than the
    // argument.
    RQClipContainerBase::setUndoManager(undoManager);
    for (const auto& clip : m_clips)
        clip->setUndoManager(m_undoManager);
}

// --- Clips

int RQVideoSource::indexOfClip(const RQVideoClipPtr& clip) const
{
    // Compares pointers, so an equal copy of a clip is not found; -1 means the clip is not in this
    // list.
    const auto it = std::find(m_clips.begin(), m_clips.end(), clip);
    return it == m_clips.end() ? -1 : int(it - m_clips.begin());
}

QString RQVideoSource::nextVideoClipName()
{
    QString name = platform::tr("Clip %d", {QString::number(m_nextClipNumber)});
    // With prefix "Beach" and number 7 the English name is "Beach Clip 7". Both texts go into one
    // arg call, so a "%1" or "%2" inside the prefix is not taken for a placeholder.
    if (Prefs::sharedPrefs().usesClipNamePrefixes())
        name = QStringLiteral("%1 %2").arg(newClipNamePrefix(), name);
    // Each call uses up a number, so call this only when the name will be used.
    ++m_nextClipNumber;
    return name;
}

// Puts the clip at its place in recording order and ties it to this tape. A locked tape or a clip
// already in the list is left alone, without a notice. A clip that brings a name or an id keeps
// it; only missing ones are filled in.
void RQVideoSource::addToClips(const RQVideoClipPtr& clip)
{
    if (!m_isEditable)
        return;
    RQ_ASSERT(clip, "The newClip argument cannot be nil.");
    if (indexOfClip(clip) >= 0)
        return;
    // The clip number is taken before anything changes, so a catalog without
    // numbers leaves the tape as it was.
    const QString uniqueId = clip->uniqueId().isEmpty() ? nextVideoClipUniqueId() : QString();

    m_clips.insert(m_clips.begin() + RQVideoClipUtilities::recordingOrderInsertionIndex(m_clips, *clip),
                   clip);
    RQ_ASSERT(indexOfClip(clip) >= 0, "The clip was not added in -addToClip:.. must be logic error.");

    auto tape = self();
    registerUndo([tape, clip] { tape->removeFromClips(clip); }, "Clip Added to Tape");
    if (clip->name().isEmpty())
        clip->setName(nextVideoClipName());
    clip->setVideoSource(tape);
    _unmarkImageAndMovieFilesForDeletion(*clip);
    clip->setUndoManager(m_undoManager);
    ensureObservingChildren();
    if (!uniqueId.isEmpty())
        clip->setUniqueId(uniqueId);
    if (const auto files = RQTapeClipFiles::current())
        files->writeMetadataFileIfNonexistant(clip);
    noteNumberOfCompressedClipsChanged();
    noteNumberOfOriginalClipsChanged();
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::ClipAdded));
}

// Each clip goes through addToClips on its own, with its own undo step and change notice; clips
// already on the tape are passed over.
void RQVideoSource::addVideoClipsToClips(const RQVideoClipList& clips)
{
    for (const auto& clip : clips)
        addToClips(clip);
}

void RQVideoSource::removeFromClips(const RQVideoClipPtr& clip)
{
    if (!m_isEditable)
        return;
    RQ_ASSERT(clip, "The oldClip argument cannot be nil.");
    // A clip of another tape is not ours to mark or detach.
    if (indexOfClip(clip) < 0)
        return;

    // Whatever is registered until endUndoGrouping, here or by the calls in between, is undone as
    // one step. A return added in between would leave the group open.
    if (m_undoManager)
        m_undoManager->beginUndoGrouping();
    auto tape = self();
    registerUndo([tape, clip] { tape->addToClips(clip); }, "Clip Removed from Tape");
    _markImageAndMovieFilesForDeletion(*clip);
    if (const auto files = RQTapeClipFiles::current())
        files->removeMetadataFile(clip);
    clip->setVideoSource(nullptr);
    clip->setUndoManager(nullptr);
    // Groups refer to clips as well, so each is told to drop this one; otherwise a group could go
    // on showing a clip that has left the tape.
    for (const auto& group : m_clipGroups)
        group->removeFromClips(clip);
    m_clips.erase(m_clips.begin() + indexOfClip(clip));
    dropFromFilteredClips(clip);
    noteNumberOfCompressedClipsChanged();
    noteNumberOfOriginalClipsChanged();
    if (m_undoManager)
        m_undoManager->endUndoGrouping();
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::ClipAdded));
}

void RQVideoSource::moveClipsBeforeClip(const RQVideoClipList& clips, const RQVideoClipPtr& clip)
{
    const int index = indexOfClip(clip);
    if (m_isEditable && index >= 0)
        _moveClips(clips, index);
}

void RQVideoSource::moveClipsAfterClip(const RQVideoClipList& clips, const RQVideoClipPtr& clip)
{
    // The target is the slot behind the clip, so moving behind the last one gives an index equal
    // to the list's size, which _moveClips accepts.
    const int index = indexOfClip(clip);
    if (m_isEditable && index >= 0)
        _moveClips(clips, index + 1);
}

// Moves the clips as one block to the slot at index, counted in the list before the move. The
// block takes the order of the argument, not the order the clips had on the tape.
void RQVideoSource::_moveClips(const RQVideoClipList& clips, int index)
{
    // Only clips of this list move, each once: anything else would put a
    // clip into two tapes' lists.
    RQVideoClipList moving;
    for (const auto& clip : clips) {
        if (clip && indexOfClip(clip) >= 0 && std::find(moving.begin(), moving.end(), clip) == moving.end())
            moving.push_back(clip);
    }
    if (moving.empty())
        return;
    // The whole old order is kept, since one move can shift many clips and a single snapshot
    // restores them all.
    const RQVideoClipList old = m_clips;
    auto tape = self();
    registerUndo([tape, old] { tape->_setClips(old); }, "Clip Reordering");
    int target = std::clamp(index, 0, int(m_clips.size()));
    // Going backwards, each clip lands directly before the one placed previously, which keeps the
    // block in order. Moving A and C before D in A B C D: C stays at 2 with target 2, then A goes
    // to 1, giving B A C D.
    for (auto it = moving.rbegin(); it != moving.rend(); ++it) {
        const int current = indexOfClip(*it);
        if (current == target)
            continue;
        m_clips.erase(m_clips.begin() + current);
        // Erasing a clip in front of the target shifts the target slot one to the left.
        if (current < target)
            --target;
        m_clips.insert(m_clips.begin() + target, *it);
    }
    didChange();
}

// Restores a snapshot of the order. It registers the current order first, so undo and redo both
// run through this method.
void RQVideoSource::_setClips(const RQVideoClipList& clips)
{
    if (clips == m_clips)
        return;
    const RQVideoClipList old = m_clips;
    auto tape = self();
    registerUndo([tape, old] { tape->_setClips(old); }, "Clip Reordering");
    m_clips = clips;
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::ClipAdded));
}

// Adds up the lengths of the clips ahead of this one in list order. With lengths 10, 5 and 8 s the
// third clip starts at 15. A clip not in the list gets the length of the whole tape.
float RQVideoSource::secondsFromBeginningOfTape(const RQVideoClip& clip)
{
    float seconds = 0;
    for (const auto& each : m_clips) {
        if (each.get() == &clip)
            break;
        seconds += each->durationInSeconds();
    }
    return seconds;
}

// --- Clip groups

bool RQVideoSource::acceptsChildContainer(const RQVideoClipContainerPtr& group) const
{
    return std::dynamic_pointer_cast<RQClipGroupNode>(group) != nullptr;
}

QDateTime RQVideoSource::firstClipDateRecordedOf(const RQVideoClipContainer& container)
{
    // Dispatches on the concrete type; a container that is neither a tape nor a group counts as
    // undated.
    if (const auto* tape = dynamic_cast<const RQVideoSource*>(&container))
        return tape->firstClipDateRecorded();
    if (const auto* group = dynamic_cast<const RQClipGroupNode*>(&container))
        return group->firstClipDateRecorded();
    return {};
}

int RQVideoSource::compareFirstClipDateRecorded(const RQVideoClipContainer& other) const
{
    // Both without a date compare as the same, so that this is a strict weak
    // order (sorting relies on it).
    const QDateTime mine = firstClipDateRecorded();
    const QDateTime theirs = firstClipDateRecordedOf(other);
    return RQVideoClipUtilities::compareDatesRecorded(mine, theirs);
}

void RQVideoSource::sortGroupsByClipDate()
{
    std::stable_sort(m_clipGroups.begin(), m_clipGroups.end(), [](const auto& a, const auto& b) {
        const QDateTime da = firstClipDateRecordedOf(*a);
        const QDateTime db = firstClipDateRecordedOf(*b);
        // Undated groups come first, and two undated ones are equal, as in compareDatesRecorded.
        // Because the sort is stable, groups that tie keep their present order.
        return !da.isValid() ? db.isValid() : (db.isValid() && da < db);
    });
    didChange();
}

RQVideoClipContainerList RQVideoSource::clipGroupsThatContainClip(const RQVideoClipPtr& clip) const
{
    return childGroupsThatContainClip(clip);
}

// --- Search

void RQVideoSource::searchClipsUsingSearchCriteria(const std::shared_ptr<RQClipSearchMatching>& criteria)
{
    // Compares the pointer, not the contents: a new search needs a new criteria object.
    if (criteria == m_currentSearchCriteria)
        return;
    m_currentSearchCriteria = criteria;
    if (!criteria) {
        // Reset rather than set to an empty list, which keeps "no search" apart from a search that
        // found nothing.
        m_filteredClips.reset();
        return;
    }
    m_filteredClips = searchResult(*criteria, m_clips);
}

// --- Sorting and order

int RQVideoSource::compareByName(const RQVideoSource& other) const
{
    const int result = m_name.compare(other.m_name, Qt::CaseInsensitive);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int RQVideoSource::compareUsingSortOrder(const RQVideoSource& other) const
{
    // Equal positions are the same (a strict weak order).
    return m_sortOrder > other.m_sortOrder ? 1 : (m_sortOrder < other.m_sortOrder ? -1 : 0);
}

void RQVideoSource::sortClipsByClipDate()
{
    // Clips that compare as the same keep their present order.
    std::stable_sort(m_clips.begin(), m_clips.end(), RQVideoClip::lessByDateRecorded);
    didChange();
}

void RQVideoSource::sortClipsByImportOrdering()
{
    std::stable_sort(m_clips.begin(), m_clips.end(),
                     [](const auto& a, const auto& b) { return a->compareVideoClipByImportOrder(*b) < 0; });
    didChange();
}

qint16 RQVideoSource::highestClipImportOrdering() const
{
    // Starting from 0 gives 0 for an empty tape and for one whose clips have no import order.
    qint16 highest = 0;
    for (const auto& clip : m_clips)
        highest = std::max(highest, clip->importOrdering());
    return highest;
}

// An ordering of 0 or less counts as none. An empty tape answers true.
bool RQVideoSource::allClipsHaveImportOrder() const
{
    return std::all_of(m_clips.begin(), m_clips.end(),
                       [](const auto& clip) { return clip->importOrdering() > 0; });
}

// Returns the given clips in tape order without touching the tape's own list.
RQVideoClipList RQVideoSource::orderClipsAsOnOriginalTape(const RQVideoClipList& clips) const
{
    RQVideoClipList result;
    // The test covers the whole tape, not just the clips passed in: one unnumbered clip anywhere
    // on it switches to the list order below.
    if (allClipsHaveImportOrder()) {
        result = clips;
        std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
            return a->compareVideoClipByImportOrder(*b) < 0;
        });
        return result;
    }
    // Walking the tape's list yields its order. Clips that are not on this tape drop out here, and
    // a clip passed twice appears once.
    for (const auto& clip : m_clips) {
        if (std::find(clips.begin(), clips.end(), clip) != clips.end())
            result.push_back(clip);
    }
    return result;
}

// Reports where the timecode jumps back. The indexes refer to the list from
// orderClipsAsOnOriginalTape, which may differ from the order of m_clips.
std::vector<int> RQVideoSource::timecodeBreakIndexes() const
{
    const RQVideoClipList ordered = orderClipsAsOnOriginalTape(m_clips);
    std::vector<int> breaks;
    for (size_t i = 1; i < ordered.size(); ++i) {
        const auto out = ordered[i - 1]->timecodeOut();
        const auto in = ordered[i]->timecodeIn();
        // If clip 0 ends at 10:00 and clip 1 starts at 0:00, the result holds 1. A start equal to
        // or later than the previous end is no break, and a pair lacking a timecode on either side
        // is skipped.
        if (out && in && out->hasTimecode() && in->hasTimecode() && out->compare(*in) > 0)
            breaks.push_back(int(i));
    }
    return breaks;
}

QDateTime RQVideoSource::firstClipDateRecorded() const
{
    return RQVideoClipUtilities::firstDateRecordedDateInClips(m_clips);
}

// The last dated clip in list order, which is the latest date only while the list is sorted by
// date.
QDateTime RQVideoSource::lastClipDateRecorded() const
{
    for (auto it = m_clips.rbegin(); it != m_clips.rend(); ++it) {
        if ((*it)->dateRecorded().isValid())
            return (*it)->dateRecorded();
    }
    return {};
}

// --- Counts and texts

QString RQVideoSource::numberOfCompressedClipsString()
{
    // Worked out on the first call and then answered from the kept text, so asking repeatedly does
    // not go back to the clip files.
    if (!m_numberOfCompressedClips) {
        const auto files = RQTapeClipFiles::current();
        m_numberOfCompressedClips = QString::number(files ? files->numberOfCompressedClips(m_clips) : 0);
    }
    return *m_numberOfCompressedClips;
}

QString RQVideoSource::numberOfOriginalClipsString()
{
    return QString::number(numberOfClipsWhereOriginalExists());
}

int RQVideoSource::numberOfClipsWhereOriginalExists()
{
    // Kept like the compressed count. hasOriginalCapturedClips and the string form both read it
    // from here, so they cannot disagree.
    if (!m_numberOfOriginalClips) {
        const auto files = RQTapeClipFiles::current();
        m_numberOfOriginalClips = files ? files->numberOfOriginalClips(m_clips) : 0;
    }
    return *m_numberOfOriginalClips;
}

// Compares the path text exactly, including case, so two spellings of one file's path count
// separately.
int RQVideoSource::numberOfClipsReferencingPathToOriginalClip(const QString& path) const
{
    return int(std::count_if(m_clips.begin(), m_clips.end(),
                             [&path](const auto& clip) { return clip->pathToOriginalClip() == path; }));
}

bool RQVideoSource::hasOriginalCapturedClips()
{
    return numberOfClipsWhereOriginalExists() > 0;
}

void RQVideoSource::deleteOriginalCapturedClips()
{
    if (const auto files = RQTapeClipFiles::current()) {
        for (const auto& clip : m_clips)
            files->deleteOriginalDVClip(clip);
    }
    // The kept count predates the deletion, so it is reported as changed once all clips have been
    // handled.
    noteNumberOfOriginalClipsChanged();
}

QString RQVideoSource::description() const
{
    return QStringLiteral("<%1: %2> name: '%3' clip count: '%4' fsPath: '%5'")
        .arg(archiveClassName())
        .arg(quintptr(this), 0, 16)
        .arg(m_name)
        .arg(m_clips.size())
        .arg(m_folderPath);
}

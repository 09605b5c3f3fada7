// The tape as a clip container: clip list, clip groups, naming, search,
// sorting and counts. Folder, saving and archives are in the other
// RQVideoSource*.cpp files.
#include "catalog/model/RQVideoSource.h"

#include "catalog/files/RQTapeClipFiles.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQClipContainerListing.h"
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
#include <deque>

RQVideoSourceChangeDVLocationException::RQVideoSourceChangeDVLocationException(const QString& reason)
    : std::runtime_error(reason.toStdString()), m_reason(reason)
{
}

RQVideoSource::RQVideoSource() = default;

RQVideoSource::~RQVideoSource() = default;

std::shared_ptr<RQVideoSource> RQVideoSource::self()
{
    return std::static_pointer_cast<RQVideoSource>(shared_from_this());
}

std::shared_ptr<const RQVideoSource> RQVideoSource::self() const
{
    return std::static_pointer_cast<const RQVideoSource>(shared_from_this());
}

void RQVideoSource::registerUndo(std::function<void()> action, const char* actionName)
{
    if (!m_undoManager)
        return;
    m_undoManager->registerUndo(self(), std::move(action));
    if (actionName)
        m_undoManager->setActionName(platform::tr(actionName));
}

QString RQVideoSource::didChangeNotificationName() const
{
    return RQNotice::VideoSourceDidChange;
}

// --- Undoable setters

void RQVideoSource::setName(const QString& name)
{
    if (!m_isEditable || name == m_name)
        return;
    const QString old = m_name;
    auto tape = self();
    registerUndo([tape, old] { tape->setName(old); }, "Video Tape Name Change");
    m_name = name;
    if (!m_folderPath.isEmpty())
        _setVideoSourcePathBecauseOfTapeRename();
    if (!metadataStoragePath().isEmpty()) {
        // Every clip metadata file carries the tape name.
        if (const auto files = RQTapeClipFiles::current()) {
            for (const auto& clip : m_clips)
                files->rewriteMetadataFile(clip);
        }
    }
    didChange();
}

void RQVideoSource::setSourceDescription(const QString& description)
{
    if (!m_isEditable || description == m_sourceDescription)
        return;
    const QString old = m_sourceDescription;
    auto tape = self();
    registerUndo([tape, old] { tape->setSourceDescription(old); }, "Video Tape Description Change");
    m_sourceDescription = description;
    didChange();
}

void RQVideoSource::setAllClipsImported(bool imported)
{
    if (!m_isEditable || imported == m_allClipsImported)
        return;
    auto tape = self();
    registerUndo([tape, imported] { tape->setAllClipsImported(!imported); },
                 "Video Tape Marked as all Imported");
    m_allClipsImported = imported;
    didChange();
}

QString RQVideoSource::newClipNamePrefix() const
{
    return m_newClipNamePrefix.isNull() ? m_name : m_newClipNamePrefix;
}

void RQVideoSource::setNewClipNamePrefix(const QString& prefix)
{
    if (!m_isEditable || prefix == m_newClipNamePrefix)
        return;
    const QString old = m_newClipNamePrefix;
    auto tape = self();
    registerUndo([tape, old] { tape->setNewClipNamePrefix(old); }, "Video Tape Clip Name Prefix Change");
    m_newClipNamePrefix = prefix;
    didChange();
}

void RQVideoSource::setEditable(bool editable)
{
    if (editable == m_isEditable)
        return;
    m_isEditable = editable;
    didChange();
}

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
    RQ_ASSERT(!id.isEmpty(), "The next clip unique Id should not be nil..");
    return id;
}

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
    m_globallyUniqueId.clear();
    globallyUniqueId();
    qWarning().noquote() << QStringLiteral("unique id for video source '%1' was reset.").arg(m_name);
}

QString RQVideoSource::persistentStringDescription() const
{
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
    if (undoManager != m_undoManager) {
        if (m_undoManager)
            m_undoManager->removeAllActionsWithTarget(self());
        m_undoManager = undoManager;
    }
    for (const auto& group : m_clipGroups)
        group->setUndoManager(m_undoManager);
    for (const auto& clip : m_clips)
        clip->setUndoManager(m_undoManager);
}

// --- Clips

int RQVideoSource::indexOfClip(const RQVideoClipPtr& clip) const
{
    const auto it = std::find(m_clips.begin(), m_clips.end(), clip);
    return it == m_clips.end() ? -1 : int(it - m_clips.begin());
}

RQVideoClipList RQVideoSource::displayClips() const
{
    return m_filteredClips ? *m_filteredClips : m_clips;
}

int RQVideoSource::numberOfFilteredClips() const
{
    return m_filteredClips ? int(m_filteredClips->size()) : 0;
}

QString RQVideoSource::nextVideoClipName()
{
    QString name = platform::tr("Clip %d").replace(QStringLiteral("%d"), QString::number(m_nextClipNumber));
    if (Prefs::sharedPrefs().usesClipNamePrefixes())
        name = QStringLiteral("%1 %2").arg(newClipNamePrefix(), name);
    ++m_nextClipNumber;
    return name;
}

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

    // Clips arrive mostly in recording order, so the walk from the end
    // usually stops at the last clip. Ties go before the clips they tie with.
    auto position = m_clips.begin();
    for (auto it = m_clips.end(); it != m_clips.begin();) {
        --it;
        if (clip->compareVideoClip(**it) == 1) {
            position = it + 1;
            break;
        }
    }
    m_clips.insert(position, clip);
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

    if (m_undoManager)
        m_undoManager->beginUndoGrouping();
    auto tape = self();
    registerUndo([tape, clip] { tape->addToClips(clip); }, "Clip Removed from Tape");
    _markImageAndMovieFilesForDeletion(*clip);
    if (const auto files = RQTapeClipFiles::current())
        files->removeMetadataFile(clip);
    clip->setVideoSource(nullptr);
    clip->setUndoManager(nullptr);
    for (const auto& group : m_clipGroups)
        group->removeFromClips(clip);
    m_clips.erase(m_clips.begin() + indexOfClip(clip));
    if (m_filteredClips)
        std::erase(*m_filteredClips, clip);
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
    const int index = indexOfClip(clip);
    if (m_isEditable && index >= 0)
        _moveClips(clips, index + 1);
}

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
    const RQVideoClipList old = m_clips;
    auto tape = self();
    registerUndo([tape, old] { tape->_setClips(old); }, "Clip Reordering");
    int target = std::clamp(index, 0, int(m_clips.size()));
    for (auto it = moving.rbegin(); it != moving.rend(); ++it) {
        const int current = indexOfClip(*it);
        if (current == target)
            continue;
        m_clips.erase(m_clips.begin() + current);
        if (current < target)
            --target;
        m_clips.insert(m_clips.begin() + target, *it);
    }
    didChange();
}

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

RQVideoClipPtr RQVideoSource::clipBeforeVideoClip(const RQVideoClipPtr& clip) const
{
    const RQVideoClipList shown = displayClips();
    const auto it = std::find(shown.begin(), shown.end(), clip);
    if (!clip || it == shown.end() || it == shown.begin())
        return nullptr;
    return *(it - 1);
}

RQVideoClipPtr RQVideoSource::clipAfterVideoClip(const RQVideoClipPtr& clip) const
{
    const RQVideoClipList shown = displayClips();
    const auto it = std::find(shown.begin(), shown.end(), clip);
    if (!clip || it == shown.end() || it + 1 == shown.end())
        return nullptr;
    return *(it + 1);
}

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

void RQVideoSource::addToClipContainers(const RQVideoClipContainerPtr& group)
{
    if (!m_isEditable)
        return;
    RQ_ASSERT(group, "The newClipGroup argument cannot be nil.");
    if (!std::dynamic_pointer_cast<RQClipGroupNode>(group))
        return;
    m_clipGroups.push_back(group);
    _didAddChildClipContainer(group);
    auto tape = self();
    registerUndo([tape, group] { tape->removeFromClipContainers(group); }, "Group Added to Tape");
}

void RQVideoSource::insertClipContainer(const RQVideoClipContainerPtr& group, int index)
{
    if (!m_isEditable || !group || !std::dynamic_pointer_cast<RQClipGroupNode>(group))
        return;
    RQClipContainerListing::insertAt(m_clipGroups, group, index);
    auto tape = self();
    registerUndo([tape, group] { tape->removeFromClipContainers(group); }, "Group Added to Tape");
    _didAddChildClipContainer(group);
}

void RQVideoSource::_didAddChildClipContainer(const RQVideoClipContainerPtr& group)
{
    group->setParentVideoClipContainer(self());
    ensureObservingChildren();
    group->setUndoManager(m_undoManager);
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::ClipContainerAdded));
}

void RQVideoSource::_willRemoveChildClipContainer(const RQVideoClipContainerPtr& group)
{
    group->setParentVideoClipContainer(nullptr);
}

void RQVideoSource::removeFromClipContainers(const RQVideoClipContainerPtr& group)
{
    if (!m_isEditable)
        return;
    RQ_ASSERT(group, "The oldClipGroup argument cannot be nil.");
    if (group->parentVideoClipContainer().get() != static_cast<const RQVideoClipContainer*>(this)) {
        qWarning().noquote() << QStringLiteral("attempted to remove clip group %1 but parent doesn't match")
                                    .arg(group->name());
        return;
    }
    _willRemoveChildClipContainer(group);
    const int index = indexOfClipContainer(group);
    if (index != kNotFound) {
        auto tape = self();
        registerUndo([tape, group, index] { tape->insertClipContainer(group, index); },
                     "Group Deleted from Tape");
        m_clipGroups.erase(m_clipGroups.begin() + index);
    }
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::ClipContainerAdded));
}

int RQVideoSource::indexOfClipContainer(const RQVideoClipContainerPtr& group) const
{
    return RQClipContainerListing::indexOf(m_clipGroups, group);
}

void RQVideoSource::moveVideoClipContainer(const RQVideoClipContainerPtr& group, int index)
{
    // A locked tape changes nothing, so it neither posts nor saves.
    if (!m_isEditable)
        return;
    const int current = indexOfClipContainer(group);
    if (current != kNotFound && current != index) {
        const RQVideoClipContainerList old = m_clipGroups;
        auto tape = self();
        registerUndo([tape, old] { tape->_setClipGroups(old); }, "Group Reordering");
        RQClipContainerListing::moveTo(m_clipGroups, current, index);
    }
    didChange();
}

void RQVideoSource::_setClipGroups(const RQVideoClipContainerList& groups)
{
    if (groups == m_clipGroups)
        return;
    const RQVideoClipContainerList old = m_clipGroups;
    auto tape = self();
    registerUndo([tape, old] { tape->_setClipGroups(old); }, "Group Reordering");
    m_clipGroups = groups;
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::ClipContainerAdded));
}

QDateTime RQVideoSource::firstClipDateRecordedOf(const RQVideoClipContainer& container)
{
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
        return !da.isValid() ? db.isValid() : (db.isValid() && da < db);
    });
    didChange();
}

RQVideoClipContainerList RQVideoSource::clipGroupsThatContainClip(const RQVideoClipPtr& clip) const
{
    RQVideoClipContainerList result;
    for (const auto& group : m_clipGroups) {
        if (const auto node = std::dynamic_pointer_cast<RQClipGroupNode>(group)) {
            const auto found = node->clipGroupsThatContainClip(clip);
            result.insert(result.end(), found.begin(), found.end());
        }
    }
    return result;
}

// --- Search

void RQVideoSource::searchClipsUsingSearchCriteria(const std::shared_ptr<RQClipSearchMatching>& criteria)
{
    if (criteria == m_currentSearchCriteria)
        return;
    m_currentSearchCriteria = criteria;
    if (!criteria) {
        m_filteredClips.reset();
        return;
    }
    RQVideoClipList result;
    auto addOnce = [&result](const RQVideoClipPtr& clip) {
        if (std::find(result.begin(), result.end(), clip) == result.end())
            result.push_back(clip);
    };
    // Breadth first: a matching group brings all its clips and hides its children.
    std::deque<RQVideoClipContainerPtr> work(m_clipGroups.begin(), m_clipGroups.end());
    while (!work.empty()) {
        const auto group = work.front();
        work.pop_front();
        if (criteria->clipContainerMatches(*group)) {
            for (const auto& clip : group->allClips())
                addOnce(clip);
        } else {
            for (const auto& child : group->clipContainers())
                work.push_back(child);
        }
    }
    for (const auto& clip : m_clips) {
        if (criteria->videoClipMatches(*clip))
            addOnce(clip);
    }
    m_filteredClips = std::move(result);
}

void RQVideoSource::clearSearchCriteria()
{
    m_filteredClips.reset();
    m_currentSearchCriteria.reset();
    for (const auto& group : m_clipGroups) {
        if (const auto node = std::dynamic_pointer_cast<RQClipGroupNode>(group))
            node->clearSearchCriteria();
    }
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
    qint16 highest = 0;
    for (const auto& clip : m_clips)
        highest = std::max(highest, clip->importOrdering());
    return highest;
}

bool RQVideoSource::allClipsHaveImportOrder() const
{
    return std::all_of(m_clips.begin(), m_clips.end(),
                       [](const auto& clip) { return clip->importOrdering() > 0; });
}

RQVideoClipList RQVideoSource::orderClipsAsOnOriginalTape(const RQVideoClipList& clips) const
{
    RQVideoClipList result;
    if (allClipsHaveImportOrder()) {
        result = clips;
        std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
            return a->compareVideoClipByImportOrder(*b) < 0;
        });
        return result;
    }
    for (const auto& clip : m_clips) {
        if (std::find(clips.begin(), clips.end(), clip) != clips.end())
            result.push_back(clip);
    }
    return result;
}

std::vector<int> RQVideoSource::timecodeBreakIndexes() const
{
    const RQVideoClipList ordered = orderClipsAsOnOriginalTape(m_clips);
    std::vector<int> breaks;
    for (size_t i = 1; i < ordered.size(); ++i) {
        const auto out = ordered[i - 1]->timecodeOut();
        const auto in = ordered[i]->timecodeIn();
        if (out && in && out->hasTimecode() && in->hasTimecode() && out->compare(*in) > 0)
            breaks.push_back(int(i));
    }
    return breaks;
}

QDateTime RQVideoSource::firstClipDateRecorded() const
{
    return RQVideoClipUtilities::firstDateRecordedDateInClips(m_clips);
}

QDateTime RQVideoSource::lastClipDateRecorded() const
{
    for (auto it = m_clips.rbegin(); it != m_clips.rend(); ++it) {
        if ((*it)->dateRecorded().isValid())
            return (*it)->dateRecorded();
    }
    return {};
}

// --- Counts and texts

QString RQVideoSource::numberOfClipsString() const
{
    return QString::number(m_clips.size());
}

QString RQVideoSource::totalLengthOfAllClipsString() const
{
    return RQVideoClipUtilities::totalLengthOfAllClipsString(m_clips);
}

QString RQVideoSource::numberOfCompressedClipsString()
{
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
    if (!m_numberOfOriginalClips) {
        const auto files = RQTapeClipFiles::current();
        m_numberOfOriginalClips = files ? files->numberOfOriginalClips(m_clips) : 0;
    }
    return *m_numberOfOriginalClips;
}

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

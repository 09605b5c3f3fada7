// The clip group: its clips, its child groups, search and counts. The archive
// forms are in RQClipGroupArchive.cpp.
#include "catalog/model/RQClipGroup.h"

#include "catalog/files/RQTapeClipFiles.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQClipContainerListing.h"
#include "catalog/model/RQClipOwner.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoClipUtilities.h"
#include "catalog/search/RQClipSearchMatching.h"
#include "platform/Assert.h"
#include "platform/Localization.h"
#include "platform/UndoManager.h"

#include <QDebug>

#include <deque>

RQClipGroup::RQClipGroup() : m_name(platform::tr("New group")), m_groupDescription(QLatin1String("")) {}

std::shared_ptr<RQClipGroup> RQClipGroup::create()
{
    return std::make_shared<RQClipGroup>();
}

std::shared_ptr<RQClipGroup> RQClipGroup::self()
{
    return std::static_pointer_cast<RQClipGroup>(shared_from_this());
}

std::shared_ptr<const RQClipGroup> RQClipGroup::self() const
{
    return std::static_pointer_cast<const RQClipGroup>(shared_from_this());
}

void RQClipGroup::registerUndo(std::function<void()> action, const char* actionName)
{
    if (!m_undoManager)
        return;
    m_undoManager->registerUndo(self(), std::move(action));
    m_undoManager->setActionName(platform::tr(actionName));
}

QString RQClipGroup::didChangeNotificationName() const
{
    return RQNotice::ClipGroupDidChange;
}

// --- Name and description

void RQClipGroup::setName(const QString& name)
{
    if (name == m_name)
        return;
    const QString old = m_name;
    auto group = self();
    registerUndo([group, old] { group->setName(old); }, "Group Name Change");
    m_name = name;
    didChange();
}

void RQClipGroup::setGroupDescription(const QString& description)
{
    if (description == m_groupDescription)
        return;
    const QString old = m_groupDescription;
    auto group = self();
    registerUndo([group, old] { group->setGroupDescription(old); }, "Group Description Change");
    m_groupDescription = description;
    didChange();
}

// --- Tree

RQVideoClipContainerPtr RQClipGroup::rootVideoClipContainer() const
{
    RQVideoClipContainerPtr root = parentVideoClipContainer();
    // Bounded: a damaged archive could link groups in a ring.
    for (int depth = 0; root && depth < 1000; ++depth) {
        const auto up = root->parentVideoClipContainer();
        if (!up)
            break;
        root = up;
    }
    return root;
}

bool RQClipGroup::isClipContainerFromSameSource(const RQVideoClipContainerPtr& other) const
{
    const auto root = rootVideoClipContainer();
    if (!other || !root)
        return false;
    return other == root || other->rootVideoClipContainer() == root;
}

bool RQClipGroup::isEditable() const
{
    const auto root = rootVideoClipContainer();
    return root ? root->isEditable() : true;
}

void RQClipGroup::removeSelfFromParent()
{
    if (const auto parent = parentVideoClipContainer())
        parent->removeFromClipContainers(self());
}

QString RQClipGroup::persistentStringDescription() const
{
    const auto parent = parentVideoClipContainer();
    if (!parent)
        return {};
    const auto me = std::const_pointer_cast<RQClipGroup>(self());
    return QStringLiteral("%1,%2")
        .arg(parent->persistentStringDescription())
        .arg(parent->indexOfClipContainer(me));
}

// --- Child groups

void RQClipGroup::observeChild(const RQVideoClipContainerPtr& group)
{
    const QString name = group->didChangeNotificationName();
    if (name.isEmpty() || m_childObservers.count(name))
        return;
    std::weak_ptr<RQClipGroup> weak = self();
    m_childObservers.emplace(name, platform::NotificationCenter::defaultCenter().addObserver(
                                       name, [weak](const platform::Notification& notice) {
                                           if (const auto group = weak.lock())
                                               group->childDidChange(notice);
                                       }));
}

void RQClipGroup::childDidChange(const platform::Notification& notice)
{
    for (const auto& poster : notice.postingObjects) {
        for (const auto& child : m_clipGroups) {
            if (dynamic_cast<platform::Object*>(child.get()) == poster.get()) {
                didChange();
                return;
            }
        }
    }
}

void RQClipGroup::setUpChild(const RQVideoClipContainerPtr& group)
{
    group->setParentVideoClipContainer(self());
    observeChild(group);
    group->setUndoManager(m_undoManager);
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::ClipContainerAdded));
}

void RQClipGroup::addToClipContainers(const RQVideoClipContainerPtr& group)
{
    RQ_ASSERT(group, "The newClipGroup argument cannot be nil.");
    if (!std::dynamic_pointer_cast<RQClipGroup>(group) || group.get() == this)
        return;
    m_clipGroups.push_back(group);
    setUpChild(group);
    auto me = self();
    registerUndo([me, group] { me->removeFromClipContainers(group); }, "Group Addition");
}

void RQClipGroup::insertClipContainer(const RQVideoClipContainerPtr& group, int index)
{
    if (!std::dynamic_pointer_cast<RQClipGroup>(group) || group.get() == this)
        return;
    RQClipContainerListing::insertAt(m_clipGroups, group, index);
    setUpChild(group);
}

void RQClipGroup::removeFromClipContainers(const RQVideoClipContainerPtr& group)
{
    RQ_ASSERT(group, "The oldClipGroup argument cannot be nil.");
    if (group->parentVideoClipContainer().get() != static_cast<const RQVideoClipContainer*>(this)) {
        qWarning().noquote() << QStringLiteral("attempted to remove clip group %1 but parent doesn't match")
                                    .arg(group->name());
        return;
    }
    group->setParentVideoClipContainer(nullptr);
    const int index = indexOfClipContainer(group);
    if (index != kNotFound) {
        auto me = self();
        registerUndo([me, group, index] { me->insertClipContainer(group, index); }, "Group Deletion");
        m_clipGroups.erase(m_clipGroups.begin() + index);
    }
    didChange();
}

int RQClipGroup::indexOfClipContainer(const RQVideoClipContainerPtr& group) const
{
    return RQClipContainerListing::indexOf(m_clipGroups, group);
}

void RQClipGroup::moveVideoClipContainer(const RQVideoClipContainerPtr& group, int index)
{
    const int current = indexOfClipContainer(group);
    if (current != kNotFound && current != index) {
        const RQVideoClipContainerList old = m_clipGroups;
        auto me = self();
        registerUndo([me, old] { me->_setClipGroups(old); }, "Group Reordering");
        RQClipContainerListing::moveTo(m_clipGroups, current, index);
    }
    didChange();
}

void RQClipGroup::_setClipGroups(const RQVideoClipContainerList& groups)
{
    if (groups == m_clipGroups)
        return;
    const RQVideoClipContainerList old = m_clipGroups;
    auto me = self();
    registerUndo([me, old] { me->_setClipGroups(old); }, "Group Reordering");
    m_clipGroups = groups;
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::ClipContainerAdded));
}

void RQClipGroup::setUndoManager(const std::shared_ptr<platform::UndoManager>& undoManager)
{
    if (undoManager != m_undoManager) {
        if (m_undoManager)
            m_undoManager->removeAllActionsWithTarget(self());
        m_undoManager = undoManager;
    }
    for (const auto& group : m_clipGroups)
        group->setUndoManager(m_undoManager);
}

void RQClipGroup::sortGroupsByClipDate()
{
    std::stable_sort(m_clipGroups.begin(), m_clipGroups.end(), [](const auto& a, const auto& b) {
        const auto* left = dynamic_cast<const RQClipGroup*>(a.get());
        return left && left->compareFirstClipDateRecorded(*b) < 0;
    });
    didChange();
}

// --- Clips

int RQClipGroup::indexOfClipInAllClips(const RQVideoClipPtr& clip) const
{
    const RQVideoClipList clips = allClips();
    const auto it = std::find(clips.begin(), clips.end(), clip);
    return it == clips.end() ? -1 : int(it - clips.begin());
}

void RQClipGroup::addToClips(const RQVideoClipPtr& clip)
{
    RQ_ASSERT(clip, "The newClip argument cannot be nil.");
    if (std::find(m_clips.begin(), m_clips.end(), clip) != m_clips.end())
        return;
    // Ties go before the clips they tie with, as on the tape.
    auto position = m_clips.begin();
    for (auto it = m_clips.end(); it != m_clips.begin();) {
        --it;
        if (clip->compareVideoClip(**it) == 1) {
            position = it + 1;
            break;
        }
    }
    m_clips.insert(position, clip);
    auto me = self();
    registerUndo([me, clip] { me->removeFromClips(clip); }, "Clip Added to Group");
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::ClipGroupVideoClipAdded));
}

void RQClipGroup::addVideoClipsToClips(const RQVideoClipList& clips)
{
    for (const auto& clip : clips)
        addToClips(clip);
}

void RQClipGroup::removeFromClips(const RQVideoClipPtr& clip)
{
    RQ_ASSERT(clip, "The oldClip argument cannot be nil.");
    const auto it = std::find(m_clips.begin(), m_clips.end(), clip);
    if (it == m_clips.end())
        return;
    auto me = self();
    registerUndo([me, clip] { me->addToClips(clip); }, "Clip Removed from Group");
    m_clips.erase(it);
    dropFromFilteredClips(clip);
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::ClipGroupVideoClipRemoved));
}

void RQClipGroup::moveClipsBeforeClip(const RQVideoClipList& clips, const RQVideoClipPtr& clip)
{
    const int index = indexOfClipInAllClips(clip);
    if (index >= 0)
        moveClipsToIndex(clips, index);
}

void RQClipGroup::moveClipsAfterClip(const RQVideoClipList& clips, const RQVideoClipPtr& clip)
{
    const int index = indexOfClipInAllClips(clip);
    if (index >= 0)
        moveClipsToIndex(clips, index + 1);
}

void RQClipGroup::moveClipsToIndex(const RQVideoClipList& clips, int index)
{
    const RQVideoClipList old = m_clips;
    auto me = self();
    registerUndo([me, old] { me->_setClips(old); }, "Clip Reordering");
    // The index counts shown clips; clips that left the tape keep their places.
    const RQVideoClipList shown = allClips();
    const int target =
        index < int(shown.size())
            ? int(std::find(m_clips.begin(), m_clips.end(), shown[size_t(index)]) - m_clips.begin())
            : int(m_clips.size());
    moveItems(m_clips, clips, target);
    didChange();
}

void RQClipGroup::_setClips(const RQVideoClipList& clips)
{
    if (clips == m_clips)
        return;
    const RQVideoClipList old = m_clips;
    auto me = self();
    registerUndo([me, old] { me->_setClips(old); }, "Clip Reordering");
    m_clips = clips;
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::ClipGroupVideoClipAdded));
}

RQVideoClipList RQClipGroup::allClips() const
{
    const auto root = rootVideoClipContainer();
    const auto* tape = dynamic_cast<const RQClipOwner*>(root.get());
    if (!tape)
        return m_clips;
    RQVideoClipList clips;
    clips.reserve(m_clips.size());
    for (const auto& clip : m_clips) {
        if (clip->videoSource().get() == tape)
            clips.push_back(clip);
    }
    return clips;
}

void RQClipGroup::dropFromFilteredClips(const RQVideoClipPtr& clip)
{
    if (!m_filteredClips)
        return;
    if (const auto it = std::find(m_filteredClips->begin(), m_filteredClips->end(), clip);
        it != m_filteredClips->end())
        m_filteredClips->erase(it);
}

RQVideoClipList RQClipGroup::displayClips() const
{
    return m_filteredClips ? *m_filteredClips : allClips();
}

int RQClipGroup::numberOfFilteredClips() const
{
    return m_filteredClips ? int(m_filteredClips->size()) : 0;
}

RQVideoClipPtr RQClipGroup::clipBeforeVideoClip(const RQVideoClipPtr& clip) const
{
    if (!clip)
        return nullptr;
    const RQVideoClipList shown = displayClips();
    const auto it = std::find(shown.begin(), shown.end(), clip);
    return it == shown.end() || it == shown.begin() ? nullptr : *(it - 1);
}

RQVideoClipPtr RQClipGroup::clipAfterVideoClip(const RQVideoClipPtr& clip) const
{
    if (!clip)
        return nullptr;
    const RQVideoClipList shown = displayClips();
    const auto it = std::find(shown.begin(), shown.end(), clip);
    return it == shown.end() || it + 1 == shown.end() ? nullptr : *(it + 1);
}

// --- Search

void RQClipGroup::searchClipsUsingSearchCriteria(const std::shared_ptr<RQClipSearchMatching>& criteria)
{
    if (!criteria || criteria == m_currentSearchCriteria)
        return;
    m_currentSearchCriteria = criteria;
    const RQVideoClipList own = allClips();
    if (criteria->clipContainerMatches(*this)) {
        m_filteredClips = own;
        return;
    }
    RQVideoClipList result;
    // Breadth first: a matching descendant brings all its clips and hides its children.
    std::deque<RQVideoClipContainerPtr> work(m_clipGroups.begin(), m_clipGroups.end());
    while (!work.empty()) {
        const auto group = work.front();
        work.pop_front();
        if (criteria->clipContainerMatches(*group)) {
            const RQVideoClipList clips = group->allClips();
            result.insert(result.end(), clips.begin(), clips.end());
        } else {
            for (const auto& child : group->clipContainers())
                work.push_back(child);
        }
    }
    for (const auto& clip : own) {
        if (std::find(result.begin(), result.end(), clip) == result.end() &&
            criteria->videoClipMatches(*clip))
            result.push_back(clip);
    }
    m_filteredClips = std::move(result);
}

void RQClipGroup::clearSearchCriteria()
{
    m_filteredClips.reset();
    m_currentSearchCriteria.reset();
    for (const auto& group : m_clipGroups) {
        if (const auto node = std::dynamic_pointer_cast<RQClipGroupNode>(group))
            node->clearSearchCriteria();
    }
}

RQVideoClipContainerList RQClipGroup::clipGroupsThatContainClip(const RQVideoClipPtr& clip) const
{
    RQVideoClipContainerList found;
    if (std::find(m_clips.begin(), m_clips.end(), clip) != m_clips.end())
        found.push_back(std::const_pointer_cast<RQClipGroup>(self()));
    for (const auto& group : m_clipGroups) {
        if (const auto node = std::dynamic_pointer_cast<RQClipGroupNode>(group)) {
            const auto more = node->clipGroupsThatContainClip(clip);
            found.insert(found.end(), more.begin(), more.end());
        }
    }
    return found;
}

// --- Dates and counts

QDateTime RQClipGroup::firstClipDateRecorded() const
{
    return RQVideoClipUtilities::firstDateRecordedDateInClips(allClips());
}

QDateTime RQClipGroup::lastClipDateRecorded() const
{
    return RQVideoClipUtilities::lastDateRecordedDateInClips(allClips());
}

int RQClipGroup::compareFirstClipDateRecorded(const RQVideoClipContainer& other) const
{
    const QDateTime mine = firstClipDateRecorded();
    const auto* node = dynamic_cast<const RQClipGroupNode*>(&other);
    const QDateTime theirs = node ? node->firstClipDateRecorded() : QDateTime();
    return RQVideoClipUtilities::compareDatesRecorded(mine, theirs);
}

QString RQClipGroup::numberOfClipsString() const
{
    return QString::number(allClips().size());
}

QString RQClipGroup::totalLengthOfAllClipsString() const
{
    return RQVideoClipUtilities::totalLengthOfAllClipsString(allClips());
}

// The tape's file service, not RQClipFiles: the counts follow what the tapes see.
QString RQClipGroup::numberOfCompressedClipsString()
{
    const auto files = RQTapeClipFiles::current();
    return QString::number(files ? files->numberOfCompressedClips(allClips()) : 0);
}

QString RQClipGroup::numberOfOriginalClipsString()
{
    const auto files = RQTapeClipFiles::current();
    return QString::number(files ? files->numberOfOriginalClips(allClips()) : 0);
}

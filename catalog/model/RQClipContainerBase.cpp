/*
 * Keeps the ordered list of child containers, the undo steps for edits to it, and the search over
 * the clips beneath it. An edit changes the list, registers the opposite edit and posts a notice;
 * the undo steps call these same methods, so undoing registers an inverse in turn. A search leaves
 * its result in m_filteredClips, which displayClips() prefers to allClips(), so the neighbour
 * lookups follow what is shown while the count texts do not. Work on the tree below passes from
 * each container to its children.
 */
#include "catalog/model/RQClipContainerBase.h"

#include "catalog/files/RQTapeClipFiles.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQClipGroupNode.h"
#include "catalog/model/RQVideoClipUtilities.h"
#include "catalog/search/RQClipSearchMatching.h"
#include "platform/Assert.h"
#include "platform/Localization.h"
#include "platform/UndoManager.h"

#include <QDebug>

#include <algorithm>
#include <deque>

std::shared_ptr<RQClipContainerBase> RQClipContainerBase::container()
{
    // The object must already be held by a shared_ptr, so neither this nor the edits that use it
    // can run in a constructor.
    return std::static_pointer_cast<RQClipContainerBase>(shared_from_this());
}

void RQClipContainerBase::registerUndo(std::function<void()> action, const char* actionName)
{
    if (!m_undoManager)
        return;
    // Registered with this container as the target, so that setUndoManager() can later drop
    // exactly its steps.
    m_undoManager->registerUndo(shared_from_this(), std::move(action));
    // The name is set only while steps are being recorded; otherwise an unrecorded edit could
    // rename the step that stands before it.
    if (actionName && m_undoManager->isUndoRegistrationEnabled())
        m_undoManager->setActionName(platform::tr(actionName));
}

bool RQClipContainerBase::acceptsChildContainer(const RQVideoClipContainerPtr&) const
{
    return false;
}

// --- Child groups

void RQClipContainerBase::didAddChildContainer(const RQVideoClipContainerPtr& group)
{
    // The notice goes out last, so that whoever hears it finds the child with its parent link,
    // observer and undo manager in place.
    group->setParentVideoClipContainer(container());
    observeChildContainer(group);
    group->setUndoManager(m_undoManager);
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::ClipContainerAdded));
}

void RQClipContainerBase::addToClipContainers(const RQVideoClipContainerPtr& group)
{
    if (!canChangeChildContainers())
        return;
    RQ_ASSERT(group, "The newClipGroup argument cannot be nil.");
    // A refused group leaves no trace: no list change, no undo step and no notice. The same holds
    // for insertClipContainer(), which also ignores a null group instead of asserting.
    if (group.get() == this || !acceptsChildContainer(group))
        return;
    m_clipGroups.push_back(group);
    didAddChildContainer(group);
    auto me = container();
    // The step holds shared pointers to both the container and the group, so they stay alive as
    // long as it can still be run.
    registerUndo([me, group] { me->removeFromClipContainers(group); }, childActionNames().addition);
}

void RQClipContainerBase::insertClipContainer(const RQVideoClipContainerPtr& group, int index)
{
    if (!canChangeChildContainers() || !group || group.get() == this || !acceptsChildContainer(group))
        return;
    // With three children, an index of 7 becomes 3 and appends, and -1 becomes 0 and prepends.
    m_clipGroups.insert(m_clipGroups.begin() + std::clamp(index, 0, int(m_clipGroups.size())), group);
    auto me = container();
    registerUndo([me, group] { me->removeFromClipContainers(group); }, childActionNames().addition);
    didAddChildContainer(group);
}

void RQClipContainerBase::removeFromClipContainers(const RQVideoClipContainerPtr& group)
{
    if (!canChangeChildContainers())
        return;
    RQ_ASSERT(group, "The oldClipGroup argument cannot be nil.");
    // The parent link decides whether the group belongs here, not the list. A group with another
    // parent, or with none, is left untouched.
    if (group->parentVideoClipContainer().get() != static_cast<const RQVideoClipContainer*>(this)) {
        qWarning().noquote() << QStringLiteral("attempted to remove clip group %1 but parent doesn't match")
                                    .arg(group->name());
        return;
    }
    group->setParentVideoClipContainer(nullptr);
    // Taken before the erase, because undo needs the old place: removing B from [A, B, C] records
    // index 1, and undo inserts B there again.
    const int index = indexOfClipContainer(group);
    // A group that points here but is not in the list still loses its parent link and causes a
    // notice, but gets no undo step.
    if (index != kNotFound) {
        auto me = container();
        registerUndo([me, group, index] { me->insertClipContainer(group, index); },
                     childActionNames().deletion);
        m_clipGroups.erase(m_clipGroups.begin() + index);
    }
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::ClipContainerAdded));
}

int RQClipContainerBase::indexOfClipContainer(const RQVideoClipContainerPtr& group) const
{
    const auto it = std::find(m_clipGroups.begin(), m_clipGroups.end(), group);
    return it == m_clipGroups.end() ? kNotFound : int(it - m_clipGroups.begin());
}

void RQClipContainerBase::moveVideoClipContainer(const RQVideoClipContainerPtr& group, int index)
{
    // A locked tape changes nothing, so it neither posts nor saves.
    if (!canChangeChildContainers())
        return;
    const int current = indexOfClipContainer(group);
    if (current != kNotFound && current != index) {
        // The whole list is saved before it changes, so undo restores the old order without having
        // to work out a reverse move.
        const RQVideoClipContainerList old = m_clipGroups;
        auto me = container();
        registerUndo([me, old] { me->_setClipGroups(old); }, "Group Reordering");
        m_clipGroups.erase(m_clipGroups.begin() + current);
        // Erasing an earlier entry shifts the rest down by one. In [A, B, C, D], moving A to index
        // 2 gives target 1 and [B, A, C, D], so A lands before C; moving D to index 1 needs no
        // shift and gives [A, D, B, C].
        const int target = current < index ? index - 1 : index;
        m_clipGroups.insert(m_clipGroups.begin() + std::clamp(target, 0, int(m_clipGroups.size())), group);
    }
    didChange();
}

// Undo and redo of a reordering both run through here, each call recording the list it replaces.
// Parent links and observers are not touched, so the new list must hold the same groups in another
// order.
void RQClipContainerBase::_setClipGroups(const RQVideoClipContainerList& groups)
{
    if (groups == m_clipGroups)
        return;
    const RQVideoClipContainerList old = m_clipGroups;
    auto me = container();
    registerUndo([me, old] { me->_setClipGroups(old); }, "Group Reordering");
    m_clipGroups = groups;
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::ClipContainerAdded));
}

RQVideoClipContainerList RQClipContainerBase::childGroupsThatContainClip(const RQVideoClipPtr& clip) const
{
    RQVideoClipContainerList found;
    for (const auto& group : m_clipGroups) {
        // Children that are not RQClipGroupNode have no such lookup and are skipped. Each node
        // answers for its own subtree.
        if (const auto node = std::dynamic_pointer_cast<RQClipGroupNode>(group)) {
            const auto more = node->clipGroupsThatContainClip(clip);
            found.insert(found.end(), more.begin(), more.end());
        }
    }
    return found;
}

void RQClipContainerBase::setUndoManager(const std::shared_ptr<platform::UndoManager>& undoManager)
{
    if (undoManager != m_undoManager) {
        // Steps left in the old manager would keep this container alive and could still edit it.
        if (m_undoManager)
            m_undoManager->removeAllActionsWithTarget(shared_from_this());
        m_undoManager = undoManager;
    }
    // Runs even when the manager is unchanged here, so a child that holds a different one is
    // brought into line. Each child passes it on to its own children.
    for (const auto& group : m_clipGroups)
        group->setUndoManager(m_undoManager);
}

void RQClipContainerBase::clearSearch()
{
    // No value means no search result, which differs from an empty list: that is a search without
    // hits, and displayClips() then shows nothing.
    m_filteredClips.reset();
    m_currentSearchCriteria.reset();
    for (const auto& group : m_clipGroups) {
        if (const auto node = std::dynamic_pointer_cast<RQClipGroupNode>(group))
            node->clearSearchCriteria();
    }
}

void RQClipContainerBase::dropFromFilteredClips(const RQVideoClipPtr& clip)
{
    // Takes the clip out of the stored result directly, so a removal does not have to run the
    // search again.
    if (!m_filteredClips)
        return;
    if (const auto it = std::find(m_filteredClips->begin(), m_filteredClips->end(), clip);
        it != m_filteredClips->end())
        m_filteredClips->erase(it);
}

// Suppose G1 matches and holds c1 and c2, G2 does not match but its child G3 does and holds c2 and
// c3, and of `own` only c4 matches. G1 gives c1 and c2, G2 queues G3, G3 adds just c3, and `own`
// adds c4: the result is c1, c2, c3, c4.
RQVideoClipList RQClipContainerBase::searchResult(const RQClipSearchMatching& criteria,
                                                  const RQVideoClipList& own) const
{
    RQVideoClipList result;
    // A clip can be listed in several groups; the first find fixes its place in the result.
    auto addOnce = [&result](const RQVideoClipPtr& clip) {
        if (std::find(result.begin(), result.end(), clip) == result.end())
            result.push_back(clip);
    };
    std::deque<RQVideoClipContainerPtr> work(m_clipGroups.begin(), m_clipGroups.end());
    while (!work.empty()) {
        // A copy of the pointer, because pop_front() destroys the queue's own entry.
        const auto group = work.front();
        work.pop_front();
        if (criteria.clipContainerMatches(*group)) {
            for (const auto& clip : group->allClips())
                addOnce(clip);
        } else {
            // The clips of a group that does not match are not tested here; they can still come in
            // through a matching descendant or through `own`.
            for (const auto& child : group->clipContainers())
                work.push_back(child);
        }
    }
    for (const auto& clip : own) {
        if (criteria.videoClipMatches(*clip))
            addOnce(clip);
    }
    return result;
}

// --- Shown clips and counts

RQVideoClipList RQClipContainerBase::displayClips() const
{
    return m_filteredClips ? *m_filteredClips : allClips();
}

int RQClipContainerBase::numberOfFilteredClips() const
{
    // Gives 0 both without a search result and for a search without hits;
    // isCurrentlySearchingClips() tells whether criteria are set.
    return m_filteredClips ? int(m_filteredClips->size()) : 0;
}

RQVideoClipPtr RQClipContainerBase::clipBeforeVideoClip(const RQVideoClipPtr& clip) const
{
    if (!clip)
        return nullptr;
    // Kept in a local because displayClips() returns a new list on each call, and iterators from
    // two calls could not be compared. If a search leaves [A, C] of [A, B, C], the clip before C
    // is A.
    const RQVideoClipList shown = displayClips();
    const auto it = std::find(shown.begin(), shown.end(), clip);
    return it == shown.end() || it == shown.begin() ? nullptr : *(it - 1);
}

RQVideoClipPtr RQClipContainerBase::clipAfterVideoClip(const RQVideoClipPtr& clip) const
{
    if (!clip)
        return nullptr;
    const RQVideoClipList shown = displayClips();
    const auto it = std::find(shown.begin(), shown.end(), clip);
    // The test for a missing clip must come first, since it + 1 is undefined at the end of the
    // list.
    return it == shown.end() || it + 1 == shown.end() ? nullptr : *(it + 1);
}

QString RQClipContainerBase::numberOfClipsString() const
{
    return QString::number(allClips().size());
}

QString RQClipContainerBase::totalLengthOfAllClipsString() const
{
    return RQVideoClipUtilities::totalLengthOfAllClipsString(allClips());
}

// The tape's file service, not RQClipFiles: the counts follow what the tapes see.
QString RQClipContainerBase::numberOfCompressedClipsString()
{
    const auto files = RQTapeClipFiles::current();
    // Without a current file service the text is "0".
    return QString::number(files ? files->numberOfCompressedClips(allClips()) : 0);
}

QString RQClipContainerBase::numberOfOriginalClipsString()
{
    const auto files = RQTapeClipFiles::current();
    return QString::number(files ? files->numberOfOriginalClips(allClips()) : 0);
}

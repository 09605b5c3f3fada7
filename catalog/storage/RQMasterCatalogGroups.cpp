// The catalog's two group lists: tape groups and catalog-wide groups.
#include "catalog/storage/RQMasterCatalog.h"

#include "catalog/keywords/RQKeywordHandler.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQNonTapeClipGroup.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/search/RQSmartClipGroup.h"
#include "platform/Localization.h"
#include "platform/UndoManager.h"

#include <QDebug>

// --- Tape groups

RQMasterCatalog::VideoSourceGroupList RQMasterCatalog::videoSourceGroups() const
{
    // Returns a new list, so a caller can walk it while the catalog's own lists change.
    VideoSourceGroupList groups = m_videoSourceGroups;
    groups.insert(groups.end(), m_removableVideoSourceGroups.begin(), m_removableVideoSourceGroups.end());
    return groups;
}

// Creates the default group when none is stored. The call can therefore lengthen
// m_videoSourceGroups, announce a change and save, and iterators into that list do not outlast it.
std::shared_ptr<RQVideoSourceGroup> RQMasterCatalog::ungroupedVideoSourceGroup()
{
    for (const auto& group : m_videoSourceGroups) {
        if (group->isDefaultUngroupedGroup())
            return group;
    }
    auto group = RQVideoSourceGroup::createDefaultUngroupedGroup();
    _addAndSetupVideoSourceGroup(group);
    return group;
}

std::shared_ptr<RQVideoSourceGroup>
RQMasterCatalog::videoSourceGroupContainingVideoSource(const std::shared_ptr<RQVideoSource>& tape) const
{
    for (const auto& group : videoSourceGroups()) {
        if (group->containsVideoSource(tape))
            return group;
    }
    return nullptr;
}

std::shared_ptr<RQVideoSourceGroup> RQMasterCatalog::createNewVideoSourceGroup()
{
    auto group = RQVideoSourceGroup::create();
    _addAndSetupVideoSourceGroup(group);
    return group;
}

void RQMasterCatalog::_addAndSetupVideoSourceGroup(const std::shared_ptr<RQVideoSourceGroup>& group)
{
    if (!group) {
        qWarning().noquote() << "Tried to add a nil tapeGroup to our list..";
        return;
    }
    m_videoSourceGroups.push_back(group);
    group->setMasterCatalog(self());
    group->setUndoManager(m_undoManager);
    didChange();
    _saveVideoSourceGroups();
}

void RQMasterCatalog::removeVideoSourceGroup(const std::shared_ptr<RQVideoSourceGroup>& group)
{
    // The default group takes in the tapes of removed groups, so it cannot itself be removed.
    if (!group || group->isDefaultUngroupedGroup())
        return;
    const auto it = std::find(m_videoSourceGroups.begin(), m_videoSourceGroups.end(), group);
    if (it == m_videoSourceGroups.end())
        return;
    // Removing a group is not undoable, so neither are the moves of its tapes.
    if (m_undoManager)
        m_undoManager->disableUndoRegistration();
    // The tapes move before the group is erased, so that they have a group to belong to when
    // theirs goes.
    const auto ungrouped = ungroupedVideoSourceGroup();
    for (const auto& tape : group->videoSources())
        ungrouped->addToVideoSources(tape);
    if (m_undoManager)
        m_undoManager->enableUndoRegistration();
    // Searched again because ungroupedVideoSourceGroup() may have appended a group, which makes
    // the earlier iterator invalid.
    m_videoSourceGroups.erase(std::find(m_videoSourceGroups.begin(), m_videoSourceGroups.end(), group));
    didChange();
    _saveVideoSourceGroups();
}

void RQMasterCatalog::moveVideoSourceGroup(const std::shared_ptr<RQVideoSourceGroup>& group, int index)
{
    const auto it = std::find(m_videoSourceGroups.begin(), m_videoSourceGroups.end(), group);
    if (it != m_videoSourceGroups.end()) {
        const int current = int(it - m_videoSourceGroups.begin());
        if (current != index) {
            m_videoSourceGroups.erase(it);
            // The index counts positions before the removal, so a move towards the end loses one.
            // In A B C D, A to 3 gives target 2 and B C A D; D to 1 stays 1 and gives A D B C. The
            // clamp brings a negative index to the front and one past the end to the back.
            const int target =
                std::clamp(current < index ? index - 1 : index, 0, int(m_videoSourceGroups.size()));
            m_videoSourceGroups.insert(m_videoSourceGroups.begin() + target, group);
        }
    }
    // Reached also when nothing moved, so each call saves and announces.
    _saveVideoSourceGroups();
    didChange();
}

void RQMasterCatalog::_deleteVideoSourceFromGroups(const std::shared_ptr<RQVideoSource>& tape)
{
    // Relies on the tape's own link to its group instead of searching the lists; a tape without a
    // group is left as it is.
    if (const auto group = std::dynamic_pointer_cast<RQVideoSourceGroup>(tape->videoSourceGroup()))
        group->removeFromVideoSources(tape);
}

// --- Catalog-wide groups and smart groups

std::shared_ptr<RQClipKeywordSource> RQMasterCatalog::keywordSource()
{
    // The handler sets itself as this catalog's source when it is made.
    if (!m_keywordSource)
        RQKeywordHandler::sharedKeywordHandlerForMasterCatalog(self());
    return m_keywordSource;
}

void RQMasterCatalog::_setupNonTapeGroup(const RQVideoClipContainerPtr& group)
{
    // Only these two kinds are given the catalog here; other containers get just the undo manager.
    // The group must not be null.
    if (const auto nonTape = std::dynamic_pointer_cast<RQNonTapeClipGroup>(group))
        nonTape->setMasterCatalog(self());
    else if (const auto smart = std::dynamic_pointer_cast<RQSmartClipGroup>(group))
        smart->setMasterCatalog(self());
    group->setUndoManager(m_undoManager);
}

std::shared_ptr<RQNonTapeClipGroup> RQMasterCatalog::createNewNonTapeClipGroup()
{
    auto group = RQNonTapeClipGroup::create();
    m_nonTapeClipGroups.push_back(group);
    _setupNonTapeGroup(group);
    didChange();
    _saveNonTapeGroups();
    return group;
}

std::shared_ptr<RQNonTapeClipGroup>
RQMasterCatalog::createNewNonTapeClipGroupAfterClipGroup(const RQVideoClipContainerPtr& after)
{
    const auto it = std::find(m_nonTapeClipGroups.begin(), m_nonTapeClipGroups.end(), after);
    // An unknown group gives null, and nothing is created or saved.
    if (it == m_nonTapeClipGroups.end())
        return nullptr;
    auto group = RQNonTapeClipGroup::create();
    // For the last group it + 1 is the end of the list, so the insertion appends.
    m_nonTapeClipGroups.insert(it + 1, group);
    _setupNonTapeGroup(group);
    didChange();
    _saveNonTapeGroups();
    return group;
}

void RQMasterCatalog::addNewSmartGroup(const RQVideoClipContainerPtr& group)
{
    if (!group)
        return;
    m_nonTapeClipGroups.push_back(group);
    _setupNonTapeGroup(group);
    didChange();
    _saveNonTapeGroups();
}

void RQMasterCatalog::removeNonTapeClipGroup(const RQVideoClipContainerPtr& group)
{
    const auto it = std::find(m_nonTapeClipGroups.begin(), m_nonTapeClipGroups.end(), group);
    if (it == m_nonTapeClipGroups.end())
        return;
    // Only the list entry goes; no undo step is recorded here, unlike for a reordering.
    m_nonTapeClipGroups.erase(it);
    didChange();
    _saveNonTapeGroups();
}

void RQMasterCatalog::removeSmartGroup(const RQVideoClipContainerPtr& group)
{
    const auto it = std::find(m_nonTapeClipGroups.begin(), m_nonTapeClipGroups.end(), group);
    if (it == m_nonTapeClipGroups.end())
        return;
    m_nonTapeClipGroups.erase(it);
    _saveNonTapeGroups();
    didChange();
}

void RQMasterCatalog::moveNonTapeClipContainer(const RQVideoClipContainerPtr& group, int index)
{
    const auto it = std::find(m_nonTapeClipGroups.begin(), m_nonTapeClipGroups.end(), group);
    if (it != m_nonTapeClipGroups.end()) {
        const int current = int(it - m_nonTapeClipGroups.begin());
        if (current != index) {
            // The whole order is copied before the erase, so undo puts back a complete list and
            // needs no index arithmetic. The copy shares ownership of the groups, which keeps them
            // alive as long as the undo step exists.
            const RQVideoClipContainerList old = m_nonTapeClipGroups;
            if (m_undoManager) {
                auto me = self();
                m_undoManager->registerUndo(me, [me, old] { me->_setNonTapeClipGroups(old); });
                m_undoManager->setActionName(platform::tr("Group Reordering"));
            }
            m_nonTapeClipGroups.erase(it);
            // Same counting as in moveVideoSourceGroup: with three groups, the first one moved to
            // 3 gets target 2 in the shortened list and ends up last.
            const int target =
                std::clamp(current < index ? index - 1 : index, 0, int(m_nonTapeClipGroups.size()));
            m_nonTapeClipGroups.insert(m_nonTapeClipGroups.begin() + target, group);
        }
    }
    _saveNonTapeGroups();
    didChange();
}

void RQMasterCatalog::_setNonTapeClipGroups(const RQVideoClipContainerList& groups)
{
    // An unchanged order leaves no undo step, file write or notice behind.
    if (groups == m_nonTapeClipGroups)
        return;
    // Taken before the assignment below: the step must name the list being replaced. When undo
    // calls this method, the step registered here leads back to the order just undone.
    const RQVideoClipContainerList old = m_nonTapeClipGroups;
    if (m_undoManager) {
        auto me = self();
        m_undoManager->registerUndo(me, [me, old] { me->_setNonTapeClipGroups(old); });
        m_undoManager->setActionName(platform::tr("Group Reordering"));
    }
    m_nonTapeClipGroups = groups;
    // The order is stored: an undone reordering is written like any other.
    _saveNonTapeGroups();
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::ClipGroupVideoClipAdded));
}

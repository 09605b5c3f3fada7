// The clip group: its clips, its child groups, search and counts. The archive
// forms are in RQClipGroupArchive.cpp.
#include "catalog/model/RQClipGroup.h"

#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQClipOwner.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoClipUtilities.h"
#include "catalog/search/RQClipSearchMatching.h"
#include "platform/Assert.h"
#include "platform/Localization.h"
#include "platform/UndoManager.h"

// The default name is translated once, at construction, and then stored as ordinary text.
RQClipGroup::RQClipGroup() : m_name(platform::tr("New group")), m_groupDescription(QLatin1String("")) {}

// Groups have to live in a shared_ptr, because self() and the undo steps depend on
// shared_from_this().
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

QString RQClipGroup::didChangeNotificationName() const
{
    return RQNotice::ClipGroupDidChange;
}

// --- Name and description

void RQClipGroup::setName(const QString& name)
{
    // Undo calls this setter with the old text, which records the newer text in turn.
    changeText(m_name, name, &RQClipGroup::setName, "Group Name Change");
}

void RQClipGroup::setGroupDescription(const QString& description)
{
    changeText(m_groupDescription, description, &RQClipGroup::setGroupDescription,
               "Group Description Change");
}

// --- Tree

RQVideoClipContainerPtr RQClipGroup::rootVideoClipContainer() const
{
    // The walk starts at the parent, so a group without one has a null root rather than itself.
    // For a tape T holding G1, which holds G2, both groups give T.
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
    // A group without a root shares its source with nothing, not even with another group that has
    // no root.
    if (!other || !root)
        return false;
    return other == root || other->rootVideoClipContainer() == root;
}

bool RQClipGroup::isEditable() const
{
    const auto root = rootVideoClipContainer();
    // A group that is not in a tape has nobody to ask and counts as editable.
    return root ? root->isEditable() : true;
}

void RQClipGroup::removeSelfFromParent()
{
    // The parent does the whole removal, including the undo step and the notice. The pointer from
    // self() keeps this group alive during the call, even if the parent's list held the last other
    // reference.
    if (const auto parent = parentVideoClipContainer())
        parent->removeFromClipContainers(self());
}

QString RQClipGroup::persistentStringDescription() const
{
    const auto parent = parentVideoClipContainer();
    if (!parent)
        return {};
    const auto me = std::const_pointer_cast<RQClipGroup>(self());
    // If the tape's text is "T", the third child of its second group gets "T,1,2". The text is
    // built from positions, so reordering or removing groups can change it.
    return QStringLiteral("%1,%2")
        .arg(parent->persistentStringDescription())
        .arg(parent->indexOfClipContainer(me));
}

// --- Child groups

bool RQClipGroup::acceptsChildContainer(const RQVideoClipContainerPtr& group) const
{
    // Only RQClipGroup and its subclasses are taken, which lets sortGroupsByClipDate() compare the
    // children by date.
    return std::dynamic_pointer_cast<RQClipGroup>(group) != nullptr;
}

void RQClipGroup::observeChildContainer(const RQVideoClipContainerPtr& group)
{
    const QString name = group->didChangeNotificationName();
    // The observer listens by name and not by child, so further children with the same notice name
    // need no second one. A removed child needs no cleanup either, since childDidChange() ignores
    // posters that are not in the list.
    if (name.isEmpty() || m_childObservers.count(name))
        return;
    // The group stores the observer token itself, so a shared pointer in the callback would keep
    // the group alive through its own member.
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
            // Child and poster are known through different base classes, whose addresses can
            // differ within one object; the cast makes the two pointers comparable.
            if (dynamic_cast<platform::Object*>(child.get()) == poster.get()) {
                // Posts this group's own notice, which its parent hears in the same way, so a
                // change climbs the tree level by level. Returning at the first match keeps it to
                // one call per delivered notice, however many children posted.
                didChange();
                return;
            }
        }
    }
}

void RQClipGroup::sortGroupsByClipDate()
{
    // Stable, so groups whose first dates compare equal keep their present order.
    std::stable_sort(m_clipGroups.begin(), m_clipGroups.end(), [](const auto& a, const auto& b) {
        const auto* left = dynamic_cast<const RQClipGroup*>(a.get());
        return left && left->compareFirstClipDateRecorded(*b) < 0;
    });
    didChange();
}

// --- Clips

int RQClipGroup::indexOfClipInAllClips(const RQVideoClipPtr& clip) const
{
    // The position counts shown clips only and can be lower than the one in m_clips;
    // moveClipsToIndex() translates it back.
    const RQVideoClipList clips = allClips();
    const auto it = std::find(clips.begin(), clips.end(), clip);
    return it == clips.end() ? -1 : int(it - clips.begin());
}

void RQClipGroup::addToClips(const RQVideoClipPtr& clip)
{
    RQ_ASSERT(clip, "The newClip argument cannot be nil.");
    // Checks the full list, so a clip that is listed but no longer on the tape is not added a
    // second time.
    if (std::find(m_clips.begin(), m_clips.end(), clip) != m_clips.end())
        return;
    // Ties go before the clips they tie with, as on the tape.
    m_clips.insert(m_clips.begin() + RQVideoClipUtilities::recordingOrderInsertionIndex(m_clips, *clip),
                   clip);
    auto me = self();
    registerUndo([me, clip] { me->removeFromClips(clip); }, "Clip Added to Group");
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::ClipGroupVideoClipAdded));
}

void RQClipGroup::addVideoClipsToClips(const RQVideoClipList& clips)
{
    // Each clip that is really added gets its own undo step and notice.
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
    // Without this, a running search would go on showing the removed clip.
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
    // A clip that is not shown is no valid anchor, so nothing moves. After the last shown clip,
    // index + 1 equals the number of shown clips, which means the end.
    if (index >= 0)
        moveClipsToIndex(clips, index + 1);
}

void RQClipGroup::moveClipsToIndex(const RQVideoClipList& clips, int index)
{
    // Saved before the move, because several clips can come from scattered places and only the
    // full list restores them.
    const RQVideoClipList old = m_clips;
    auto me = self();
    registerUndo([me, old] { me->_setClips(old); }, "Clip Reordering");
    // The index counts shown clips; clips that left the tape keep their places.
    const RQVideoClipList shown = allClips();
    // With m_clips [A, X, B, C] and X no longer on the tape, the shown clips are [A, B, C]. Index
    // 1 means B, which is position 2 in m_clips; index 3 is past the shown clips and becomes 4,
    // the end of the full list.
    const int target =
        index < int(shown.size())
            ? int(std::find(m_clips.begin(), m_clips.end(), shown[size_t(index)]) - m_clips.begin())
            : int(m_clips.size());
    // Moving [A, B] to target 3 in [A, B, C, D] takes B first, giving [A, C, B, D] with the target
    // now 2, then A, giving [C, A, B, D]. The moved clips keep their order and end up before D.
    moveItems(m_clips, clips, target);
    didChange();
}

// Puts a saved order back as it was, including clips that are not shown, and records the list it
// replaces so that the step can be reversed.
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
    // Without a tape at the root there is nothing to filter by, so all listed clips count.
    if (!tape)
        return m_clips;
    RQVideoClipList clips;
    clips.reserve(m_clips.size());
    for (const auto& clip : m_clips) {
        // Compared by identity. `root` stays in scope throughout, so the raw tape pointer remains
        // valid.
        if (clip->videoSource().get() == tape)
            clips.push_back(clip);
    }
    return clips;
}

// --- Search

void RQClipGroup::searchClipsUsingSearchCriteria(const std::shared_ptr<RQClipSearchMatching>& criteria)
{
    // Only the same criteria object counts as a repeat; an equal but separate one searches again.
    // Null does not end a search, clearSearchCriteria() does.
    if (!criteria || criteria == m_currentSearchCriteria)
        return;
    m_currentSearchCriteria = criteria;
    const RQVideoClipList own = allClips();
    // A match on the group itself shows all of its own clips without testing them and leaves the
    // child groups out.
    if (criteria->clipContainerMatches(*this)) {
        m_filteredClips = own;
        return;
    }
    m_filteredClips = searchResult(*criteria, own);
}

RQVideoClipContainerList RQClipGroup::clipGroupsThatContainClip(const RQVideoClipPtr& clip) const
{
    RQVideoClipContainerList found;
    // Looks in m_clips rather than allClips(), so a clip that has left the tape is still found.
    // This group comes before the groups below it.
    if (std::find(m_clips.begin(), m_clips.end(), clip) != m_clips.end())
        found.push_back(std::const_pointer_cast<RQClipGroup>(self()));
    const auto more = childGroupsThatContainClip(clip);
    found.insert(found.end(), more.begin(), more.end());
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
    // A container that is no RQClipGroupNode has no first date to ask for and is compared as if it
    // had none.
    const QDateTime theirs = node ? node->firstClipDateRecorded() : QDateTime();
    return RQVideoClipUtilities::compareDatesRecorded(mine, theirs);
}

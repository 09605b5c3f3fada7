/*
 * Keeps a clip group as an ordered list of references that are resolved to clips on demand.
 * Adding, removing and restoring an order work on that list and then report through
 * didChangeWithUserInfo(), which tells the catalog before the base class handles the change. Edits
 * that register undo need the group to be owned by a shared pointer, because the undo action holds
 * the group itself. The catalog link is weak, so it is handed down to references and child groups
 * with setMasterCatalog().
 */
#include "catalog/model/RQNonTapeClipGroup.h"

#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQClipOwner.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoClipReference.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {
const QString ReferencesKey = QStringLiteral("clip-group-clip-references");
} // namespace

std::shared_ptr<RQNonTapeClipGroup> RQNonTapeClipGroup::create()
{
    return std::make_shared<RQNonTapeClipGroup>();
}

QString RQNonTapeClipGroup::didChangeNotificationName() const
{
    return RQNotice::NonTapeClipGroupDidChange;
}

void RQNonTapeClipGroup::didChangeWithUserInfo(const QVariantMap& userInfo)
{
    // Marked here, not in an observer: coalesced notices name only one group.
    if (const auto catalog = masterCatalog())
        catalog->noteNonTapeGroupsChanged();
    RQClipGroup::didChangeWithUserInfo(userInfo);
}

QString RQNonTapeClipGroup::persistentStringDescription() const
{
    const auto catalog = masterCatalog();
    // Stays -1 when the catalog is gone or its list does not hold this group. The second group in
    // the list gives "nonTapeClipGroup:1", so the text changes when the list order does.
    int index = -1;
    if (catalog) {
        const auto groups = catalog->nonTapeClipGroups();
        for (size_t i = 0; i < groups.size(); ++i) {
            if (groups[i].get() == static_cast<const RQVideoClipContainer*>(this))
                index = int(i);
        }
    }
    return QStringLiteral("nonTapeClipGroup:%1").arg(index);
}

void RQNonTapeClipGroup::setMasterCatalog(const std::shared_ptr<RQMasterCatalog>& catalog)
{
    m_masterCatalog = catalog;
    for (const auto& reference : m_clipReferences)
        reference->setMasterCatalog(catalog);
    for (const auto& child : m_clipGroups) {
        // Children of another class have no catalog link of this kind and are passed over.
        if (const auto group = std::dynamic_pointer_cast<RQNonTapeClipGroup>(child))
            group->setMasterCatalog(catalog);
    }
}

// Asks each reference afresh and keeps the list order, so position n here is the n-th clip that
// allClips() returns.
std::vector<std::shared_ptr<RQVideoClipReference>> RQNonTapeClipGroup::resolvingReferences() const
{
    std::vector<std::shared_ptr<RQVideoClipReference>> result;
    for (const auto& reference : m_clipReferences) {
        if (reference->videoClip())
            result.push_back(reference);
    }
    return result;
}

RQVideoClipList RQNonTapeClipGroup::allClips() const
{
    RQVideoClipList clips;
    clips.reserve(m_clipReferences.size());
    for (const auto& reference : m_clipReferences) {
        if (auto clip = reference->videoClip())
            clips.push_back(std::move(clip));
    }
    return clips;
}

void RQNonTapeClipGroup::addToClips(const RQVideoClipPtr& clip)
{
    RQ_ASSERT(clip, "The newClip argument cannot be nil.");
    // A clip without a tape is ignored silently: no reference, no notice.
    if (!clip->videoSource())
        return;
    m_clips.push_back(clip);
    auto reference = RQVideoClipReference::videoClipReferenceForVideoClip(clip);
    // The new reference gets the same catalog as the group, as setMasterCatalog() does for those
    // already in the list.
    reference->setMasterCatalog(masterCatalog());
    m_clipReferences.push_back(std::move(reference));
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::ClipGroupVideoClipAdded));
}

void RQNonTapeClipGroup::removeFromClips(const RQVideoClipPtr& clip)
{
    RQ_ASSERT(clip, "The oldClip argument cannot be nil.");
    // Takes the first reference that resolves to the clip. References that do not resolve give
    // null and so cannot match a real clip.
    const auto found =
        std::find_if(m_clipReferences.begin(), m_clipReferences.end(),
                     [&clip](const auto& reference) { return reference->videoClip() == clip; });
    if (found == m_clipReferences.end())
        return;
    auto me = std::static_pointer_cast<RQNonTapeClipGroup>(self());
    // Registered only after the clip was found, so a call for a clip that is not in the group
    // leaves no empty undo step.
    registerUndo([me, clip] { me->addToClips(clip); }, "Clip Removed from Group");
    if (const auto it = std::find(m_clips.begin(), m_clips.end(), clip); it != m_clips.end())
        m_clips.erase(it);
    m_clipReferences.erase(found);
    dropFromFilteredClips(clip);
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::ClipGroupVideoClipRemoved));
}

void RQNonTapeClipGroup::moveClipsToIndex(const RQVideoClipList& clips, int index)
{
    // A full copy of the list, hidden references included, so that undo restores each place
    // exactly.
    const auto old = m_clipReferences;
    auto me = std::static_pointer_cast<RQNonTapeClipGroup>(self());
    registerUndo([me, old] { me->_setClipReferences(old); }, "Clip Reordering");
    // The target counts resolving references; hidden ones keep their places.
    const auto resolving = resolvingReferences();
    // Example: with references A, x, B, C where x does not resolve, index 1 means B, which is
    // position 2 in the full list. Index 3 is past the three resolving ones, so the target stays
    // 4, the end. The index must not be negative.
    int target = int(m_clipReferences.size());
    if (index < int(resolving.size()))
        target = int(std::find(m_clipReferences.begin(), m_clipReferences.end(), resolving[size_t(index)]) -
                     m_clipReferences.begin());
    std::vector<std::shared_ptr<RQVideoClipReference>> items;
    for (const auto& clip : clips) {
        const auto it = std::find_if(resolving.begin(), resolving.end(), [&clip](const auto& reference) {
            return reference->videoClip() == clip;
        });
        // Clips that are not in the group are skipped, and a clip passed twice is moved once.
        if (it != resolving.end() && std::find(items.begin(), items.end(), *it) == items.end())
            items.push_back(*it);
    }
    moveItems(m_clipReferences, items, target);
    didChange();
}

void RQNonTapeClipGroup::_setClipReferences(
    const std::vector<std::shared_ptr<RQVideoClipReference>>& references)
{
    // Compares the reference pointers in order; an identical list adds no undo step and posts
    // nothing.
    if (references == m_clipReferences)
        return;
    const auto old = m_clipReferences;
    auto me = std::static_pointer_cast<RQNonTapeClipGroup>(self());
    // Registers itself as its own inverse, which is what lets undo and redo alternate between the
    // two orders.
    registerUndo([me, old] { me->_setClipReferences(old); }, "Clip Reordering");
    m_clipReferences = references;
    didChangeWithUserInfo(RQChangeType::userInfo(RQChangeType::ClipGroupVideoClipAdded));
}

void RQNonTapeClipGroup::videoSourceWillBeDeleted(const std::shared_ptr<platform::Object>& tape)
{
    // Walks a separate list made by allClips(), because removeFromClips() erases from the
    // references during the loop. A clip listed twice appears twice here and so loses both
    // references.
    for (const auto& clip : allClips()) {
        const auto owner = std::dynamic_pointer_cast<platform::Object>(clip->videoSource());
        if (owner && owner == tape)
            removeFromClips(clip);
    }
}

RQVideoClipContainerList RQNonTapeClipGroup::clipGroupsThatContainClip(const RQVideoClipPtr& clip) const
{
    RQVideoClipContainerList found;
    // The list holds no null clips, so a null argument finds nothing in this group.
    const RQVideoClipList clips = allClips();
    if (std::find(clips.begin(), clips.end(), clip) != clips.end())
        found.push_back(std::const_pointer_cast<RQClipGroup>(self()));
    const auto more = childGroupsThatContainClip(clip);
    found.insert(found.end(), more.begin(), more.end());
    return found;
}

// --- Archiving

QStringList RQNonTapeClipGroup::archiveClassChain() const
{
    return {QStringLiteral("RQNonTapeClipGroup"), QStringLiteral("RQClipGroup"),
            QStringLiteral("RQBaseModel"), QStringLiteral("NSObject")};
}

void RQNonTapeClipGroup::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    encodeParentAndName(coder);
    encodeGroupsAndDescription(coder);
    std::vector<platform::ObjectPtr> references(m_clipReferences.begin(), m_clipReferences.end());
    coder.encodeObjects(references, ReferencesKey);
}

void RQNonTapeClipGroup::initWithCoder(platform::KeyedUnarchiver& coder)
{
    // When the common part cannot be decoded, the references stay as they were.
    if (!decodeCommon(coder))
        return;
    m_clipReferences.clear();
    for (const auto& object : coder.decodeObjects(ReferencesKey)) {
        // Null objects and objects of other classes are dropped, so every stored reference can be
        // used without a null test.
        if (auto reference = std::dynamic_pointer_cast<RQVideoClipReference>(object))
            m_clipReferences.push_back(std::move(reference));
    }
    adoptDecodedChildren();
}

void RQNonTapeClipGroup::initWithLegacyReferences(
    const QString& name, const RQVideoClipContainerList& groups, const QString& description,
    const std::vector<std::shared_ptr<RQVideoClipReference>>& references)
{
    m_name = name;
    m_groupDescription = description;
    m_clipGroups.clear();
    for (const auto& group : groups) {
        if (std::dynamic_pointer_cast<RQClipGroup>(group))
            m_clipGroups.push_back(group);
    }
    m_clipReferences.clear();
    for (const auto& reference : references) {
        if (reference)
            m_clipReferences.push_back(reference);
    }
    // Runs last, once both the child groups and the references are in place.
    adoptDecodedChildren();
}

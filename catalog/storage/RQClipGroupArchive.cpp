// The clip group's keyed archive form, its older sequential form and the
// repair of links that follows either.
#include "catalog/model/RQClipGroup.h"

#include "catalog/legacy/RQGroupLegacyReading.h"
#include "catalog/model/RQNonTapeClipGroup.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoClipReference.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QDebug>

namespace {
// These names are stored in the archives, so changing one makes the value under it unreadable in
// existing files.
const QString ParentKey = QStringLiteral("clip-group-parent-container");
const QString NameKey = QStringLiteral("clip-group-name");
const QString ClipsKey = QStringLiteral("clip-group-clips");
const QString GroupsKey = QStringLiteral("clip-group-clip-groups");
const QString DescriptionKey = QStringLiteral("clip-group-description");

bool decodeText(platform::KeyedUnarchiver& coder, const QString& key, QString* out)
{
    const QVariant value = coder.decodeValue(key);
    // A missing value is accepted and reads as an empty text; only a value of another type fails
    // the decoding, leaving the output untouched.
    if (value.isValid() && value.metaType() != QMetaType::fromType<QString>()) {
        coder.failWithError(QStringLiteral("\"%1\" is not a text").arg(key));
        return false;
    }
    *out = value.toString();
    return true;
}
} // namespace

void RQClipGroup::registerArchiveClass()
{
    platform::KeyedUnarchiver::registerClass(QStringLiteral("RQClipGroup"),
                                             [] { return std::make_shared<RQClipGroup>(); });
    // The archive stores class names, so each class that can occur in a group's tree must be
    // registered before decoding.
    platform::KeyedUnarchiver::registerClass(QStringLiteral("RQNonTapeClipGroup"),
                                             [] { return std::make_shared<RQNonTapeClipGroup>(); });
    RQVideoClipReference::registerArchiveClass();
    RQGroupLegacyReading::registerWithTapeReader();
}

void RQClipGroup::encodeParentAndName(platform::KeyedArchiver& coder) const
{
    // The parent is a link back up the tree, not content of this group, so it is encoded
    // conditionally, unlike the child groups.
    coder.encodeConditionalObject(std::dynamic_pointer_cast<platform::Object>(parentVideoClipContainer()),
                                  ParentKey);
    coder.encodeValue(m_name, NameKey);
}

void RQClipGroup::encodeGroupsAndDescription(platform::KeyedArchiver& coder) const
{
    std::vector<platform::ObjectPtr> groups;
    groups.reserve(m_clipGroups.size());
    for (const auto& group : m_clipGroups)
        groups.push_back(std::dynamic_pointer_cast<platform::Object>(group));
    coder.encodeObjects(groups, GroupsKey);
    coder.encodeValue(m_groupDescription, DescriptionKey);
}

void RQClipGroup::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    encodeParentAndName(coder);
    const RQVideoClipList clips = allClips();
    // Builds a second list because the archiver takes pointers to the base object class.
    coder.encodeObjects(std::vector<platform::ObjectPtr>(clips.begin(), clips.end()), ClipsKey);
    encodeGroupsAndDescription(coder);
}

bool RQClipGroup::decodeCommon(platform::KeyedUnarchiver& coder)
{
    const platform::ObjectPtr parent = coder.decodeObject(ParentKey);
    // A missing parent, or an object that is not a container, leaves the group without one.
    // adoptDecodedChildren of the real parent can set it later.
    m_parent = std::dynamic_pointer_cast<RQVideoClipContainer>(parent);
    // Returns before the child groups are touched, though the name may already have been replaced.
    if (!decodeText(coder, NameKey, &m_name) || !decodeText(coder, DescriptionKey, &m_groupDescription))
        return false;
    m_clipGroups.clear();
    for (const auto& object : coder.decodeObjects(GroupsKey)) {
        // A group listed inside itself would make the tree a ring.
        if (object.get() == static_cast<platform::Object*>(this))
            continue;
        // Entries that are not clip groups are dropped without failing the archive.
        if (std::dynamic_pointer_cast<RQClipGroup>(object))
            m_clipGroups.push_back(std::dynamic_pointer_cast<RQVideoClipContainer>(object));
    }
    // Asked last, so that an error raised while reading the children counts as well.
    return !coder.hasFailed();
}

void RQClipGroup::initWithCoder(platform::KeyedUnarchiver& coder)
{
    // After a failure the clips stay as they were, and no child is given a parent or observed.
    if (!decodeCommon(coder))
        return;
    m_clips.clear();
    // A clips value that is not a list reads as an empty list.
    for (const auto& object : coder.decodeObjects(ClipsKey)) {
        auto clip = std::dynamic_pointer_cast<RQVideoClip>(object);
        // Skips entries that are not clips and keeps the first of duplicates, so A, B, A reads as
        // A, B with the order preserved.
        if (clip && std::find(m_clips.begin(), m_clips.end(), clip) == m_clips.end())
            m_clips.push_back(std::move(clip));
    }
    adoptDecodedChildren();
}

// Takes values that the older reader has already decoded and applies the same rules as the keyed
// form: no null or repeated clips, only clip groups as children, and never the group itself.
void RQClipGroup::initWithLegacyFields(const platform::ObjectPtr& parent, const QString& name,
                                       const RQVideoClipList& clips, const RQVideoClipContainerList& groups,
                                       const QString& description)
{
    m_parent = std::dynamic_pointer_cast<RQVideoClipContainer>(parent);
    m_name = name;
    m_groupDescription = description;
    m_clips.clear();
    for (const auto& clip : clips) {
        if (clip && std::find(m_clips.begin(), m_clips.end(), clip) == m_clips.end())
            m_clips.push_back(clip);
    }
    m_clipGroups.clear();
    for (const auto& group : groups) {
        if (std::dynamic_pointer_cast<RQClipGroup>(group) && group.get() != this)
            m_clipGroups.push_back(group);
    }
    adoptDecodedChildren();
}

void RQClipGroup::adoptDecodedChildren()
{
    // Needs a shared_ptr that already owns this group, as the registered factories provide through
    // make_shared.
    const auto me = self();
    for (const auto& group : m_clipGroups) {
        // The list of children decides over the parent link a child brought along: a child whose
        // link is missing or names another container is moved under this group.
        if (group->parentVideoClipContainer().get() != static_cast<const RQVideoClipContainer*>(this)) {
            group->setParentVideoClipContainer(me);
            qWarning().noquote() << QStringLiteral("had to set clip group's parent: %1").arg(group->name());
        }
        // Done for children with a correct link too, since observers are not part of either
        // archive form.
        observeChildContainer(group);
    }
}

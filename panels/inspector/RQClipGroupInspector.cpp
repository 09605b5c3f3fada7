/*
 * Supplies the group inspector with the data of clip groups. Name, clips, editability and
 * notification name are reached through the RQVideoClipContainer interface, while the description
 * needs RQClipGroup itself. The objects passed in have to be ones that accepts() let through.
 */
#include "panels/inspector/RQClipGroupInspector.h"

#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQVideoClipUtilities.h"

namespace {

// Gives null for an object that is no container, and the callers dereference the result unchecked.
std::shared_ptr<RQVideoClipContainer> containerOf(const platform::ObjectPtr& group)
{
    return std::dynamic_pointer_cast<RQVideoClipContainer>(group);
}

} // namespace

// A null object fails the cast too and is turned down.
bool RQClipGroupInspector::accepts(const platform::ObjectPtr& object) const
{
    return std::dynamic_pointer_cast<RQClipGroup>(object) != nullptr;
}

QString RQClipGroupInspector::nameOf(const platform::ObjectPtr& group) const
{
    return containerOf(group)->name();
}

void RQClipGroupInspector::setNameOf(const platform::ObjectPtr& group, const QString& name)
{
    containerOf(group)->setName(name);
}

QString RQClipGroupInspector::descriptionOf(const platform::ObjectPtr& group) const
{
    // An unchecked cast, unlike containerOf(): a subclass accepting objects other than RQClipGroup
    // has to override both description methods.
    return std::static_pointer_cast<RQClipGroup>(group)->groupDescription();
}

void RQClipGroupInspector::setDescriptionOf(const platform::ObjectPtr& group, const QString& text)
{
    std::static_pointer_cast<RQClipGroup>(group)->setGroupDescription(text);
}

int RQClipGroupInspector::countOf(const platform::ObjectPtr& group) const
{
    return static_cast<int>(containerOf(group)->allClips().size());
}

QDateTime RQClipGroupInspector::firstDateOf(const platform::ObjectPtr& group) const
{
    return RQVideoClipUtilities::firstDateRecordedDateInClips(containerOf(group)->allClips());
}

QDateTime RQClipGroupInspector::lastDateOf(const platform::ObjectPtr& group) const
{
    return RQVideoClipUtilities::lastDateRecordedDateInClips(containerOf(group)->allClips());
}

bool RQClipGroupInspector::isEditable(const platform::ObjectPtr& group) const
{
    return containerOf(group)->isEditable();
}

QString RQClipGroupInspector::noticeNameOf(const platform::ObjectPtr& group) const
{
    return containerOf(group)->didChangeNotificationName();
}

/*
 * Adapts the group inspector to tape groups by answering its questions about a group's name,
 * description, count, dates and notice name. The overrides cast the group to RQVideoSourceGroup
 * and forward to it, relying on accepts() for the one checked cast. The only extra control is a
 * label about removable volumes, created hidden and then set on each load and clear.
 */
#include "panels/inspector/RQTapeGroupInspector.h"

#include "catalog/model/RQVideoSourceGroup.h"
#include "platform/Localization.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Unchecked cast: the group must be a non-null RQVideoSourceGroup, because the callers dereference
// the result directly.
std::shared_ptr<RQVideoSourceGroup> tapeGroupOf(const platform::ObjectPtr& group)
{
    return std::static_pointer_cast<RQVideoSourceGroup>(group);
}

} // namespace

bool RQTapeGroupInspector::accepts(const platform::ObjectPtr& object) const
{
    // A null object fails the cast too and is refused.
    return std::dynamic_pointer_cast<RQVideoSourceGroup>(object) != nullptr;
}

QString RQTapeGroupInspector::countTitle() const
{
    return platform::tr("Tapes:");
}

QString RQTapeGroupInspector::nameOf(const platform::ObjectPtr& group) const
{
    return tapeGroupOf(group)->name();
}

void RQTapeGroupInspector::setNameOf(const platform::ObjectPtr& group, const QString& name)
{
    tapeGroupOf(group)->setName(name);
}

QString RQTapeGroupInspector::descriptionOf(const platform::ObjectPtr& group) const
{
    return tapeGroupOf(group)->groupDescription();
}

void RQTapeGroupInspector::setDescriptionOf(const platform::ObjectPtr& group, const QString& text)
{
    tapeGroupOf(group)->setGroupDescription(text);
}

int RQTapeGroupInspector::countOf(const platform::ObjectPtr& group) const
{
    return static_cast<int>(tapeGroupOf(group)->videoSources().size());
}

QDateTime RQTapeGroupInspector::firstDateOf(const platform::ObjectPtr& group) const
{
    return tapeGroupOf(group)->firstClipDateRecorded();
}

QDateTime RQTapeGroupInspector::lastDateOf(const platform::ObjectPtr& group) const
{
    return tapeGroupOf(group)->lastClipDateRecorded();
}

bool RQTapeGroupInspector::isEditable(const platform::ObjectPtr& group) const
{
    return tapeGroupOf(group)->isEditable();
}

QString RQTapeGroupInspector::noticeNameOf(const platform::ObjectPtr& group) const
{
    return tapeGroupOf(group)->didChangeNotificationName();
}

void RQTapeGroupInspector::buildExtraControls(QVBoxLayout* layout)
{
    m_removeableMediaTF = new QLabel(platform::tr("This tape group was made from the tapes on a removable "
                                                  "volume. It goes when the volume is removed."));
    m_removeableMediaTF->setWordWrap(true);
    m_removeableMediaTF->hide();
    layout->addWidget(m_removeableMediaTF);
}

void RQTapeGroupInspector::loadUIFromInspectedObject(const platform::ObjectPtr& group)
{
    RQGroupInspector::loadUIFromInspectedObject(group);
    // Set on every load, so the note disappears again when a group from a fixed volume follows a
    // removable one.
    m_removeableMediaTF->setVisible(tapeGroupOf(group)->isOnRemovableMedia());
}

void RQTapeGroupInspector::clearUIFields()
{
    RQGroupInspector::clearUIFields();
    // The pointer is null until buildExtraControls() has run, so clearing earlier than that must
    // skip the label.
    if (m_removeableMediaTF)
        m_removeableMediaTF->hide();
}

/*
 * Shows the name, clip count, recording dates and description of one selected group and writes
 * edits back through methods such as nameOf() and setNameOf(). inspectObjects() first saves
 * pending edits to the old selection, then takes over the new one, fills or clears the form and
 * observes the groups for changes. The modified flag of each text field marks text not yet written
 * back. While the inspector writes, m_ignoreGroupDidChangeNotifications keeps the resulting
 * notices from reloading the form.
 */
#include "panels/inspector/RQGroupInspector.h"

#include "catalog/display/RQUserDisplayValues.h"
#include "platform/Localization.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

RQGroupInspector::RQGroupInspector() = default;

// The inspector deletes its own view; if none was ever built, the pointer is null and nothing
// happens.
RQGroupInspector::~RQGroupInspector()
{
    delete m_view.data();
}

// Only the first object decides; inspectObjects() later drops the ones that are not accepted.
bool RQGroupInspector::canInspectObjects(const std::vector<platform::ObjectPtr>& objects, const QString&)
{
    return !objects.empty() && accepts(objects.front());
}

QString RQGroupInspector::countTitle() const
{
    return platform::tr("Clips:");
}

// Builds the view on the first call and returns the same one afterwards.
QWidget* RQGroupInspector::inspectorView()
{
    if (m_view)
        return m_view;
    Outlets o;
    o.infoView = new QWidget;
    o.infoView->setObjectName(QStringLiteral("groupInspectorView"));
    o.nameTF = new QLineEdit(o.infoView);
    o.nameTF->setObjectName(QStringLiteral("nameTF"));
    o.numClipsTF = new QLabel(o.infoView);
    o.dateStartTF = new QLabel(o.infoView);
    o.dateEndTF = new QLabel(o.infoView);
    o.groupDescriptionTF = new QLineEdit(o.infoView);
    o.groupDescriptionTF->setObjectName(QStringLiteral("groupDescriptionTF"));
    auto* form = new QFormLayout;
    form->addRow(platform::tr("Name:"), o.nameTF);
    form->addRow(countTitle(), o.numClipsTF);
    form->addRow(platform::tr("First recorded:"), o.dateStartTF);
    form->addRow(platform::tr("Last recorded:"), o.dateEndTF);
    form->addRow(platform::tr("Description:"), o.groupDescriptionTF);
    auto* layout = new QVBoxLayout(o.infoView);
    layout->addLayout(form);
    o.extraLayout = new QVBoxLayout;
    layout->addLayout(o.extraLayout);
    layout->addStretch();
    connect(o.nameTF, &QLineEdit::editingFinished, this, &RQGroupInspector::groupNameChanged);
    connect(o.groupDescriptionTF, &QLineEdit::editingFinished, this,
            &RQGroupInspector::groupDescriptionChanged);
    // Outlets and view are stored before the two calls below, since clearUIFields() works on
    // m_outlets.
    m_outlets = o;
    m_view = o.infoView;
    buildExtraControls(o.extraLayout);
    clearUIFields();
    return m_view;
}

QWidget* RQGroupInspector::initialFirstResponder()
{
    return m_outlets.nameTF;
}

void RQGroupInspector::viewWillBeSwappedIn()
{
    m_ignoreGroupDidChangeNotifications = false;
}

void RQGroupInspector::viewWillBeSwappedOut()
{
    // Has to come first, while the fields and the selection still belong together.
    pushAnyUncommitedChangesToSelectedGroups();
    m_observers.clear();
    m_observed.clear();
    // With the selection emptied, showing the same group again is not cut short by the comparison
    // in inspectObjects(), and the cleared fields are filled again.
    m_selectedGroups.clear();
    m_ignoreGroupDidChangeNotifications = false;
    if (m_view)
        clearUIFields();
}

void RQGroupInspector::inspectorWindowDidResignKey()
{
    pushAnyUncommitedChangesToSelectedGroups();
}

void RQGroupInspector::inspectObjects(const std::vector<platform::ObjectPtr>& objects, const QString&)
{
    std::vector<platform::ObjectPtr> groups;
    for (const auto& object : objects) {
        if (accepts(object))
            groups.push_back(object);
    }
    // The same groups in the same order leave the form alone, so text being typed is not
    // overwritten.
    if (groups == m_selectedGroups)
        return;
    // Saved before the selection changes; afterwards the old group's text would be written to the
    // new group.
    pushAnyUncommitedChangesToSelectedGroups();
    m_selectedGroups = groups;
    // Makes sure the fields exist, since both branches below use them.
    inspectorView();
    if (m_selectedGroups.size() == 1)
        loadUIFromInspectedObject(m_selectedGroups.front());
    else
        clearUIFields();
    registerForChangeNotifications();
}

void RQGroupInspector::loadUIFromInspectedObject(const platform::ObjectPtr& group)
{
    const Outlets& o = m_outlets;
    // A group that cannot be edited gets read-only fields that stay enabled, so their text can
    // still be selected and copied.
    const bool editable = isEditable(group);
    o.nameTF->setText(nameOf(group));
    o.nameTF->setModified(false);
    o.nameTF->setEnabled(true);
    o.nameTF->setReadOnly(!editable);
    const int count = countOf(group);
    o.numClipsTF->setText(count ? QString::number(count) : platform::tr("none"));
    o.dateStartTF->setText(RQUserDisplayValues::longDateStringForDate(firstDateOf(group)));
    o.dateEndTF->setText(RQUserDisplayValues::longDateStringForDate(lastDateOf(group)));
    o.groupDescriptionTF->setText(descriptionOf(group));
    o.groupDescriptionTF->setModified(false);
    o.groupDescriptionTF->setEnabled(true);
    o.groupDescriptionTF->setReadOnly(!editable);
}

void RQGroupInspector::clearUIFields()
{
    const Outlets& o = m_outlets;
    for (QLineEdit* field : {o.nameTF, o.groupDescriptionTF}) {
        field->clear();
        field->setModified(false);
        // Only one group is edited at a time: nothing typed here can reach several.
        field->setEnabled(false);
    }
    for (QLabel* label : {o.numClipsTF, o.dateStartTF, o.dateEndTF})
        label->clear();
}

// Adds one observer per distinct notification name: three groups of which two share a name need
// two observers. A name can therefore also announce other groups, which groupDidChange() filters
// out through m_observed. The raw pointers there serve only for comparison; m_selectedGroups keeps
// the objects alive.
void RQGroupInspector::registerForChangeNotifications()
{
    m_observers.clear();
    m_observed.clear();
    QStringList names;
    for (const auto& group : m_selectedGroups) {
        m_observed.insert(group.get());
        const QString name = noticeNameOf(group);
        if (!names.contains(name))
            names << name;
    }
    for (const QString& name : names) {
        m_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            name, [this](const platform::Notification& notice) { groupDidChange(notice); }));
    }
}

// A notice counts if an observed group is its object or among its posting objects. With several
// groups selected the form is empty, so there is nothing to reload.
void RQGroupInspector::groupDidChange(const platform::Notification& notice)
{
    bool concerned = notice.object && m_observed.count(notice.object.get());
    for (const auto& object : notice.postingObjects)
        concerned = concerned || m_observed.count(object.get());
    if (!concerned || m_ignoreGroupDidChangeNotifications)
        return;
    if (m_selectedGroups.size() == 1)
        loadUIFromInspectedObject(m_selectedGroups.front());
    delayedStopIgnoringGroupDidChangeNotifications();
}

void RQGroupInspector::delayedStopIgnoringGroupDidChangeNotifications()
{
    // Runs when control is back in the event loop, so notices posted during the write itself still
    // find the flag set. The timer is dropped if the inspector is destroyed first.
    QTimer::singleShot(0, this, [this] { m_ignoreGroupDidChangeNotifications = false; });
}

// editingFinished comes on Return and again when the field loses focus, even without an edit. The
// modified flag lets only real edits through, and resetting it below prevents a second write.
void RQGroupInspector::groupNameChanged()
{
    if (m_selectedGroups.size() != 1 || !m_outlets.nameTF->isModified())
        return;
    // Set before the write, so that a notice posted by it does not reload the form.
    m_ignoreGroupDidChangeNotifications = true;
    for (const auto& group : m_selectedGroups)
        setNameOf(group, m_outlets.nameTF->text());
    m_outlets.nameTF->setModified(false);
    delayedStopIgnoringGroupDidChangeNotifications();
}

void RQGroupInspector::groupDescriptionChanged()
{
    if (m_selectedGroups.size() != 1 || !m_outlets.groupDescriptionTF->isModified())
        return;
    m_ignoreGroupDidChangeNotifications = true;
    for (const auto& group : m_selectedGroups)
        setDescriptionOf(group, m_outlets.groupDescriptionTF->text());
    m_outlets.groupDescriptionTF->setModified(false);
    delayedStopIgnoringGroupDidChangeNotifications();
}

// Catches text for which editingFinished has not come yet, when the selection changes, the view is
// swapped out or the window loses the keyboard.
void RQGroupInspector::pushAnyUncommitedChangesToSelectedGroups()
{
    if (m_selectedGroups.size() != 1 || !m_view)
        return;
    const platform::ObjectPtr& group = m_selectedGroups.front();
    const QString name = m_outlets.nameTF->text();
    // Text changed and then typed back to the old name is marked modified but equal, so nothing is
    // written.
    if (m_outlets.nameTF->isModified() && name != nameOf(group))
        setNameOf(group, name);
    m_outlets.nameTF->setModified(false);
    // An empty field is the same as a missing description.
    const QString text = m_outlets.groupDescriptionTF->text();
    if (m_outlets.groupDescriptionTF->isModified() && text != descriptionOf(group) &&
        !(text.isEmpty() && descriptionOf(group).isEmpty()))
        setDescriptionOf(group, text);
    m_outlets.groupDescriptionTF->setModified(false);
}

/*
 * Shows the selected tapes and writes edits back to them. A single tape gets all its fields; for
 * several, reload() leaves the text fields empty and disabled and fills just the switches and the
 * type pop-up. inspectObjects() commits typed text to the old tape, replaces
 * m_selectedVideoSources, loads the controls and then observes the new tapes. The switch handlers
 * suppress the notices of their own edits, whereas the name and prefix handlers call
 * tapeDidChange() without a notice to ask for a reload.
 */
#include "panels/inspector/RQVideoTapeInspector.h"

#include "catalog/display/RQUserDisplayValues.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/support/Prefs.h"
#include "panels/inspector/RQMixedStateCheckBox.h"
#include "platform/Localization.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// On when every tape answers true, off when none does, mixed otherwise.
template <typename Tapes, typename Getter> Qt::CheckState stateOf(const Tapes& tapes, Getter getter)
{
    // For example, two of three tapes answering true give on = 2, which is neither 0 nor 3, so the
    // state is mixed. Zero is tested first, which makes an empty list off and not on.
    int on = 0;
    for (const auto& tape : tapes)
        on += getter(*tape) ? 1 : 0;
    if (on == 0)
        return Qt::Unchecked;
    return on == static_cast<int>(tapes.size()) ? Qt::Checked : Qt::PartiallyChecked;
}

} // namespace

RQVideoTapeInspector::RQVideoTapeInspector() = default;

RQVideoTapeInspector::~RQVideoTapeInspector()
{
    delete m_view.data();
}

bool RQVideoTapeInspector::canInspectObjects(const std::vector<platform::ObjectPtr>& objects, const QString&)
{
    return !objects.empty() && std::dynamic_pointer_cast<RQVideoTape>(objects.front()) != nullptr;
}

QWidget* RQVideoTapeInspector::inspectorView()
{
    if (m_view)
        return m_view;
    Outlets o;
    // The controls get this widget as parent, so deleting it, as the destructor does, frees them
    // too.
    o.videoSourceInfoView = new QWidget;
    o.videoSourceInfoView->setObjectName(QStringLiteral("videoTapeInspectorView"));
    QWidget* view = o.videoSourceInfoView;
    o.nameTF = new QLineEdit(view);
    o.numClipsTF = new QLabel(view);
    o.dateStartTF = new QLabel(view);
    o.dateEndTF = new QLabel(view);
    o.tapeTypeTF = new QLabel(view);
    o.tapeTypePopUp = new QComboBox(view);
    o.tapeDescriptionTF = new QLineEdit(view);
    o.timecodeContiguousTF = new QLabel(view);
    o.clipNamePrefixTF = new QLineEdit(view);
    o.clipNamePrefixResetButton = new QPushButton(platform::tr("Reset"), view);
    o.importingDoneSwitch = new RQMixedStateCheckBox(platform::tr("All clips imported"), view);
    o.tapeLockedSwitch = new RQMixedStateCheckBox(platform::tr("Tape locked"), view);
    o.allowsDVDateEditingButton =
        new RQMixedStateCheckBox(platform::tr("Allow editing of DV recording dates"), view);

    // Created without a parent because addRow() below hands it to the form layout, which then owns
    // it.
    auto* prefix = new QHBoxLayout;
    prefix->addWidget(o.clipNamePrefixTF);
    prefix->addWidget(o.clipNamePrefixResetButton);
    auto* form = new QFormLayout;
    form->addRow(platform::tr("Name:"), o.nameTF);
    form->addRow(platform::tr("Clips:"), o.numClipsTF);
    form->addRow(platform::tr("First recorded:"), o.dateStartTF);
    form->addRow(platform::tr("Last recorded:"), o.dateEndTF);
    form->addRow(platform::tr("Type:"), o.tapeTypeTF);
    form->addRow(platform::tr("Change type:"), o.tapeTypePopUp);
    form->addRow(platform::tr("Description:"), o.tapeDescriptionTF);
    form->addRow(platform::tr("Clip name prefix:"), prefix);
    auto* layout = new QVBoxLayout(view);
    layout->addLayout(form);
    layout->addWidget(o.timecodeContiguousTF);
    layout->addWidget(o.importingDoneSwitch);
    layout->addWidget(o.tapeLockedSwitch);
    layout->addWidget(o.allowsDVDateEditingButton);
    layout->addStretch();

    // editingFinished comes on Return and can come again when the field loses focus, so the text
    // handlers test isModified() to store an edit once.
    connect(o.nameTF, &QLineEdit::editingFinished, this, &RQVideoTapeInspector::tapeNameChanged);
    connect(o.tapeDescriptionTF, &QLineEdit::editingFinished, this,
            &RQVideoTapeInspector::tapeDescriptionChanged);
    connect(o.clipNamePrefixTF, &QLineEdit::editingFinished, this,
            &RQVideoTapeInspector::clipNamePrefixChanged);
    connect(o.clipNamePrefixResetButton, &QPushButton::clicked, this,
            &RQVideoTapeInspector::resetClipNamePrefix);
    // activated and clicked are sent for user actions and not when code sets the index or the
    // check state, so filling the controls does not run these handlers and no loading flag is
    // needed.
    connect(o.tapeTypePopUp, &QComboBox::activated, this, &RQVideoTapeInspector::tapeTypeChanged);
    connect(o.importingDoneSwitch, &QCheckBox::clicked, this, &RQVideoTapeInspector::allClipsImportedChanged);
    connect(o.tapeLockedSwitch, &QCheckBox::clicked, this, &RQVideoTapeInspector::tapeLockedChanged);
    connect(o.allowsDVDateEditingButton, &QCheckBox::clicked, this,
            &RQVideoTapeInspector::allowsDVDateEditingChanged);
    // Stored before initializeUI(), which reaches the controls through m_outlets.
    m_outlets = o;
    m_view = view;
    initializeUI();
    return m_view;
}

QWidget* RQVideoTapeInspector::initialFirstResponder()
{
    return m_outlets.nameTF;
}

// Adding entries to an empty combo box makes the first one current, so the pop-up does not stay
// blank here; the reload() in inspectObjects() sets the real entry.
void RQVideoTapeInspector::initializeUI()
{
    clearUIFields();
    m_outlets.tapeTypePopUp->clear();
    m_outlets.tapeTypePopUp->addItems(RQVideoTape::possibleTapeTypes());
}

void RQVideoTapeInspector::viewWillBeSwappedIn()
{
    m_ignoreTapeDidChangeNotifications = false;
}

void RQVideoTapeInspector::viewWillBeSwappedOut()
{
    // Has to come first: it reads the fields and writes to the tape in m_selectedVideoSources, and
    // both are cleared below.
    pushAnyUncommitedChangesToSelectedSources();
    m_observer.reset();
    m_observed.clear();
    m_selectedVideoSources.clear();
    m_ignoreTapeDidChangeNotifications = false;
    if (m_view)
        clearUIFields();
}

void RQVideoTapeInspector::inspectorWindowDidResignKey()
{
    pushAnyUncommitedChangesToSelectedSources();
}

void RQVideoTapeInspector::inspectObjects(const std::vector<platform::ObjectPtr>& objects, const QString&)
{
    std::vector<std::shared_ptr<RQVideoTape>> tapes;
    for (const auto& object : objects) {
        if (auto tape = std::dynamic_pointer_cast<RQVideoTape>(object))
            tapes.push_back(std::move(tape));
    }
    // With the same tapes in the same order nothing is reloaded, so text being typed survives a
    // repeated selection.
    if (tapes == m_selectedVideoSources)
        return;
    pushAnyUncommitedChangesToSelectedSources();
    m_selectedVideoSources = tapes;
    inspectorView();
    reload();
    m_ignoreTapeDidChangeNotifications = false;
    registerForChangeNotifications();
}

// One tape fills everything. Otherwise the controls are first emptied and disabled, which is the
// final state for no tape; with several, the switches and the type pop-up are then set and enabled
// again where allowed.
void RQVideoTapeInspector::reload()
{
    if (m_selectedVideoSources.size() == 1) {
        loadUIFromVideoSource(*m_selectedVideoSources.front());
    } else {
        clearUIFields();
        if (!m_selectedVideoSources.empty())
            loadSwitchesOfSeveral();
    }
}

void RQVideoTapeInspector::clearUIFields()
{
    const Outlets& o = m_outlets;
    for (QLineEdit* field : {o.nameTF, o.tapeDescriptionTF, o.clipNamePrefixTF}) {
        field->clear();
        field->setModified(false);
        // A name typed here with several tapes shown would rename them all.
        field->setEnabled(false);
    }
    for (QLabel* label : {o.numClipsTF, o.dateStartTF, o.dateEndTF, o.tapeTypeTF, o.timecodeContiguousTF})
        label->clear();
    for (RQMixedStateCheckBox* box :
         {o.importingDoneSwitch, o.tapeLockedSwitch, o.allowsDVDateEditingButton}) {
        box->setState(Qt::Unchecked);
        box->setEnabled(false);
    }
    o.clipNamePrefixResetButton->setEnabled(false);
    o.tapeTypePopUp->setCurrentIndex(-1);
    o.tapeTypePopUp->setEnabled(false);
}

// Needs at least one tape, since front() is read. The type and the imported switch require all
// tapes to be editable, while a single tape on removable media is enough to disable the lock and
// date switches.
void RQVideoTapeInspector::loadSwitchesOfSeveral()
{
    const Outlets& o = m_outlets;
    const auto& tapes = m_selectedVideoSources;
    bool allEditable = true;
    bool anyRemovable = false;
    for (const auto& tape : tapes) {
        allEditable = allEditable && tape->isEditable();
        anyRemovable = anyRemovable || tape->isOnRemovableMedia();
    }
    o.importingDoneSwitch->setState(
        stateOf(tapes, [](const RQVideoTape& t) { return t.allClipsImported(); }));
    o.importingDoneSwitch->setEnabled(allEditable);
    // The lock is the reverse of isEditable(). Its switch is not tied to allEditable, as locked
    // tapes could then not be unlocked from here.
    o.tapeLockedSwitch->setState(stateOf(tapes, [](const RQVideoTape& t) { return !t.isEditable(); }));
    o.tapeLockedSwitch->setEnabled(!anyRemovable);
    o.allowsDVDateEditingButton->setState(
        stateOf(tapes, [](const RQVideoTape& t) { return t.allowDVDatesToBeEditable(); }));
    o.allowsDVDateEditingButton->setEnabled(!anyRemovable);
    const QString type = tapes.front()->videoTapeType();
    bool sameType = true;
    for (const auto& tape : tapes)
        sameType = sameType && tape->videoTapeType() == type;
    // An index of -1 leaves the pop-up blank, both when the types differ and when findText() does
    // not know the common type.
    o.tapeTypePopUp->setCurrentIndex(sameType ? o.tapeTypePopUp->findText(type) : -1);
    o.tapeTypePopUp->setEnabled(allEditable);
}

void RQVideoTapeInspector::loadUIFromVideoSource(const RQVideoTape& tape)
{
    const Outlets& o = m_outlets;
    const bool editable = tape.isEditable();
    o.nameTF->setText(tape.name());
    o.nameTF->setModified(false);
    o.nameTF->setEnabled(editable);
    const int count = static_cast<int>(tape.allClips().size());
    o.numClipsTF->setText(count ? QString::number(count) : platform::tr("none"));
    o.dateStartTF->setText(RQUserDisplayValues::longDateStringForDate(tape.firstClipDateRecorded()));
    o.dateEndTF->setText(RQUserDisplayValues::longDateStringForDate(tape.lastClipDateRecorded()));
    const QString type = tape.videoTapeType();
    o.tapeTypeTF->setText(type.isEmpty() ? QStringLiteral("??") : type);
    o.importingDoneSwitch->setState(tape.allClipsImported() ? Qt::Checked : Qt::Unchecked);
    o.tapeLockedSwitch->setState(editable ? Qt::Unchecked : Qt::Checked);
    o.allowsDVDateEditingButton->setState(tape.allowDVDatesToBeEditable() ? Qt::Checked : Qt::Unchecked);
    o.tapeDescriptionTF->setText(tape.sourceDescription());
    o.tapeDescriptionTF->setModified(false);
    o.tapeTypePopUp->setCurrentIndex(o.tapeTypePopUp->findText(type));
    // The label serves as a warning: without breaks it is empty, and three breaks put (3) into the
    // message.
    const std::vector<int> breaks = tape.timecodeBreakIndexes();
    o.timecodeContiguousTF->setText(
        breaks.empty() ? QString()
                       : platform::tr("Tape has timecode breaks (%1)").arg(static_cast<int>(breaks.size())));
    updateFieldEditability();
}

// Does nothing unless exactly one tape is selected; for several, loadSwitchesOfSeveral() decides
// what is enabled.
void RQVideoTapeInspector::updateFieldEditability()
{
    if (m_selectedVideoSources.size() != 1)
        return;
    const Outlets& o = m_outlets;
    const RQVideoTape& tape = *m_selectedVideoSources.front();
    const bool editable = tape.isEditable();
    o.nameTF->setEnabled(editable);
    o.tapeDescriptionTF->setEnabled(editable);
    o.importingDoneSwitch->setEnabled(editable);
    o.tapeTypePopUp->setEnabled(editable);
    o.tapeLockedSwitch->setEnabled(!tape.isOnRemovableMedia());
    o.allowsDVDateEditingButton->setEnabled(!tape.isOnRemovableMedia());
    updatePrefixField(&tape);
}

// Shows the prefix when the preference is on, otherwise a hint to enable it; the tape is read in
// the first case only. Reset is offered when the prefix differs from the tape name: a tape
// "Summer" with prefix "Beach" enables the button, while prefix "Summer" disables it.
void RQVideoTapeInspector::updatePrefixField(const RQVideoTape* tape)
{
    const Outlets& o = m_outlets;
    const bool uses = Prefs::sharedPrefs().usesClipNamePrefixes();
    o.clipNamePrefixTF->setEnabled(uses);
    if (uses) {
        o.clipNamePrefixTF->setText(tape->newClipNamePrefix());
        o.clipNamePrefixResetButton->setEnabled(tape->newClipNamePrefix() != tape->name());
        o.clipNamePrefixTF->setPlaceholderText(QString());
    } else {
        o.clipNamePrefixTF->clear();
        o.clipNamePrefixResetButton->setEnabled(false);
        o.clipNamePrefixTF->setPlaceholderText(platform::tr("(enable in preferences)"));
    }
    o.clipNamePrefixTF->setModified(false);
}

void RQVideoTapeInspector::registerForChangeNotifications()
{
    m_observed.clear();
    for (const auto& tape : m_selectedVideoSources)
        m_observed.insert(tape.get());
    // Dropped before the test for an empty selection, so that no observer is left when nothing is
    // selected.
    m_observer.reset();
    if (m_selectedVideoSources.empty())
        return;
    m_observer = platform::NotificationCenter::defaultCenter().addObserver(
        RQNotice::VideoSourceDidChange,
        [this](const platform::Notification& notice) { tapeDidChange(&notice); });
}

void RQVideoTapeInspector::tapeDidChange(const platform::Notification* notice)
{
    // A null notice comes from the handlers below and skips the question whom it concerns; a
    // posted one must name an observed tape, as its object or among the posting objects.
    if (notice) {
        bool concerned = notice->object && m_observed.count(notice->object.get());
        for (const auto& object : notice->postingObjects)
            concerned = concerned || m_observed.count(object.get());
        if (!concerned)
            return;
    }
    if (m_ignoreTapeDidChangeNotifications)
        return;
    reload();
    delayedStopIgnoringTapeDidChangeNotifications();
}

void RQVideoTapeInspector::delayedStopIgnoringTapeDidChangeNotifications()
{
    // A zero timer fires once control is back in the event loop, so notices delivered during the
    // running handler still find the flag set.
    QTimer::singleShot(0, this, [this] { m_ignoreTapeDidChangeNotifications = false; });
}

void RQVideoTapeInspector::tapeNameChanged()
{
    if (m_selectedVideoSources.size() != 1 || !m_outlets.nameTF->isModified())
        return;
    m_outlets.nameTF->setModified(false);
    m_selectedVideoSources.front()->setName(m_outlets.nameTF->text());
    // The reset button depends on comparing the prefix with the name, which has just changed, so
    // the controls are reloaded.
    tapeDidChange(nullptr);
}

void RQVideoTapeInspector::tapeDescriptionChanged()
{
    if (m_selectedVideoSources.size() != 1 || !m_outlets.tapeDescriptionTF->isModified())
        return;
    m_outlets.tapeDescriptionTF->setModified(false);
    m_selectedVideoSources.front()->setSourceDescription(m_outlets.tapeDescriptionTF->text());
}

void RQVideoTapeInspector::clipNamePrefixChanged()
{
    if (m_selectedVideoSources.size() != 1 || !m_outlets.clipNamePrefixTF->isModified())
        return;
    m_outlets.clipNamePrefixTF->setModified(false);
    m_selectedVideoSources.front()->setNewClipNamePrefix(m_outlets.clipNamePrefixTF->text());
    // The reload shows the prefix as the tape now reports it and sets the reset button to match.
    tapeDidChange(nullptr);
}

void RQVideoTapeInspector::resetClipNamePrefix()
{
    if (m_selectedVideoSources.size() != 1)
        return;
    // Stores an empty prefix; the reload then shows whatever newClipNamePrefix() answers for it.
    m_selectedVideoSources.front()->setNewClipNamePrefix(QString());
    tapeDidChange(nullptr);
}

void RQVideoTapeInspector::tapeTypeChanged()
{
    // The text is empty when no entry is current, as after loading tapes of differing types.
    const QString type = m_outlets.tapeTypePopUp->currentText();
    if (type.isEmpty())
        return;
    for (const auto& tape : m_selectedVideoSources)
        tape->setVideoTapeType(type);
}

void RQVideoTapeInspector::allClipsImportedChanged()
{
    // Mixed counts as off. All selected tapes get the same value, so a mixed selection becomes
    // uniform.
    const bool on = m_outlets.importingDoneSwitch->checkState() == Qt::Checked;
    m_ignoreTapeDidChangeNotifications = true;
    for (const auto& tape : m_selectedVideoSources)
        tape->setAllClipsImported(on);
    delayedStopIgnoringTapeDidChangeNotifications();
}

void RQVideoTapeInspector::tapeLockedChanged()
{
    const bool locked = m_outlets.tapeLockedSwitch->checkState() == Qt::Checked;
    m_ignoreTapeDidChangeNotifications = true;
    for (const auto& tape : m_selectedVideoSources)
        tape->setEditable(!locked);
    // Notices are suppressed during this edit, so the controls that depend on the lock are brought
    // up to date here, by the method that fits the number of tapes.
    if (m_selectedVideoSources.size() == 1)
        updateFieldEditability();
    else
        loadSwitchesOfSeveral();
    delayedStopIgnoringTapeDidChangeNotifications();
}

void RQVideoTapeInspector::allowsDVDateEditingChanged()
{
    const bool on = m_outlets.allowsDVDateEditingButton->checkState() == Qt::Checked;
    m_ignoreTapeDidChangeNotifications = true;
    for (const auto& tape : m_selectedVideoSources)
        tape->setAllowsDVDatesToBeEditable(on);
    if (m_selectedVideoSources.size() == 1)
        updateFieldEditability();
    delayedStopIgnoringTapeDidChangeNotifications();
}

void RQVideoTapeInspector::pushAnyUncommitedChangesToSelectedSources()
{
    // With several tapes the text fields are empty and disabled, so there is nothing to commit.
    // The m_view test is needed because the outlets point into that view.
    if (m_selectedVideoSources.size() != 1 || !m_view)
        return;
    RQVideoTape& tape = *m_selectedVideoSources.front();
    const Outlets& o = m_outlets;
    // A name typed back to its old value is not written. The flag is lowered either way, which
    // keeps tapeNameChanged() from storing the text a second time.
    if (o.nameTF->isModified() && o.nameTF->text() != tape.name())
        tape.setName(o.nameTF->text());
    o.nameTF->setModified(false);
    const QString text = o.tapeDescriptionTF->text();
    if (o.tapeDescriptionTF->isModified() && text != tape.sourceDescription() &&
        !(text.isEmpty() && tape.sourceDescription().isEmpty()))
        tape.setSourceDescription(text);
    o.tapeDescriptionTF->setModified(false);
    // updatePrefixField() filled the field from newClipNamePrefix(), so comparing with it again
    // detects a real change.
    if (o.clipNamePrefixTF->isModified() && o.clipNamePrefixTF->text() != tape.newClipNamePrefix())
        tape.setNewClipNamePrefix(o.clipNamePrefixTF->text());
    o.clipNamePrefixTF->setModified(false);
}

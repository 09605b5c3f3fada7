/*
 * Fills a panel of controls from the selected clips and writes the user's edits back to all of
 * them. inspectObjects() is the main path: it commits typed text to the old selection, replaces
 * m_selectedClips, builds the view on first use, loads the fields and then watches the new clips.
 * A change notice for a watched clip runs the same loading again. The edit handlers raise
 * m_ignoreClipDidChangeNotifications before they touch the clips, and a queued timer lowers it. A
 * date text that can't be parsed stays in m_invalidDateRecordedString and takes precedence over
 * the clips' own date in the date field.
 */
#include "panels/inspector/RQVideoClipInspector.h"

#include "catalog/display/RQComparison.h"
#include "catalog/display/RQUserDisplayValues.h"
#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQAnalogDateAccuracy.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoClipUtilities.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/support/ZRDateExtensions.h"
#include "panels/inspector/RQInspectorViews.h"
#include "panels/inspector/RQMixedStateCheckBox.h"
#include "platform/Localization.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>

namespace {

// The values are page indexes of dateTabView, so they must follow the order in which its pages are
// added.
enum DateTab { DateFromFootageTab = 0, DateEditableTab = 1, NothingTab = 2 };

QString tapeNameOf(const RQVideoClip& clip)
{
    const auto tape = std::dynamic_pointer_cast<RQVideoSource>(clip.videoSource());
    return tape ? tape->name() : QString();
}

QString clipTypeText(qint32 type)
{
    switch (type) {
    case 1:
        return QStringLiteral("NTSC");
    case 2:
        return QStringLiteral("PAL");
    case 3:
        return QStringLiteral("HD");
    default:
        return platform::tr("Unknown");
    }
}

QString availabilityText(bool available)
{
    return available ? platform::tr("available") : platform::tr("unavailable");
}

template <typename Getter> bool sameForAll(const RQVideoClipList& clips, Getter getter)
{
    return RQComparison::allValuesTheSameForObjects(clips, getter);
}

} // namespace

RQVideoClipInspector::RQVideoClipInspector() = default;

// m_view is a QPointer, so it is already null when a parent widget has destroyed the view;
// deleting null does nothing and the view is not freed twice.
RQVideoClipInspector::~RQVideoClipInspector()
{
    delete m_view.data();
}

QString RQVideoClipInspector::multipleValuesText()
{
    static const QString text = platform::tr("multiple");
    return text;
}

// The first object alone decides. A mixed selection led by a clip is accepted, and
// inspectObjects() then drops the objects that are not clips.
bool RQVideoClipInspector::canInspectObjects(const std::vector<platform::ObjectPtr>& objects, const QString&)
{
    return !objects.empty() && std::dynamic_pointer_cast<RQVideoClip>(objects.front()) != nullptr;
}

// Builds the view on first use, and again if the widget was destroyed and the QPointer has gone
// null. The outlets must be set before initializeUI(), which works on the controls through them.
QWidget* RQVideoClipInspector::inspectorView()
{
    if (!m_view) {
        m_outlets = RQInspectorViews::buildClipInspectorView(*this);
        m_view = m_outlets.clipInfoView;
        initializeUI();
    }
    return m_view;
}

QWidget* RQVideoClipInspector::initialFirstResponder()
{
    return m_outlets.clipNameTF;
}

void RQVideoClipInspector::viewWillBeSwappedIn()
{
    m_ignoreClipDidChangeNotifications = false;
    m_invalidDateRecordedString = QString();
}

void RQVideoClipInspector::viewWillBeSwappedOut()
{
    // What was typed goes to the clips before another kind of object is shown.
    pushAnyUncommitedChangesToSelectedClips();
    // The commit above writes to m_selectedClips, so the list can be emptied only after it.
    unregisterForChangeNotificationsForClips();
    m_selectedClips.clear();
    m_ignoreClipDidChangeNotifications = false;
    m_invalidDateRecordedString = QString();
    if (m_view)
        clearUIFields();
}

void RQVideoClipInspector::inspectorWindowDidResignKey()
{
    pushAnyUncommitedChangesToSelectedClips();
}

void RQVideoClipInspector::inspectObjects(const std::vector<platform::ObjectPtr>& objects, const QString&)
{
    RQVideoClipList clips;
    clips.reserve(objects.size());
    for (const auto& object : objects) {
        if (auto clip = std::dynamic_pointer_cast<RQVideoClip>(object))
            clips.push_back(std::move(clip));
    }
    // Compares the clips in order, so the same clips in another order count as a new selection.
    // Returning early leaves typed but uncommitted text in the fields as it is.
    if (clips == m_selectedClips)
        return;
    // Whatever window pushes the selection (the capture window too), typed
    // text is committed to the clips it was typed for first.
    pushAnyUncommitedChangesToSelectedClips();
    m_selectedClips = clips;
    // Reset after the commit, which may have just stored an unreadable date here; that text
    // belongs to the old clips and must not show up on the new ones.
    m_invalidDateRecordedString = QString();
    inspectorView();
    if (!m_selectedClips.empty()) {
        loadUIFromVideoClips(m_selectedClips);
        updateFieldsForEditability();
        m_ignoreClipDidChangeNotifications = false;
    } else {
        clearUIFields();
    }
    // Registering adds to m_observedClips without emptying it, so the old entries must go first or
    // notices about the former clips would still reload the panel.
    unregisterForChangeNotificationsForClips();
    registerForChangeNotificationsForClips(m_selectedClips);
}

// --- Loading

void RQVideoClipInspector::setTextField(QLineEdit* field, const QString& text, bool same,
                                        const QString& emptyPlaceholder)
{
    // Differing values are a placeholder, never field text, so any real text
    // (also "multiple") can be typed and stored.
    field->setText(same ? text : QString());
    field->setPlaceholderText(same ? emptyPlaceholder : multipleValuesText());
    field->setModified(false);
}

void RQVideoClipInspector::loadUIFromVideoClip(const RQVideoClip& clip)
{
    const Outlets& o = m_outlets;
    const bool editable = clip.isEditable();
    o.tapeNameTF->setText(tapeNameOf(clip));
    o.anamorphicSwitch->setState(clip.isAnamorphic() ? Qt::Checked : Qt::Unchecked);
    o.anamorphicSwitch->setEnabled(editable);
    o.dvOriginalPathTF->setText(RQClipFiles::userDisplayablePathToOriginalClip(clip));
    setTextField(o.clipNameTF, clip.name(), true);
    o.clipNameTF->setReadOnly(!editable);
    setTextField(o.clipDescriptionTF, clip.clipDescription(), true, platform::tr("No description yet"));
    o.clipDescriptionTF->setReadOnly(!editable);
    o.durationTF->setText(
        RQUserDisplayValues::longFormatStringForDuration(static_cast<qint32>(clip.durationInSeconds())));
    // A rejected date text stays on screen through reloads. The test is isNull() because a null
    // string means that there is none.
    if (!m_invalidDateRecordedString.isNull())
        displayInvalidDateRecordString();
    else
        setDateRecordedText(RQUserDisplayValues::longDateStringForDate(clip.dateRecorded()));
    o.dateImportedTF->setText(RQUserDisplayValues::longDateStringForDate(clip.dateImported()));
    o.sizeInBytesTF->setText(RQUserDisplayValues::userReadableStringForSizeInBytes(clip.sizeInBytes()));
    o.dvAvailableTF->setText(availabilityText(RQClipFiles::doesOriginalClipStillExist(clip)));
    // The archive size is asked for only when the clip has a source; otherwise, and for a size of
    // 0, the field reads "n/a".
    const quint64 compressed = clip.videoSource() ? clip.compressedSizeInBytes() : 0;
    o.archiveSizeInBytesTF->setText(
        compressed ? RQUserDisplayValues::userReadableStringForSizeInBytes(static_cast<qint64>(compressed))
                   : platform::tr("n/a"));
    o.timecodeTF->setText(clip.timecodeInOutString());
    // secondsFromBeginningOfTape() is not const, so the const reference has to be cast. The clip
    // comes from the list of selected clips, whose elements are modifiable, so the call is
    // allowed.
    o.secondsFromBeginningTF->setText(RQUserDisplayValues::shortFormatStringForDuration(
        static_cast<qint32>(const_cast<RQVideoClip&>(clip).secondsFromBeginningOfTape())));
    o.clipTypeTF->setText(clipTypeText(clip.clipType()));
    if (clip.dateRecordedIsEditable()) {
        selectAccuracy(clip);
        o.dateAccuracyPopUp->setEnabled(editable);
    }
    o.lockImageView->setPixmap(editable ? QPixmap() : RQInspectorViews::lockImage());
}

// Needs at least one clip, because front() and back() are used unchecked; both callers make sure
// of that. Duration and archive size are added up over the clips, while most other values are
// shown when they agree and replaced by "multiple" when they differ.
void RQVideoClipInspector::loadUIFromVideoClips(const RQVideoClipList& clips)
{
    if (clips.size() == 1) {
        loadUIFromVideoClip(*clips.front());
        return;
    }
    const Outlets& o = m_outlets;
    const RQVideoClip& first = *clips.front();
    // allEditable() looks at m_selectedClips and not at the argument, so this method must be
    // called with the selected list.
    const bool editable = allEditable();
    const auto tapeName = [](const RQVideoClipPtr& clip) { return tapeNameOf(*clip); };
    o.tapeNameTF->setText(sameForAll(clips, tapeName) ? tapeNameOf(first) : multipleValuesText());
    if (sameForAll(clips, [](const RQVideoClipPtr& clip) { return clip->isAnamorphic(); }))
        o.anamorphicSwitch->setState(first.isAnamorphic() ? Qt::Checked : Qt::Unchecked);
    else
        o.anamorphicSwitch->setState(Qt::PartiallyChecked);
    o.anamorphicSwitch->setEnabled(editable);
    const bool samePath =
        sameForAll(clips, [](const RQVideoClipPtr& clip) { return clip->pathToOriginalClip(); });
    o.dvOriginalPathTF->setText(samePath ? RQClipFiles::userDisplayablePathToOriginalClip(first)
                                         : multipleValuesText());
    setTextField(o.clipNameTF, first.name(),
                 sameForAll(clips, [](const RQVideoClipPtr& clip) { return clip->name(); }));
    o.clipNameTF->setReadOnly(!editable);
    setTextField(o.clipDescriptionTF, first.clipDescription(),
                 sameForAll(clips, [](const RQVideoClipPtr& clip) { return clip->clipDescription(); }),
                 platform::tr("No description yet"));
    o.clipDescriptionTF->setReadOnly(!editable);
    // The sum stays a double and is cut to whole seconds once at the end: two clips of 1.6 s give
    // 3.2 and show as 3 s, where cutting each one first would give 2 s.
    double seconds = 0;
    qint64 compressed = 0;
    for (const auto& clip : clips) {
        seconds += clip->durationInSeconds();
        compressed += static_cast<qint64>(clip->compressedSizeInBytes());
    }
    o.durationTF->setText(RQUserDisplayValues::longFormatStringForDuration(static_cast<qint32>(seconds)));
    setDateRecordedForClips(clips);
    const bool sameImport =
        sameForAll(clips, [](const RQVideoClipPtr& clip) { return clip->dateImported(); });
    o.dateImportedTF->setText(sameImport ? RQUserDisplayValues::longDateStringForDate(first.dateImported())
                                         : multipleValuesText());
    o.sizeInBytesTF->setText(RQUserDisplayValues::userReadableStringForSizeOfClips(clips));
    const auto exists = [](const RQVideoClipPtr& clip) {
        return RQClipFiles::doesOriginalClipStillExist(*clip);
    };
    o.dvAvailableTF->setText(sameForAll(clips, exists) ? availabilityText(exists(clips.front()))
                                                       : platform::tr("some available"));
    o.archiveSizeInBytesTF->setText(
        compressed ? RQUserDisplayValues::userReadableStringForSizeInBytes(compressed) : platform::tr("n/a"));
    // Runs from the start of the first clip to the end of the last one, in selection order.
    // Without an end timecode the start stands alone, and with neither the field reads "n/a".
    QString timecode = first.hasTimecodeIn() ? first.timecodeIn()->description() : QString();
    if (clips.back()->hasTimecodeOut())
        timecode = QStringLiteral("%1 / %2").arg(timecode, clips.back()->timecodeOut()->description());
    o.timecodeTF->setText(timecode.isEmpty() ? platform::tr("n/a") : timecode);
    o.secondsFromBeginningTF->setText(RQUserDisplayValues::shortFormatStringForDuration(
        static_cast<qint32>(clips.front()->secondsFromBeginningOfTape())));
    const bool sameType = sameForAll(clips, [](const RQVideoClipPtr& clip) { return clip->clipType(); });
    o.clipTypeTF->setText(sameType ? clipTypeText(first.clipType()) : multipleValuesText());
    if (first.dateRecordedIsEditable()) {
        selectAccuracy(first);
        o.dateAccuracyPopUp->setEnabled(editable);
    }
    o.lockImageView->setPixmap(editable ? QPixmap() : RQInspectorViews::lockImage());
}

// Shows the span of the recording dates. When both ends fall on the same day the second is cut to
// its time, so clips from 10:00 and 11:30 of one day give the date with 10:00, a dash, then 11:30.
// If either end is invalid the text is empty.
void RQVideoClipInspector::setDateRecordedForClips(const RQVideoClipList& clips)
{
    const QDateTime first = RQVideoClipUtilities::firstDateRecordedDateInClips(clips);
    const QDateTime last = RQVideoClipUtilities::lastDateRecordedDateInClips(clips);
    QString text;
    if (first.isValid() && last.isValid()) {
        const QString end = ZRDateExtensions::isOnSameDayAsDate(first, last)
                                ? RQUserDisplayValues::shortTimeStringForDate(last)
                                : RQUserDisplayValues::shortDateTimeStringForDate(last);
        text = QStringLiteral("%1 - %2").arg(RQUserDisplayValues::shortDateTimeStringForDate(first), end);
    }
    if (!m_invalidDateRecordedString.isNull())
        displayInvalidDateRecordString();
    else
        setDateRecordedText(text);
}

// Undoes the grey look of displayInvalidDateRecordString(). The normal colours are borrowed from
// the clip name field and the tape name label, which that method leaves alone.
void RQVideoClipInspector::setDateRecordedText(const QString& text)
{
    QPalette palette = m_outlets.dateRecordedTF->palette();
    palette.setColor(QPalette::Text, m_outlets.clipNameTF->palette().color(QPalette::Text));
    m_outlets.dateRecordedTF->setPalette(palette);
    m_outlets.dateRecordedLabelTF->setPalette(m_outlets.tapeNameTF->palette());
    m_outlets.dateRecordedTF->setText(text);
    m_outlets.dateRecordedTF->setModified(false);
}

void RQVideoClipInspector::displayInvalidDateRecordString()
{
    QPalette palette = m_outlets.dateRecordedTF->palette();
    palette.setColor(QPalette::Text, Qt::lightGray);
    m_outlets.dateRecordedTF->setPalette(palette);
    QPalette labelPalette = m_outlets.dateRecordedLabelTF->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::darkGray);
    m_outlets.dateRecordedLabelTF->setPalette(labelPalette);
    m_outlets.dateRecordedTF->setText(m_invalidDateRecordedString);
    // Shown by us: it counts as no new edit.
    m_outlets.dateRecordedTF->setModified(false);
}

// Refreshes the date field after an edit: a rejected text wins, then a date common to all clips,
// then a range. The range takes the first and last clip in selection order, and a missing date
// shows as "?".
void RQVideoClipInspector::setDateRecordedFieldFromSelectedClips()
{
    if (!m_invalidDateRecordedString.isNull()) {
        displayInvalidDateRecordString();
        return;
    }
    if (m_selectedClips.empty()) {
        setDateRecordedText(QString());
        return;
    }
    const auto date = [](const RQVideoClipPtr& clip) { return clip->dateRecorded(); };
    if (sameForAll(m_selectedClips, date)) {
        setDateRecordedText(
            RQUserDisplayValues::longDateStringForDate(m_selectedClips.front()->dateRecorded()));
        return;
    }
    const auto shown = [](const QDateTime& value) {
        return value.isValid() ? RQUserDisplayValues::longDateStringForDate(value) : QStringLiteral("?");
    };
    setDateRecordedText(QStringLiteral("%1 - %2").arg(shown(m_selectedClips.front()->dateRecorded()),
                                                      shown(m_selectedClips.back()->dateRecorded())));
}

// The first clip must be editable and the others must agree with it, which together means that all
// are. An empty selection counts as not editable.
bool RQVideoClipInspector::allEditable() const
{
    return !m_selectedClips.empty() && m_selectedClips.front()->isEditable() &&
           sameForAll(m_selectedClips, [](const RQVideoClipPtr& clip) { return clip->isEditable(); });
}

// Goes by the first clip to pick the page of dateTabView and to decide whether a date can be
// typed. A read-only date field also makes dateRecordedChanged() return at once.
void RQVideoClipInspector::updateFieldsForEditability()
{
    const Outlets& o = m_outlets;
    const RQVideoClip* first = m_selectedClips.empty() ? nullptr : m_selectedClips.front().get();
    if (first && first->isEditable() && first->dateRecordedIsEditable()) {
        o.dateRecordedTF->setReadOnly(false);
        o.dateTabView->setCurrentIndex(DateEditableTab);
        selectAccuracy(*first);
    } else if (first && first->isEditable()) {
        o.dateRecordedTF->setReadOnly(true);
        o.dateTabView->setCurrentIndex(DateFromFootageTab);
    } else {
        o.dateRecordedTF->setReadOnly(true);
        o.dateTabView->setCurrentIndex(NothingTab);
    }
}

// An accuracy whose name is not in the pop-up gives index -1, which leaves nothing selected.
// m_loading is raised so that, if moving the index sets off dateAccuracyChanged(), the handler
// returns and showing a clip does not write to the selection.
void RQVideoClipInspector::selectAccuracy(const RQVideoClip& clip)
{
    const QString name = RQAnalogDateAccuracy::nameForAccuracyValue(clip.analogDateAccuracyValue());
    m_loading = true;
    m_outlets.dateAccuracyPopUp->setCurrentIndex(m_outlets.dateAccuracyPopUp->findText(name));
    m_loading = false;
}

void RQVideoClipInspector::clearUIFields()
{
    const Outlets& o = m_outlets;
    for (QLineEdit* field : {o.clipNameTF, o.clipDescriptionTF}) {
        field->clear();
        field->setPlaceholderText(QString());
        field->setModified(false);
    }
    for (QLabel* label : {o.durationTF, o.dateImportedTF, o.sizeInBytesTF, o.dvAvailableTF})
        label->clear();
    m_invalidDateRecordedString = QString();
    setDateRecordedText(QString());
    o.dateRecordedTF->setReadOnly(true);
    o.dateTabView->setCurrentIndex(NothingTab);
}

void RQVideoClipInspector::initializeUI()
{
    clearUIFields();
    updateFieldsForEditability();
    loadDateAccuracyPopUp();
}

void RQVideoClipInspector::loadDateAccuracyPopUp()
{
    m_loading = true;
    m_outlets.dateAccuracyPopUp->clear();
    // The value is stored as item data for dateAccuracyChanged(), while selectAccuracy() finds
    // entries by their text, so accuracy.name() has to match what nameForAccuracyValue() returns.
    for (const RQAnalogDateAccuracy& accuracy : RQAnalogDateAccuracy::possibleDateAccuracies())
        m_outlets.dateAccuracyPopUp->addItem(accuracy.name(), static_cast<int>(accuracy.accuracyValue()));
    m_loading = false;
}

// --- Observing

void RQVideoClipInspector::registerForChangeNotificationsForClips(const RQVideoClipList& clips)
{
    if (clips.empty())
        return;
    // The set holds bare addresses for comparison and does not own the clips. m_selectedClips
    // keeps the same clips alive, so a registered address can't come to mean another object.
    for (const auto& clip : clips)
        m_observedClips.insert(clip.get());
    // One observer for all clips: a notice coalesced over several clips
    // names each of them.
    m_clipObserver = platform::NotificationCenter::defaultCenter().addObserver(
        RQNotice::VideoClipDidChange,
        [this](const platform::Notification& notice) { clipDidChange(notice); });
}

void RQVideoClipInspector::unregisterForChangeNotificationsForClips()
{
    m_clipObserver.reset();
    m_observedClips.clear();
}

void RQVideoClipInspector::clipDidChange(const platform::Notification& notice)
{
    // A notice may name its clip as the object or among the posting objects, and either match is
    // enough.
    bool concerned = notice.object && m_observedClips.count(notice.object.get());
    for (const auto& object : notice.postingObjects)
        concerned = concerned || m_observedClips.count(object.get());
    if (!concerned || m_ignoreClipDidChangeNotifications || m_selectedClips.empty())
        return;
    loadUIFromVideoClips(m_selectedClips);
    updateFieldsForEditability();
    delayedStopIgnoringClipDidChangeNotifications();
}

void RQVideoClipInspector::startIgnoring()
{
    // Edit handlers call this before the first setter, so a notice that arrives while the clips
    // are still being written does not refill the controls in the middle of the edit.
    m_ignoreClipDidChangeNotifications = true;
}

void RQVideoClipInspector::delayedStopIgnoringClipDidChangeNotifications()
{
    // Queued after the notices of the edit, which are delivered at the end of this pass.
    QTimer::singleShot(0, this, [this] { m_ignoreClipDidChangeNotifications = false; });
}

// --- Editing

void RQVideoClipInspector::clipNameChanged()
{
    // With differing names the field is empty under its placeholder, so without the isModified()
    // test an untouched field would blank the name of every selected clip.
    QLineEdit* field = m_outlets.clipNameTF;
    if (!field->isModified() || m_selectedClips.empty())
        return;
    startIgnoring();
    const QString name = field->text();
    for (const auto& clip : m_selectedClips)
        clip->setName(name);
    field->setModified(false);
    delayedStopIgnoringClipDidChangeNotifications();
}

void RQVideoClipInspector::clipDescriptionChanged()
{
    QLineEdit* field = m_outlets.clipDescriptionTF;
    if (!field->isModified() || m_selectedClips.empty())
        return;
    startIgnoring();
    const QString text = field->text();
    for (const auto& clip : m_selectedClips)
        clip->setClipDescription(text);
    field->setModified(false);
    // All descriptions are now equal and empty, so a "multiple" placeholder left from loading no
    // longer holds. The reload is suppressed during the edit, so the placeholder is replaced here.
    if (text.isEmpty())
        field->setPlaceholderText(platform::tr("No description yet"));
    delayedStopIgnoringClipDidChangeNotifications();
}

void RQVideoClipInspector::dateAccuracyChanged()
{
    if (m_loading || m_selectedClips.empty())
        return;
    const int index = m_outlets.dateAccuracyPopUp->currentIndex();
    if (index < 0)
        return;
    // The item data is narrowed back to the 16 bits the lookup takes. A value without a known
    // accuracy ends the action before a clip is touched.
    const auto accuracy = RQAnalogDateAccuracy::dateAccuracyForValue(
        static_cast<qint16>(m_outlets.dateAccuracyPopUp->itemData(index).toInt()));
    if (!accuracy)
        return;
    startIgnoring();
    for (const auto& clip : m_selectedClips)
        clip->setAnalogDateAccuracy(*accuracy);
    delayedStopIgnoringClipDidChangeNotifications();
}

void RQVideoClipInspector::anamorphicChanged()
{
    if (m_selectedClips.empty())
        return;
    // A mixed box counts as off, since only the fully checked state turns the flag on.
    const bool on = m_outlets.anamorphicSwitch->checkState() == Qt::Checked;
    startIgnoring();
    for (const auto& clip : m_selectedClips)
        clip->setAnamorphic(on);
    delayedStopIgnoringClipDidChangeNotifications();
}

void RQVideoClipInspector::dateRecordedChanged()
{
    QLineEdit* field = m_outlets.dateRecordedTF;
    // Only a changed field is read: the text shown by us is not the date
    // itself (it may lack the seconds, or be a range).
    if (field->isReadOnly() || !field->isModified() || m_selectedClips.empty())
        return;
    const QString text = field->text().trimmed();
    if (text.isEmpty()) {
        // The recording date cannot be removed here.
        setDateRecordedFieldFromSelectedClips();
        return;
    }
    const QDateTime date = RQUserDisplayValues::dateForString(text);
    if (date.isValid()) {
        startIgnoring();
        for (const auto& clip : m_selectedClips)
            clip->setDateRecorded(date);
        m_invalidDateRecordedString = QString();
        delayedStopIgnoringClipDidChangeNotifications();
    } else {
        // Kept without touching a clip, so the user can see and correct what was refused.
        m_invalidDateRecordedString = text;
    }
    // Runs for both outcomes and depends on the string settled above: null shows the date now
    // common to the clips, otherwise the rejected text appears. It also marks the field
    // unmodified, so a second commit of the same text does nothing.
    setDateRecordedFieldFromSelectedClips();
}

// Writes typed text that no control action has committed yet. The outlets are plain pointers into
// the view, so nothing can be read once m_view is null.
void RQVideoClipInspector::pushAnyUncommitedChangesToSelectedClips()
{
    if (m_selectedClips.empty() || !m_view)
        return;
    const Outlets& o = m_outlets;
    if (o.clipNameTF->isModified()) {
        for (const auto& clip : m_selectedClips)
            clip->setName(o.clipNameTF->text());
        o.clipNameTF->setModified(false);
    }
    if (o.clipDescriptionTF->isModified()) {
        for (const auto& clip : m_selectedClips)
            clip->setClipDescription(o.clipDescriptionTF->text());
        o.clipDescriptionTF->setModified(false);
    }
    // The date goes through its handler because the text must be parsed and may be refused.
    if (o.dateRecordedTF->isModified())
        dateRecordedChanged();
}

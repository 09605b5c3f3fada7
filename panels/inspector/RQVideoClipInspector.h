#pragma once

#include "catalog/model/RQVideoClipContainer.h"
#include "platform/NotificationCenter.h"
#include "widgets/RQInspectable.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <unordered_set>

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QWidget;
class RQMixedStateCheckBox;

// The inspector for one or several clips: name, description, recording date
// with its accuracy for analog footage, import date, duration, position on
// the tape, timecodes, sizes, whether the DV file still exists and where, the
// tape, the clip type, the widescreen flag and whether the clips are locked.
//
// Name, description, recording date, accuracy and widescreen flag are edited
// on every inspected clip through the clip's own setters, which record the
// undo steps. A text field counts as edited only when the user changed it
// since it was filled, so pressing Return in an untouched field changes
// nothing; values that differ between clips show as a "multiple" placeholder.
// Typed text is committed before the selection changes, when the view is
// swapped out and when the panel stops being active. Change notices caused by
// the inspector's own edits are ignored until the next pass of the event loop.
//
// Main thread only.
class RQVideoClipInspector : public QObject, public RQInspector {
    Q_OBJECT

public:
    // The controls of the view "ClipInspectorView".
    struct Outlets {
        QWidget* clipInfoView = nullptr;
        QLineEdit* clipNameTF = nullptr;
        QLineEdit* clipDescriptionTF = nullptr;
        QLabel* durationTF = nullptr;
        QLineEdit* dateRecordedTF = nullptr;
        QLabel* dateRecordedLabelTF = nullptr;
        QLabel* dateImportedTF = nullptr;
        QLabel* sizeInBytesTF = nullptr;
        QLabel* archiveSizeInBytesTF = nullptr;
        QLabel* timecodeTF = nullptr;
        QLabel* secondsFromBeginningTF = nullptr;
        QLabel* dvAvailableTF = nullptr;
        QLabel* tapeNameTF = nullptr;
        QLabel* clipTypeTF = nullptr;
        RQMixedStateCheckBox* anamorphicSwitch = nullptr;
        QLabel* dvOriginalPathTF = nullptr;
        QLabel* lockImageView = nullptr;
        QComboBox* dateAccuracyPopUp = nullptr;
        // 0: the clip is editable, its date is not; 1: the date is editable
        // (holds the accuracy pop-up); 2: nothing inspected or locked clips.
        QStackedWidget* dateTabView = nullptr;
    };

    RQVideoClipInspector();
    ~RQVideoClipInspector() override;

    bool canInspectObjects(const std::vector<platform::ObjectPtr>& objects, const QString& context) override;
    void inspectObjects(const std::vector<platform::ObjectPtr>& objects, const QString& context) override;
    QWidget* inspectorView() override;
    void viewWillBeSwappedIn() override;
    void viewWillBeSwappedOut() override;
    QWidget* initialFirstResponder() override;
    void inspectorWindowDidResignKey() override;

    const RQVideoClipList& selectedClips() const { return m_selectedClips; }
    const Outlets& outlets() const { return m_outlets; }
    bool isIgnoringClipDidChangeNotifications() const { return m_ignoreClipDidChangeNotifications; }
    // The typed date text that could not be read, null when none.
    QString invalidDateRecordedString() const { return m_invalidDateRecordedString; }

    // Control actions.
    void clipNameChanged();
    void clipDescriptionChanged();
    void dateRecordedChanged();
    void dateAccuracyChanged();
    void anamorphicChanged();

    static QString multipleValuesText();

private:
    void initializeUI();
    void loadUIFromVideoClips(const RQVideoClipList& clips);
    void loadUIFromVideoClip(const RQVideoClip& clip);
    void setTextField(QLineEdit* field, const QString& text, bool same, const QString& emptyPlaceholder = {});
    void setDateRecordedForClips(const RQVideoClipList& clips);
    void setDateRecordedFieldFromSelectedClips();
    void displayInvalidDateRecordString();
    void setDateRecordedText(const QString& text);
    void updateFieldsForEditability();
    void clearUIFields();
    void loadDateAccuracyPopUp();
    void selectAccuracy(const RQVideoClip& clip);
    void registerForChangeNotificationsForClips(const RQVideoClipList& clips);
    void unregisterForChangeNotificationsForClips();
    void clipDidChange(const platform::Notification& notice);
    void startIgnoring();
    void delayedStopIgnoringClipDidChangeNotifications();
    void pushAnyUncommitedChangesToSelectedClips();
    bool allEditable() const;

    Outlets m_outlets;
    QPointer<QWidget> m_view;
    RQVideoClipList m_selectedClips;
    std::unordered_set<const platform::Object*> m_observedClips;
    platform::ObserverToken m_clipObserver;
    bool m_ignoreClipDidChangeNotifications = false;
    bool m_loading = false;
    QString m_invalidDateRecordedString;
};

#pragma once

#include "platform/NotificationCenter.h"
#include "widgets/RQInspectable.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <unordered_set>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class RQMixedStateCheckBox;
class RQVideoTape;

// The inspector for tapes: name, clip count, first and last recording dates,
// type, description, timecode breaks, the prefix of new clip names, and the
// switches for "all clips imported", "locked" and "DV dates may be edited".
//
// One tape is shown and edited field by field. With several tapes the text
// fields are empty and disabled (a name typed there would rename them all),
// while the switches and the type pop-up still act on every inspected tape.
// Typed text is committed before the selection changes, when the view is
// swapped out and when the panel stops being active. Main thread only.
class RQVideoTapeInspector : public QObject, public RQInspector {
    Q_OBJECT

public:
    struct Outlets {
        QWidget* videoSourceInfoView = nullptr;
        QLineEdit* nameTF = nullptr;
        QLabel* numClipsTF = nullptr;
        QLabel* dateStartTF = nullptr;
        QLabel* dateEndTF = nullptr;
        QLabel* tapeTypeTF = nullptr;
        RQMixedStateCheckBox* importingDoneSwitch = nullptr;
        QLineEdit* tapeDescriptionTF = nullptr;
        QLabel* timecodeContiguousTF = nullptr;
        QComboBox* tapeTypePopUp = nullptr;
        QLineEdit* clipNamePrefixTF = nullptr;
        QPushButton* clipNamePrefixResetButton = nullptr;
        RQMixedStateCheckBox* tapeLockedSwitch = nullptr;
        RQMixedStateCheckBox* allowsDVDateEditingButton = nullptr;
    };

    RQVideoTapeInspector();
    ~RQVideoTapeInspector() override;

    bool canInspectObjects(const std::vector<platform::ObjectPtr>& objects, const QString& context) override;
    void inspectObjects(const std::vector<platform::ObjectPtr>& objects, const QString& context) override;
    QWidget* inspectorView() override;
    void viewWillBeSwappedIn() override;
    void viewWillBeSwappedOut() override;
    QWidget* initialFirstResponder() override;
    void inspectorWindowDidResignKey() override;

    const std::vector<std::shared_ptr<RQVideoTape>>& selectedVideoSources() const
    {
        return m_selectedVideoSources;
    }
    const Outlets& outlets() const { return m_outlets; }

    // Control actions.
    void tapeNameChanged();
    void tapeDescriptionChanged();
    void allClipsImportedChanged();
    void tapeTypeChanged();
    void clipNamePrefixChanged();
    void resetClipNamePrefix();
    void tapeLockedChanged();
    void allowsDVDateEditingChanged();

private:
    void initializeUI();
    void clearUIFields();
    void loadUIFromVideoSource(const RQVideoTape& tape);
    void loadSwitchesOfSeveral();
    void updateFieldEditability();
    void updatePrefixField(const RQVideoTape* tape);
    void registerForChangeNotifications();
    void tapeDidChange(const platform::Notification* notice);
    void reload();
    void delayedStopIgnoringTapeDidChangeNotifications();
    void pushAnyUncommitedChangesToSelectedSources();

    Outlets m_outlets;
    QPointer<QWidget> m_view;
    std::vector<std::shared_ptr<RQVideoTape>> m_selectedVideoSources;
    std::unordered_set<const platform::Object*> m_observed;
    platform::ObserverToken m_observer;
    bool m_ignoreTapeDidChangeNotifications = false;
};

#pragma once

#include "platform/NotificationCenter.h"
#include "widgets/RQInspectable.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <unordered_set>
#include <vector>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

// What the clip group, smart group and tape group inspectors share: one
// group's name, count, first and last recording dates and description, the
// name and description edited through the group's own undoable setters.
// With several groups the fields are empty and disabled. Typed text is
// committed before the selection changes, when the view is swapped out and
// when the panel stops being active; change notices of the inspector's own
// edits are ignored until the next pass of the event loop. Main thread only.
class RQGroupInspector : public QObject, public RQInspector {
    Q_OBJECT

public:
    struct Outlets {
        QWidget* infoView = nullptr;
        QLineEdit* nameTF = nullptr;
        QLabel* numClipsTF = nullptr;
        QLabel* dateStartTF = nullptr;
        QLabel* dateEndTF = nullptr;
        QLineEdit* groupDescriptionTF = nullptr;
        // Where subclasses add their own controls.
        QVBoxLayout* extraLayout = nullptr;
    };

    RQGroupInspector();
    ~RQGroupInspector() override;

    bool canInspectObjects(const std::vector<platform::ObjectPtr>& objects, const QString& context) override;
    void inspectObjects(const std::vector<platform::ObjectPtr>& objects, const QString& context) override;
    QWidget* inspectorView() override;
    void viewWillBeSwappedIn() override;
    void viewWillBeSwappedOut() override;
    QWidget* initialFirstResponder() override;
    void inspectorWindowDidResignKey() override;

    const std::vector<platform::ObjectPtr>& selectedGroups() const { return m_selectedGroups; }
    const Outlets& outlets() const { return m_outlets; }

    // Control actions.
    void groupNameChanged();
    void groupDescriptionChanged();

protected:
    // The group kind this inspector shows.
    virtual bool accepts(const platform::ObjectPtr& object) const = 0;
    virtual QString countTitle() const;
    virtual QString nameOf(const platform::ObjectPtr& group) const = 0;
    virtual void setNameOf(const platform::ObjectPtr& group, const QString& name) = 0;
    virtual QString descriptionOf(const platform::ObjectPtr& group) const = 0;
    virtual void setDescriptionOf(const platform::ObjectPtr& group, const QString& text) = 0;
    virtual int countOf(const platform::ObjectPtr& group) const = 0;
    virtual QDateTime firstDateOf(const platform::ObjectPtr& group) const = 0;
    virtual QDateTime lastDateOf(const platform::ObjectPtr& group) const = 0;
    virtual bool isEditable(const platform::ObjectPtr& group) const = 0;
    virtual QString noticeNameOf(const platform::ObjectPtr& group) const = 0;
    // Adds the subclass's controls below the common ones.
    virtual void buildExtraControls(QVBoxLayout* layout) { (void)layout; }
    // Loads the common fields; subclasses extend it.
    virtual void loadUIFromInspectedObject(const platform::ObjectPtr& group);
    virtual void clearUIFields();

private:
    void registerForChangeNotifications();
    void groupDidChange(const platform::Notification& notice);
    void delayedStopIgnoringGroupDidChangeNotifications();
    void pushAnyUncommitedChangesToSelectedGroups();

    Outlets m_outlets;
    QPointer<QWidget> m_view;
    std::vector<platform::ObjectPtr> m_selectedGroups;
    std::unordered_set<const platform::Object*> m_observed;
    std::vector<platform::ObserverToken> m_observers;
    bool m_ignoreGroupDidChangeNotifications = false;
};

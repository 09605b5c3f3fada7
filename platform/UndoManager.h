#pragma once

#include "platform/Object.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace platform {

// Records inverse actions in groups; undo() runs the last group's actions in
// reverse order of registration.
//
// Grouping: the first registration of an event-loop pass opens a group that
// closes when the pass ends, so all edits of one user action undo together.
// beginUndoGrouping()/endUndoGrouping() nest explicit groups inside it; an
// explicit group that holds actions becomes one step of its parent. Empty
// groups are dropped.
//
// Redo works by re-registration: while undoing, the inverse operations'
// registrations are recorded as the redo group; while redoing, as a new undo
// group. Any other registration clears the redo stack.
//
// Registrations are ignored off the main thread, while registration is
// disabled and during undoNestedGroup(). Undo actions hold their targets
// strongly. With a limit of N levels the oldest groups beyond N are dropped.
class UndoManager {
public:
    UndoManager();
    ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    void setLevelsOfUndo(int levels); // 0 = unlimited; the catalog uses 10
    int levelsOfUndo() const;

    void registerUndo(const ObjectPtr& target, std::function<void()> action);
    // Names the group being recorded (or, when none is open, the last one).
    // Already localized by the caller. Ignored while undoing or redoing: a
    // step keeps its name both ways.
    void setActionName(const QString& name);

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const;
    // The rollback of a failed multi-step edit: runs the inverse actions of
    // the group that endUndoGrouping() just closed (or of the innermost
    // explicit group, closing it, when it is still open) and discards that
    // group. Nothing is recorded for redo. Does nothing when anything was
    // registered since that group closed.
    void undoNestedGroup();

    // Both close the open groups first.
    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;
    bool isUndoing() const;
    bool isRedoing() const;

    QString undoActionName() const;
    QString redoActionName() const;
    QString undoMenuItemTitle() const; // "Undo X", "Undo" when unnamed
    QString redoMenuItemTitle() const; // "Redo X", "Redo" when unnamed

    void removeAllActions();
    void removeAllActionsWithTarget(const ObjectPtr& target);

    // Called once at the end of each event-loop pass in which the undo or redo
    // state (what can be undone or redone, or its name) may have changed, so
    // menu items and their shortcuts follow it at once. One handler; empty
    // removes it.
    void setStateChangedHandler(std::function<void()> handler);

    void disableUndoRegistration(); // counted: each needs its enable
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const;

private:
    struct Group;
    using GroupPtr = std::shared_ptr<Group>;

    bool acceptsCalls() const;
    void openGroup(bool implicit);
    void closeAllGroups();
    void pushUndo(GroupPtr group);
    void run(const GroupPtr& group, bool redoing);
    void trim(std::vector<GroupPtr>& stack) const;
    bool recordingHasActions() const;
    void stateMayHaveChanged();

    std::vector<GroupPtr> undoStack_;
    std::vector<GroupPtr> redoStack_;
    std::vector<GroupPtr> openGroups_; // outermost first
    GroupPtr lastClosed_;              // for undoNestedGroup()
    int levels_ = 0;
    int disabled_ = 0;
    bool undoing_ = false;
    bool redoing_ = false;
    bool rollingBack_ = false;
    bool closeScheduled_ = false;
    bool changeScheduled_ = false;
    std::function<void()> stateChanged_;
    std::unique_ptr<QObject> passContext_;
};

} // namespace platform

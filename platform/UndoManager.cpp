/*
 * Keeps two stacks of closed groups of closures and a list of groups still being filled. A
 * registration lands in the innermost open group; closing a group moves it into its parent or, for
 * the outermost, onto the undo stack. Undo and redo pop a group and run it while a fresh recording
 * group stands in as the open one, so what the actions register ends up on the opposite stack.
 * Work that has to wait for the end of the event-loop pass is queued on a context object, with
 * flags that keep each kind queued once.
 */
#include "platform/UndoManager.h"

#include "platform/Localization.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QtGlobal>

#include <algorithm>

namespace platform {

// Shared, because a closed group can be held both by its parent or a stack and by lastClosed_;
// undoNestedGroup() finds it again by pointer identity.
struct UndoManager::Group {
    struct Entry {
        ObjectPtr target;
        std::function<void()> action;
        GroupPtr nested; // set instead of action for a closed inner group
    };
    QString actionName;
    std::vector<Entry> entries;
    bool implicit = false; // opened by the first registration of a pass

    // Runs the inverse actions, last registered first.
    void perform() const
    {
        // A nested group runs whole at its own position, so the reversal holds across levels: A,
        // [B, C], D runs as D, C, B, A.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->nested)
                it->nested->perform();
            else if (it->action)
                it->action();
        }
    }

    // Drops the actions of `target`, and inner groups left empty by that.
    void removeTarget(const ObjectPtr& target)
    {
        // Inner groups are filtered first, so the erase below sees which of them have become
        // empty.
        for (auto& entry : entries) {
            if (entry.nested)
                entry.nested->removeTarget(target);
        }
        std::erase_if(entries, [&](const Entry& entry) {
            return entry.nested ? entry.nested->entries.empty() : entry.target == target;
        });
    }
};

UndoManager::UndoManager() : passContext_(std::make_unique<QObject>()) {}

// Defined here, where QObject is complete. The context is the last member and so is destroyed
// first, which drops queued calls still holding `this`.
UndoManager::~UndoManager() = default;

bool UndoManager::acceptsCalls() const
{
    // The manager belongs to the main thread; with no application object the
    // thread that made it stands in for it.
    const QThread* main =
        QCoreApplication::instance() ? QCoreApplication::instance()->thread() : passContext_->thread();
    return QThread::currentThread() == main;
}

void UndoManager::setLevelsOfUndo(int levels)
{
    // A negative limit becomes 0, unlimited. A lower limit takes effect on both stacks at once.
    levels_ = std::max(0, levels);
    trim(undoStack_);
    trim(redoStack_);
}

int UndoManager::levelsOfUndo() const
{
    return levels_;
}

void UndoManager::trim(std::vector<GroupPtr>& stack) const
{
    // The oldest groups are at the front: with a limit of 10 and 12 groups, the first 2 go.
    if (levels_ > 0 && stack.size() > size_t(levels_))
        stack.erase(stack.begin(), stack.end() - levels_);
}

void UndoManager::pushUndo(GroupPtr group)
{
    stateMayHaveChanged();
    undoStack_.push_back(std::move(group));
    trim(undoStack_);
}

void UndoManager::openGroup(bool implicit)
{
    // With nothing open, an explicit group first opens the implicit one, so the level goes from 0
    // to 2. If undo() closed the groups earlier in this pass, the call already queued also closes
    // a group opened now.
    if (openGroups_.empty() && !undoing_ && !redoing_) {
        if (!implicit) {
            // Explicit groups nest in the pass's group, so everything one
            // user action does stays one undo step.
            openGroup(true);
        } else if (!closeScheduled_) {
            closeScheduled_ = true;
            QMetaObject::invokeMethod(
                passContext_.get(),
                [this] {
                    closeScheduled_ = false;
                    closeAllGroups();
                },
                Qt::QueuedConnection);
        }
    }
    auto group = std::make_shared<Group>();
    group->implicit = implicit;
    openGroups_.push_back(std::move(group));
}

void UndoManager::setStateChangedHandler(std::function<void()> handler)
{
    stateChanged_ = std::move(handler);
}

void UndoManager::stateMayHaveChanged()
{
    if (!stateChanged_ || changeScheduled_)
        return;
    changeScheduled_ = true;
    QMetaObject::invokeMethod(
        passContext_.get(),
        [this] {
            // Lowered before the handler runs, so a change the handler makes is announced in a
            // later call.
            changeScheduled_ = false;
            if (stateChanged_)
                stateChanged_();
        },
        Qt::QueuedConnection);
}

void UndoManager::registerUndo(const ObjectPtr& target, std::function<void()> action)
{
    // An ignored registration returns before the redo stack is touched, so redo stays available.
    if (!acceptsCalls() || disabled_ > 0 || rollingBack_ || !action)
        return;
    if (!undoing_ && !redoing_)
        redoStack_.clear();
    if (openGroups_.empty())
        openGroup(true);
    // After the group's closing is scheduled, so one announcement follows both.
    stateMayHaveChanged();
    // The last closed group is no longer the newest change, so undoNestedGroup() must not roll it
    // back.
    lastClosed_.reset();
    openGroups_.back()->entries.push_back({target, std::move(action), nullptr});
}

void UndoManager::setActionName(const QString& name)
{
    // While a step is undone or redone, its way back keeps the step's own
    // name: the inverse edits naming themselves must not retitle it.
    if (!acceptsCalls() || undoing_ || redoing_)
        return;
    stateMayHaveChanged();
    // The name goes to the outermost group even from inside a nested one, since names are read
    // from there. If that group closes empty, its name is dropped with it.
    if (!openGroups_.empty())
        openGroups_.front()->actionName = name;
    else if (!undoStack_.empty())
        undoStack_.back()->actionName = name;
}

void UndoManager::beginUndoGrouping()
{
    if (!acceptsCalls())
        return;
    lastClosed_.reset();
    openGroup(false);
}

void UndoManager::endUndoGrouping()
{
    if (!acceptsCalls())
        return;
    // During undo or redo the single open group is the recording, which run() closes itself.
    if (openGroups_.empty() || ((undoing_ || redoing_) && openGroups_.size() == 1)) {
        qWarning("UndoManager: endUndoGrouping without a matching beginUndoGrouping");
        return;
    }
    GroupPtr group = std::move(openGroups_.back());
    openGroups_.pop_back();
    lastClosed_.reset();
    if (group->entries.empty())
        return;
    lastClosed_ = group;
    if (!openGroups_.empty())
        openGroups_.back()->entries.push_back({nullptr, nullptr, std::move(group)});
    else
        pushUndo(std::move(group));
}

int UndoManager::groupingLevel() const
{
    return int(openGroups_.size());
}

void UndoManager::closeAllGroups()
{
    if (undoing_ || redoing_)
        return; // the recording of the way back stays open until the step is done
    if (openGroups_.size() > 1)
        qWarning("UndoManager: closing undo groups left open");
    // Closes from the inside out, so each inner group is in its parent before the parent reaches
    // the stack.
    while (!openGroups_.empty())
        endUndoGrouping();
}

void UndoManager::undoNestedGroup()
{
    if (!acceptsCalls() || undoing_ || redoing_ || rollingBack_)
        return;
    // Beginning a group clears lastClosed_, so a group still open is closed here first. An
    // implicit group on top is left alone, and with no closed group to roll back the call does
    // nothing.
    if (!lastClosed_ && !openGroups_.empty() && !openGroups_.back()->implicit) {
        endUndoGrouping();
        if (!lastClosed_)
            return; // it was empty
    }
    GroupPtr group = std::move(lastClosed_);
    lastClosed_.reset();
    if (!group)
        return;
    // The group is the last entry of the innermost open group or, once its parent has gone, the
    // top of the undo stack. It is taken out before its actions run.
    if (!openGroups_.empty() && !openGroups_.back()->entries.empty() &&
        openGroups_.back()->entries.back().nested == group) {
        openGroups_.back()->entries.pop_back();
    } else if (!undoStack_.empty() && undoStack_.back() == group) {
        undoStack_.pop_back();
    } else {
        return; // removed meanwhile
    }
    stateMayHaveChanged();
    rollingBack_ = true;
    // Clears the flag even if an action throws; otherwise later registrations would stay ignored.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{rollingBack_};
    group->perform();
}

// Undoing A, B, C runs C, B, A, whose inverses are recorded in that order; redo reverses them
// again and so replays A, B, C. Callers must have closed the open groups, as the list is
// overwritten here.
void UndoManager::run(const GroupPtr& group, bool redoing)
{
    bool& flag = redoing ? redoing_ : undoing_;
    auto recording = std::make_shared<Group>();
    recording->actionName = group->actionName;
    openGroups_ = {recording};
    flag = true;
    struct Reset {
        bool& flag;
        std::vector<GroupPtr>& open;
        ~Reset()
        {
            flag = false;
            open.clear();
        }
    };
    {
        // Leaving this block ends the recording, also on an exception. Groups an action began must
        // be ended by then, since only closed ones are part of the recording.
        Reset reset{flag, openGroups_};
        group->perform();
    }
    // The inverse operations registered the way back (or forward again).
    if (recording->entries.empty())
        return;
    // A step whose actions registered nothing does not get here and leaves both stacks. Pushing a
    // redone step keeps the remaining redo steps.
    if (redoing) {
        pushUndo(recording);
    } else {
        redoStack_.push_back(recording);
        trim(redoStack_);
    }
}

void UndoManager::undo()
{
    if (!acceptsCalls() || undoing_ || redoing_ || rollingBack_)
        return;
    closeAllGroups();
    lastClosed_.reset();
    if (undoStack_.empty())
        return;
    stateMayHaveChanged();
    // Popped before running, so the actions find the stacks without the step being undone.
    GroupPtr group = std::move(undoStack_.back());
    undoStack_.pop_back();
    run(group, false);
}

void UndoManager::redo()
{
    if (!acceptsCalls() || undoing_ || redoing_ || rollingBack_)
        return;
    closeAllGroups();
    lastClosed_.reset();
    if (redoStack_.empty())
        return;
    stateMayHaveChanged();
    GroupPtr group = std::move(redoStack_.back());
    redoStack_.pop_back();
    run(group, true);
}

// Lets an edit be undoable before its pass ends. An inner group counts once it is closed into the
// outermost one.
bool UndoManager::recordingHasActions() const
{
    return !undoing_ && !redoing_ && !openGroups_.empty() && !openGroups_.front()->entries.empty();
}

bool UndoManager::canUndo() const
{
    return !undoStack_.empty() || recordingHasActions();
}

bool UndoManager::canRedo() const
{
    return !redoStack_.empty();
}

bool UndoManager::isUndoing() const
{
    return undoing_;
}

bool UndoManager::isRedoing() const
{
    return redoing_;
}

QString UndoManager::undoActionName() const
{
    // An unnamed group in progress yields an empty name, not that of the step before it.
    if (recordingHasActions())
        return openGroups_.front()->actionName;
    return undoStack_.empty() ? QString() : undoStack_.back()->actionName;
}

QString UndoManager::redoActionName() const
{
    return redoStack_.empty() ? QString() : redoStack_.back()->actionName;
}

QString UndoManager::undoMenuItemTitle() const
{
    const QString name = undoActionName();
    return name.isEmpty() ? tr("Undo") : tr("Undo %@", {name});
}

QString UndoManager::redoMenuItemTitle() const
{
    const QString name = redoActionName();
    return name.isEmpty() ? tr("Redo") : tr("Redo %@", {name});
}

void UndoManager::removeAllActions()
{
    stateMayHaveChanged();
    undoStack_.clear();
    redoStack_.clear();
    // Open groups are emptied but stay open, so a later endUndoGrouping() still finds its match.
    for (auto& group : openGroups_)
        group->entries.clear();
    lastClosed_.reset();
}

void UndoManager::removeAllActionsWithTarget(const ObjectPtr& target)
{
    if (!target)
        return;
    stateMayHaveChanged();
    for (auto* stack : {&undoStack_, &redoStack_}) {
        for (auto& group : *stack)
            group->removeTarget(target);
        // Emptied steps are erased, so one undo() never lands on a step with nothing to do. Open
        // groups may stay empty; closing drops them.
        std::erase_if(*stack, [](const GroupPtr& group) { return group->entries.empty(); });
    }
    for (auto& group : openGroups_)
        group->removeTarget(target);
}

void UndoManager::disableUndoRegistration()
{
    ++disabled_;
}

void UndoManager::enableUndoRegistration()
{
    // An enable without a matching disable is ignored, so the count cannot go below zero.
    if (disabled_ > 0)
        --disabled_;
}

bool UndoManager::isUndoRegistrationEnabled() const
{
    return disabled_ == 0;
}

} // namespace platform

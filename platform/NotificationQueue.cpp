#include "platform/NotificationQueue.h"

#include "platform/NotificationCenter.h"

#include <QMetaObject>
#include <QObject>

#include <QHash>

#include <unordered_set>

namespace platform {

struct NotificationQueue::State {
    std::vector<Notification> pending; // one per name, in first-queued order
    // Beside `pending`, so a post finds its name and its object in constant
    // time: a pass that changes many objects stays linear overall.
    QHash<QString, std::size_t> indexByName;
    std::vector<std::unordered_set<const Object*>> postingSets;
    // Set from the first notice of a pass until the scheduled delivery runs;
    // a flush() in between leaves it set, so later notices of the same pass
    // still go out with that delivery.
    bool flushScheduled = false;
    // Lives on the queue's thread, so the queued call runs on that thread's
    // event loop and never runs once the queue is gone.
    QObject context;
};

NotificationQueue::NotificationQueue() : state_(std::make_unique<State>()) {}

NotificationQueue::~NotificationQueue() = default;

NotificationQueue& NotificationQueue::defaultQueue()
{
    thread_local NotificationQueue queue;
    return queue;
}

void NotificationQueue::enqueueCoalescingOnName(Notification notification)
{
    if (notification.name.isEmpty())
        return;
    auto& pending = state_->pending;
    const auto same = state_->indexByName.constFind(notification.name);
    if (same != state_->indexByName.cend()) {
        const ObjectPtr& object = notification.object;
        if (object && state_->postingSets[*same].insert(object.get()).second)
            pending[*same].postingObjects.push_back(object);
        return;
    }
    notification.postingObjects.clear();
    std::unordered_set<const Object*> posting;
    if (notification.object) {
        notification.postingObjects.push_back(notification.object);
        posting.insert(notification.object.get());
    }
    state_->indexByName.insert(notification.name, pending.size());
    state_->postingSets.push_back(std::move(posting));
    pending.push_back(std::move(notification));

    if (!state_->flushScheduled) {
        state_->flushScheduled = true;
        QMetaObject::invokeMethod(
            &state_->context,
            [this] {
                state_->flushScheduled = false;
                flush();
            },
            Qt::QueuedConnection);
    }
}

bool NotificationQueue::hasPending() const
{
    return !state_->pending.empty();
}

void NotificationQueue::flush()
{
    // Notices queued by the observers below belong to the next pass.
    std::vector<Notification> delivering;
    delivering.swap(state_->pending);
    state_->indexByName.clear();
    state_->postingSets.clear();
    for (const Notification& notification : delivering)
        NotificationCenter::defaultCenter().post(notification);
}

} // namespace platform

#include "platform/NotificationQueue.h"

#include "platform/NotificationCenter.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>

namespace platform {

struct NotificationQueue::State {
    std::vector<Notification> pending; // one per name, in first-queued order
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
    auto same = std::find_if(pending.begin(), pending.end(),
                             [&](const Notification& queued) { return queued.name == notification.name; });
    if (same != pending.end()) {
        const ObjectPtr& object = notification.object;
        auto& posting = same->postingObjects;
        if (object && std::find(posting.begin(), posting.end(), object) == posting.end())
            posting.push_back(object);
        return;
    }
    notification.postingObjects.clear();
    if (notification.object)
        notification.postingObjects.push_back(notification.object);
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
    for (const Notification& notification : delivering)
        NotificationCenter::defaultCenter().post(notification);
}

} // namespace platform

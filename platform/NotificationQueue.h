#pragma once

#include "platform/Notification.h"

#include <memory>

namespace platform {

// The calling thread's queue of notices waiting for the end of the current
// event-loop pass. Notices coalesce by name: one notice per name per pass,
// carrying the object and user info of the first one queued, with every
// distinct object that queued that name in `postingObjects`. The first
// notice queued in a pass schedules one delivery through the thread's event
// loop; a thread that runs no event loop keeps its notices until flush() is
// called on it or it starts one. Delivery posts to the default centre in the
// order the names were first queued. A notice with an empty name is dropped.
class NotificationQueue {
public:
    NotificationQueue();
    ~NotificationQueue();
    NotificationQueue(const NotificationQueue&) = delete;
    NotificationQueue& operator=(const NotificationQueue&) = delete;

    static NotificationQueue& defaultQueue(); // the calling thread's queue

    void enqueueCoalescingOnName(Notification notification);
    bool hasPending() const;
    void flush(); // deliver now; notices queued by observers wait for the next pass

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform

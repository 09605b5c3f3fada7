#pragma once

#include <QTimer>

#include <functional>

// A one-shot delay that starts over on every restart: only the last request
// runs, `msec` after it was made. The search field restarts it on every key;
// tests put a manual one in its place and fire it themselves.
class RQDebounceTimer {
public:
    RQDebounceTimer();
    virtual ~RQDebounceTimer() = default;
    RQDebounceTimer(const RQDebounceTimer&) = delete;
    RQDebounceTimer& operator=(const RQDebounceTimer&) = delete;

    // Drops what is pending and runs `action` after `msec` on the main loop.
    virtual void restart(int msec, std::function<void()> action);
    virtual void cancel();
    virtual bool isPending() const { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_action;
};

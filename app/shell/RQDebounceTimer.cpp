#include "app/shell/RQDebounceTimer.h"

RQDebounceTimer::RQDebounceTimer()
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // The action may restart the timer, so it runs from a copy.
        const auto action = std::move(m_action);
        m_action = nullptr;
        if (action)
            action();
    });
}

void RQDebounceTimer::restart(int msec, std::function<void()> action)
{
    m_action = std::move(action);
    m_timer.start(msec);
}

void RQDebounceTimer::cancel()
{
    m_timer.stop();
    m_action = nullptr;
}

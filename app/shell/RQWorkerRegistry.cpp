/*
 * Keeps track of running workers so that quitting can cancel them and wait for their end. add()
 * hands out a Registration, and resetting it removes the worker and wakes the waiting event loop.
 * One mutex guards the worker map, the id counter and the quitting flag.
 */
#include "app/shell/RQWorkerRegistry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <vector>

RQWorkerRegistry::Registration& RQWorkerRegistry::Registration::operator=(Registration&& other) noexcept
{
    if (this != &other) {
        // Reports the worker held so far as finished before taking over the other one.
        reset();
        m_registry = other.m_registry;
        m_id = other.m_id;
        // Leaves the source empty, so the worker is not reported twice.
        other.m_registry = nullptr;
    }
    return *this;
}

void RQWorkerRegistry::Registration::reset()
{
    if (m_registry)
        m_registry->finished(m_id);
    m_registry = nullptr;
}

RQWorkerRegistry& RQWorkerRegistry::shared()
{
    static RQWorkerRegistry registry;
    return registry;
}

RQWorkerRegistry::Registration RQWorkerRegistry::add(const QString& name, std::function<void()> cancel)
{
    std::lock_guard lock(m_mutex);
    const std::uint64_t id = m_nextId++;
    // A worker that arrives after quitting began is cancelled at once, as cancelAllAndWait() has
    // already gone through the map.
    if (m_quitting && cancel)
        cancel();
    m_workers.emplace(id, Worker{name, std::move(cancel)});
    return Registration(this, id);
}

std::size_t RQWorkerRegistry::count() const
{
    std::lock_guard lock(m_mutex);
    return m_workers.size();
}

bool RQWorkerRegistry::isQuitting() const
{
    std::lock_guard lock(m_mutex);
    return m_quitting;
}

void RQWorkerRegistry::finished(std::uint64_t id)
{
    {
        // Erased before the wake-up is posted, so the woken loop sees the new count.
        std::lock_guard lock(m_mutex);
        m_workers.erase(id);
    }
    // Wakes a main thread that waits in cancelAllAndWait().
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] {}, Qt::QueuedConnection);
}

bool RQWorkerRegistry::cancelAllAndWait(int timeoutMsecs)
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the same lock as the loop below: a worker added meanwhile is either in the map
        // or sees the flag.
        m_quitting = true;
        for (auto& [id, worker] : m_workers) {
            if (worker.cancel)
                worker.cancel();
        }
    }
    // A negative time-out waits without limit; 0 gives up at once if a worker is still registered.
    const QDeadlineTimer deadline =
        timeoutMsecs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMsecs);
    // A timer wakes the loop when the deadline passes with no event arriving.
    QTimer wake;
    if (timeoutMsecs >= 0) {
        wake.setSingleShot(true);
        wake.start(timeoutMsecs);
    }
    while (count() > 0) {
        if (deadline.hasExpired())
            return false;
        // Serves the workers' queued calls (blocking ones included) but no user input.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

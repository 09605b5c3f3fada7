#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace rqtest {

// Runs the pending work of the current event-loop pass, so notices queued
// "at the end of the pass", deferred log deliveries and undo groups close.
inline void endPass(int passes = 2)
{
    for (int i = 0; i < passes; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Runs the event loop (deferred deletions too) until the condition holds or
// the time is up; the condition's last answer.
template <class Condition> bool waitFor(Condition condition, int msecs = 20000)
{
    QDeadlineTimer deadline(msecs);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return condition();
}

} // namespace rqtest

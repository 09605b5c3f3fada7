#pragma once

#include <QCoreApplication>
#include <QEventLoop>

namespace rqtest {

// Runs the pending work of the current event-loop pass, so notices queued
// "at the end of the pass", deferred log deliveries and undo groups close.
inline void endPass(int passes = 2)
{
    for (int i = 0; i < passes; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace rqtest

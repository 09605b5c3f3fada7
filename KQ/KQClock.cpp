/*
 * Counts milliseconds from the first reading, on one timer all returned clocks share.
 */
#include "KQ/KQClock.h"

#include <QElapsedTimer>

KQClock systemClock()
{
    return [] {
        static QElapsedTimer timer = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return timer.elapsed();
    };
}

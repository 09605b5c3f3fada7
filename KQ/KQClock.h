#pragma once

#include <QtGlobal>

#include <functional>

// Milliseconds on a monotonic clock. The engine reads time only through one of
// these, so tests drive the camera, the watchdog and the grabber by hand.
using KQClock = std::function<qint64()>;

KQClock systemClock();

#pragma once

#include "catalog/support/RQLoggerListener.h"

#include <QDateTime>
#include <QString>

#include <memory>

// The application log. Each text is time-stamped and added to one buffer; the
// buffer is handed to the listeners, in registration order, by a delivery
// scheduled on the main thread's event loop, so everything logged during one
// pass reaches each listener as one block at the end of the pass. Any thread
// may log; listeners are only ever called on the main thread. Without a
// listener the texts wait in the buffer.
class RQLogger {
public:
    // Holds the listener and sends it at once "Logging started <start date>" (no line end).
    static void registerForLogging(const std::shared_ptr<RQLoggerListener>& listener);
    static void unregisterForLogging(const std::shared_ptr<RQLoggerListener>& listener);

    static bool isLoggingEnabled();
    static void setLoggingEnabled(bool enabled);

    // Adds "<date>: <text>" to the buffer; dropped while logging is disabled.
    static void appendString(const QString& text);
    // appendString(text + "\n"). Callers format their text beforehand (QString::arg).
    static void appendln(const QString& text);

    // When the log was first used.
    static QDateTime startDate();
    // A date as the log writes it: "2024-05-01 14:03:07 +0200".
    static QString dateDescription(const QDateTime& date);
};

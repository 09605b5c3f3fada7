/*
 * Keeps log blocks in the order they arrive and notes whether any came from outside the
 * application's main thread. A QCoreApplication has to exist before anything is logged.
 */
#pragma once

#include "catalog/support/RQLogger.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <memory>

// Registers a listener for the lifetime of the object and records what it receives.
class LogCapture {
public:
    struct Listener : RQLoggerListener {
        QStringList blocks;
        bool onMainThreadOnly = true;
        void appendLogString(const QString& text) override
        {
            blocks.append(text);
            // The flag is never set back, so a single block from another thread clears it for
            // good.
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                onMainThreadOnly = false;
        }
    };

    LogCapture() : listener(std::make_shared<Listener>()) { RQLogger::registerForLogging(listener); }
    ~LogCapture() { RQLogger::unregisterForLogging(listener); }

    QString all() const { return listener->blocks.join(QString()); }

    std::shared_ptr<Listener> listener;
};

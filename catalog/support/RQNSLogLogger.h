#pragma once

#include "catalog/support/RQLoggerListener.h"

#include <memory>

// Copies the log to the console (Qt's message output, stderr by default) as
// plain text: nothing in the text is taken as a format.
class RQNSLogLogger : public RQLoggerListener {
public:
    // A console logger already registered with RQLogger.
    static std::shared_ptr<RQNSLogLogger> create();

    void appendLogString(const QString& text) override;
};

#pragma once

#include <QString>

// Receives blocks of log text, always on the main thread: one call per delivery,
// holding every line logged since the previous one.
class RQLoggerListener {
public:
    virtual ~RQLoggerListener() = default;
    virtual void appendLogString(const QString& text) = 0;
};

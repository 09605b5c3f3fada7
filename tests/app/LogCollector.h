#pragma once

#include "catalog/support/RQLogger.h"
#include "catalog/support/RQLoggerListener.h"
#include "tests/support/EventLoop.h"

#include <QStringList>

#include <memory>

// Collects what the application log delivers while it exists.
class LogCollector : public RQLoggerListener {
public:
    static std::shared_ptr<LogCollector> start()
    {
        auto collector = std::make_shared<LogCollector>();
        RQLogger::registerForLogging(collector);
        return collector;
    }
    void appendLogString(const QString& text) override { m_text += text; }

    // The lines delivered so far that contain the text.
    QStringList linesContaining(const QString& part)
    {
        rqtest::endPass();
        QStringList lines;
        for (const QString& line : m_text.split(QLatin1Char('\n'))) {
            if (line.contains(part))
                lines << line;
        }
        return lines;
    }

private:
    QString m_text;
};

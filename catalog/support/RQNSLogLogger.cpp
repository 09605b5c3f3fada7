/*
 * Registers a listener that relays each log block to qInfo.
 */
#include "catalog/support/RQNSLogLogger.h"

#include "catalog/support/RQLogger.h"

#include <QDebug>

std::shared_ptr<RQNSLogLogger> RQNSLogLogger::create()
{
    auto logger = std::make_shared<RQNSLogLogger>();
    RQLogger::registerForLogging(logger);
    return logger;
}

void RQNSLogLogger::appendLogString(const QString& text)
{
    QString line = text;
    // Qt's default output ends the message itself, so keeping appendln's newline would print a
    // blank line.
    if (line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    qInfo().noquote() << line;
}

#include "catalog/support/RQLogger.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <vector>

namespace {

// All state of the log, under one lock: workers append while the main thread delivers.
struct LogState {
    QMutex lock;
    QDateTime startDate = QDateTime::currentDateTime();
    std::vector<std::shared_ptr<RQLoggerListener>> listeners;
    QString buffer;
    bool enabled = true;
    bool deliveryScheduled = false;
};

LogState& state()
{
    static LogState log;
    return log;
}

void sendLogBufferToListeners()
{
    LogState& log = state();
    QString text;
    std::vector<std::shared_ptr<RQLoggerListener>> listeners;
    {
        QMutexLocker locker(&log.lock);
        log.deliveryScheduled = false;
        if (log.buffer.isEmpty() || log.listeners.empty())
            return;
        text.swap(log.buffer);
        listeners = log.listeners;
    }
    // Outside the lock, so a listener may log or register in turn.
    for (const auto& listener : listeners)
        listener->appendLogString(text);
}

// Called with the lock held. The delivery runs on the main thread's event loop
// whatever thread logged; one pending delivery takes everything logged until it runs.
void scheduleDelivery(LogState& log)
{
    if (log.deliveryScheduled)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    log.deliveryScheduled = true;
    QMetaObject::invokeMethod(app, &sendLogBufferToListeners, Qt::QueuedConnection);
}

} // namespace

QString RQLogger::dateDescription(const QDateTime& date)
{
    const int offset = date.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QDateTime RQLogger::startDate()
{
    LogState& log = state();
    QMutexLocker locker(&log.lock);
    return log.startDate;
}

void RQLogger::registerForLogging(const std::shared_ptr<RQLoggerListener>& listener)
{
    if (!listener)
        return;
    LogState& log = state();
    QDateTime start;
    {
        QMutexLocker locker(&log.lock);
        log.listeners.push_back(listener);
        start = log.startDate;
        // Texts that waited for a listener go out with the next delivery.
        if (!log.buffer.isEmpty())
            scheduleDelivery(log);
    }
    listener->appendLogString(QStringLiteral("Logging started %1").arg(dateDescription(start)));
}

void RQLogger::unregisterForLogging(const std::shared_ptr<RQLoggerListener>& listener)
{
    LogState& log = state();
    QMutexLocker locker(&log.lock);
    log.listeners.erase(std::remove(log.listeners.begin(), log.listeners.end(), listener),
                        log.listeners.end());
}

bool RQLogger::isLoggingEnabled()
{
    LogState& log = state();
    QMutexLocker locker(&log.lock);
    return log.enabled;
}

void RQLogger::setLoggingEnabled(bool enabled)
{
    LogState& log = state();
    QMutexLocker locker(&log.lock);
    log.enabled = enabled;
}

void RQLogger::appendString(const QString& text)
{
    LogState& log = state();
    const QString stamp = dateDescription(QDateTime::currentDateTime());
    QMutexLocker locker(&log.lock);
    if (!log.enabled)
        return;
    log.buffer += stamp + QStringLiteral(": ") + text;
    scheduleDelivery(log);
}

void RQLogger::appendln(const QString& text)
{
    appendString(text + QLatin1Char('\n'));
}

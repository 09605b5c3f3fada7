#include "catalog/support/RQStorageProblem.h"

#include "catalog/support/RQLogger.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

void RQStorageProblem::report(const QString& message)
{
    RQLogger::appendln(message);
    const auto post = [message] {
        platform::Notification notice;
        notice.name = StorageProblemNotification;
        notice.userInfo.insert(MessageKey, message);
        platform::NotificationCenter::defaultCenter().post(notice);
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        post();
    else
        QMetaObject::invokeMethod(app, post, Qt::QueuedConnection);
}

void RQStorageProblem::reportFailedSave(const QString& path, const QString& error)
{
    report(QStringLiteral("Could not write %1: %2")
               .arg(path, error.isEmpty() ? QStringLiteral("unknown error") : error));
}

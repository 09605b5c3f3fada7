#include "catalog/model/RQBaseModel.h"

#include "platform/NotificationQueue.h"

void RQBaseModel::didChange()
{
    didChangeWithUserInfo({});
}

void RQBaseModel::didChangeWithUserInfo(const QVariantMap& userInfo)
{
    const QString name = didChangeNotificationName();
    if (name.isEmpty())
        return;
    platform::Notification notification;
    notification.name = name;
    // Null when the object is not owned by a shared pointer (not yet, or any
    // more, as during destruction): the notice then names no object.
    notification.object = weak_from_this().lock();
    notification.userInfo = userInfo;
    platform::NotificationQueue::defaultQueue().enqueueCoalescingOnName(std::move(notification));
}

QString RQBaseModel::didChangeNotificationName() const
{
    return {};
}

#pragma once

#include "platform/Object.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <vector>

namespace platform {

// A notice: a name, its sender and optional details. A notice holds its
// objects strongly, so they live at least until delivery is over.
struct Notification {
    QString name;
    ObjectPtr object;     // sender when it is an object (may be null)
    QVariant value;       // sender when it is a value (a preference key text)
    QVariantMap userInfo; // e.g. {"ChangeType": "clipAdded"}
    // Delivered from a queue: every distinct object that queued this name
    // during the pass, in first-queued order (includes `object`). A direct
    // post: just `object` (empty when it is null).
    std::vector<ObjectPtr> postingObjects;
};

} // namespace platform

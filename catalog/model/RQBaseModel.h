#pragma once

#include "catalog/model/RQChangePostingObject.h"
#include "platform/Object.h"

#include <QVariantMap>

// Root of every model object. A change is announced by a notice queued on the
// calling thread's queue and coalesced by name, so all changes to objects of
// one class during one event-loop pass reach observers as one notice; which
// object that notice names is not defined (see postingObjects for all of
// them). Work that must not be lost belongs in a didChangeWithUserInfo
// override, not in an observer.
class RQBaseModel : public platform::Object, public RQChangePostingObject {
public:
    void didChange() override; // didChangeWithUserInfo({})
    // Queues the notice; nothing when the notice name is empty. Overrides do
    // their own work first and then call this one.
    virtual void didChangeWithUserInfo(const QVariantMap& userInfo);
    QString didChangeNotificationName() const override; // empty here
};

#pragma once

#include "platform/Object.h"

#include <QString>

#include <vector>

// A window controller whose selection the inspector panel shows.
class RQInspectable {
public:
    virtual ~RQInspectable() = default;

    // Clips, or one tape, clip group, catalog-wide group, smart group or tape
    // group; empty when there is nothing to inspect.
    virtual std::vector<platform::ObjectPtr> objectsToInspect() const = 0;
    // Handed to the inspector with the objects: a null text (none) from a
    // window, the empty text from the clip-area controllers, "capturing" from
    // the capture window's list of captured clips.
    virtual QString inspectingContext() const { return {}; }
};

// The inspector panel's side, as far as the windows feed it.
class RQInspector {
public:
    virtual ~RQInspector() = default;
    // The inspector panel once it has been made (it enlists itself), else null.
    static RQInspector* existingSharedInspector();
    static void setExistingSharedInspector(RQInspector* inspector);

    virtual void inspectObjects(const std::vector<platform::ObjectPtr>& objects, const QString& context) = 0;
};

#pragma once

#include "platform/Object.h"

#include <QString>

#include <vector>

class QWidget;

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

// The inspector side: the panel, as far as the windows feed it, and each of
// the inspectors the panel swaps in (which answer the other operations too).
class RQInspector {
public:
    virtual ~RQInspector() = default;
    // True when this inspector shows these objects (never for none).
    virtual bool canInspectObjects(const std::vector<platform::ObjectPtr>& objects, const QString& context)
    {
        (void)objects;
        (void)context;
        return false;
    }
    // Loads the objects; the list already shown changes nothing.
    virtual void inspectObjects(const std::vector<platform::ObjectPtr>& objects, const QString& context) = 0;
    // Built on first request, the same view afterwards.
    virtual QWidget* inspectorView() { return nullptr; }
    virtual void viewWillBeSwappedIn() {}
    // The inspector drops its objects and stops observing them.
    virtual void viewWillBeSwappedOut() {}
    // The control that gets the keyboard focus when the panel becomes active.
    virtual QWidget* initialFirstResponder() { return nullptr; }
    // The panel stopped being the active window: typed edits are committed.
    virtual void inspectorWindowDidResignKey() {}
};

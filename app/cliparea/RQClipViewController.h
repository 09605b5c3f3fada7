#pragma once

#include "catalog/model/RQVideoClipContainer.h"
#include "platform/Object.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QSlider;
class QWidget;
class RQClipContainerHolder;
class RQVideoSource;

// A controller of the main window's clip area. The window shows the view of
// one controller at a time and tells the outgoing and the incoming one about
// the swap, in this order: viewWillBeSwappedOut (outgoing), clipViewForDisplay,
// setClipContainerHolder, viewWillBeSwappedIn, the view is put in place,
// viewDidSwapIn. The controller owns its view.
//
// The list setters serve the controllers that show such lists (the tape table,
// the group table, the message viewer); the others ignore them.
class RQClipViewController : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QWidget* clipViewForDisplay() = 0;
    virtual void setClipContainerHolder(RQClipContainerHolder* holder) { m_holder = holder; }
    RQClipContainerHolder* clipContainerHolder() const { return m_holder; }

    virtual void viewWillBeSwappedOut() {}
    virtual void viewWillBeSwappedIn() {}
    virtual void viewDidSwapIn() {}
    virtual bool wantsControlOfImageSizeSlider() const { return false; }

    // The outline selection is new / the selected containers' contents changed.
    virtual void outlineSelectionHasChanged() {}
    virtual void outlineSelectionContentsHaveChanged() {}

    // What the inspector shows while this controller is current; empty: the
    // window falls back on its own selection.
    virtual std::vector<platform::ObjectPtr> objectsToInspect() const { return {}; }

    // Selects the clips of the container in the clip area; false when this
    // controller cannot select clips.
    virtual bool selectVideoClips(const RQVideoClipList& clips, const RQVideoClipContainerPtr& container)
    {
        return false;
    }

    // The main window's image size slider moved; Select All; Print.
    virtual void imageSizeSliderChanged(QSlider* slider) {}
    virtual void selectAll() {}
    // Prints clipViewForDisplay().
    virtual void print();
    // Hands the objects to the inspector panel with the empty text as
    // context; nothing when the panel was never made.
    void inspectObjects(const std::vector<platform::ObjectPtr>& objects);

    virtual void setVideoTapes(const std::vector<std::shared_ptr<RQVideoSource>>& tapes) {}
    virtual void setClipContainers(const RQVideoClipContainerList& containers) {}
    virtual void setMessage(const QString& message) {}

private:
    RQClipContainerHolder* m_holder = nullptr;
};

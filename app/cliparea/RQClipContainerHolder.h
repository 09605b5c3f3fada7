#pragma once

#include "catalog/model/RQVideoClipContainer.h"

class QSlider;
class RQClipViewController;

// What the clip-area controllers ask of the window that shows them.
class RQClipContainerHolder {
public:
    virtual ~RQClipContainerHolder() = default;

    // The containers whose clips the clip area shows, in outline row order.
    virtual RQVideoClipContainerList selectedVideoClipContainers() const = 0;
    // A controller reports its clip selection; only the current controller's
    // report is taken.
    virtual void setSelectedVideoClips(const RQVideoClipList& clips, RQClipViewController* controller) = 0;
    virtual QSlider* imageSizeSlider() const = 0;
};

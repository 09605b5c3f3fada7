#pragma once

#include <QSize>

class QImage;

// The preview view as the grabber controller drives it: it shows the attached
// preview picture, else the last frame it kept, else a blue fill.
class KQGrabberDisplay {
public:
    virtual ~KQGrabberDisplay() = default;
    virtual QSize previewSize() const = 0;
    // Attaches the picture (none detaches) and asks for a redraw.
    virtual void setGWorld(const QImage* gworld) = 0;
    // Keeps a copy of the attached picture (none without one) and asks for a redraw.
    virtual void cacheLastFrame() = 0;
    virtual bool needsDisplay() const = 0;
    virtual void setNeedsDisplay() = 0;
};

#pragma once

#include "app/cliparea/RQClipViewController.h"

// The base of the clip-area controllers that show clips in a grid: the
// selection they answer and the reveal commands that act on it.
class VideoClipViewController : public RQClipViewController {
    Q_OBJECT

public:
    using RQClipViewController::RQClipViewController;

    virtual RQVideoClipList selectedVideoClips() const { return {}; }
    virtual void clipClicked(QObject* sender) {}
    virtual void clipDoubleClicked(QObject* sender) {}
    // Shows the one selected clip's DV file (compressed preview) in the file
    // manager; nothing unless exactly one clip is selected.
    void revealDVClipInFinder();
    void revealCompressedClipInFinder();

protected:
    virtual void clearSelectedClips() {}
};

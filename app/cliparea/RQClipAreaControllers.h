#pragma once

#include "app/cliparea/RQClipViewController.h"

#include <memory>

// The five controllers of the main window's clip area; a null one becomes a
// placeholder that shows its message.
struct RQClipAreaControllers {
    std::unique_ptr<RQClipViewController> multiContainer;
    std::unique_ptr<RQClipViewController> videoTapes;
    std::unique_ptr<RQClipViewController> clipContainers;
    std::unique_ptr<RQClipViewController> movieViewer;
    std::unique_ptr<RQClipViewController> message;
};

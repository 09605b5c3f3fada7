#pragma once

#include "panels/inspector/RQVideoClipInspector.h"

#include <QPixmap>

// Builds the clip inspector's view and connects its controls to the
// inspector's actions; the lock image shown for clips that cannot be edited.
struct RQInspectorViews {
    static RQVideoClipInspector::Outlets buildClipInspectorView(RQVideoClipInspector& inspector);
    static QPixmap lockImage();
};

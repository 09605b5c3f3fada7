#pragma once

#include "catalog/model/RQVideoClipContainer.h"

#include <memory>
#include <vector>

class QWidget;
class RQVideoTape;

// What the export sheet asks of the main window: its selection at the moment
// of asking, the catalog's tapes and the window the sheet sits on. The main
// window implements it. Main thread only.
class RQExportSelection {
public:
    virtual ~RQExportSelection() = default;

    virtual QWidget* mainWindow() const = 0;
    virtual RQVideoClipList selectedVideoClips() const = 0;
    virtual RQVideoClipContainerList selectedVideoClipContainers() const = 0;
    // The outline's top-level "Tapes" item is selected.
    virtual bool isTopLevelTapesSelected() const = 0;
    // The outline's top-level "Groups" item is selected.
    virtual bool isTopLevelGroupsSelected() const = 0;
    virtual std::vector<std::shared_ptr<RQVideoTape>> allVideoTapes() const = 0;
    virtual std::vector<std::shared_ptr<RQVideoTape>> selectedVideoTapes() const = 0;
};

#pragma once

#include "catalog/model/RQVideoClipContainer.h"
#include "platform/Object.h"

#include <QString>

#include <memory>
#include <vector>

class QMainWindow;
class RQMasterCatalog;
class RQVideoSourceGroup;
class RQVideoTape;
namespace platform {
class UndoManager;
}

// What a window of a lower layer (panels/, output/, KQ/) may ask of the main
// window: its selection, the catalog, the undo manager, the window to put a
// sheet on, and the refreshes after an edit. The main window's controller in
// app/ implements it.
//
// How windows and the main window meet:
// - app/ is the top layer: it opens the windows of panels/, output/ and KQ/
//   directly (a command of MainWindowController or AppDelegate creates the
//   controller and shows it), handing the window this interface in its
//   constructor when it needs the main window.
// - A lower window never includes an app/ header. When it must call back into
//   the main window it uses this interface; a need this interface lacks is
//   added here, named after MainWindowController's operation.
// - A shared panel that lives across openings (the inspector, the keyword
//   pane) may reach the application's main window through shared().
// - A window's widgets are made by its controller's buildInterface()
//   (RQWindowController); a sheet is an RQSheetDialog on mainWindow().
//
// Main thread only.
class RQMainWindowAccess {
public:
    virtual ~RQMainWindowAccess() = default;

    // Posted by the main window when its clip or outline selection changed.
    static QString selectionDidChangeNotification()
    {
        return QStringLiteral("RQSelectionDidChangeNotification");
    }

    // The application's main window controller; null before it is made and
    // after it is gone.
    static RQMainWindowAccess* shared();
    static void setShared(RQMainWindowAccess* access);

    // The window sheets are attached to.
    virtual QMainWindow* mainWindow() const = 0;
    virtual std::shared_ptr<RQMasterCatalog> masterCatalog() const = 0;
    virtual std::shared_ptr<platform::UndoManager> undoManager() = 0;

    // --- The selection
    // The clips selected in the clip area.
    virtual const RQVideoClipList& selectedVideoClips() const = 0;
    // The containers whose clips the clip area shows, in outline row order.
    virtual RQVideoClipContainerList selectedVideoClipContainers() const = 0;
    virtual std::vector<std::shared_ptr<RQVideoTape>> selectedVideoTapes() const = 0;
    // The outline's "Tapes" / "Groups" row is selected alone.
    virtual bool isTopLevelTapesSelected() const = 0;
    virtual bool isTopLevelGroupsSelected() const = 0;
    // The one selected outline item, or null when none or several are selected.
    virtual platform::ObjectPtr singleSelectedObjectInOutline() const = 0;
    virtual std::shared_ptr<RQVideoSourceGroup> selectedVideoSourceGroup() const = 0;

    // --- Refreshing after an edit
    // Selects the item's row alone, expanding its ancestors as needed.
    virtual void selectItemInOutline(const platform::ObjectPtr& item) = 0;
    virtual void updateClipContainerInOutline(const platform::ObjectPtr& container) = 0;
    virtual void scrollClipContainerToVisible(const platform::ObjectPtr& container) = 0;
    virtual void updateClipView() = 0;
};

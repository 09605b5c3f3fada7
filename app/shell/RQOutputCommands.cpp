/*
 * Opens the burning, export, iMovie events and printing windows for the main window. Burning and
 * exporting do not receive a copied selection: each gets its own adapter, which forwards a
 * question to the controller at the moment it is asked. A command whose own precondition fails
 * returns without a message.
 */
#include "app/shell/RQOutputCommands.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/MainWindowController.h"
#include "catalog/model/RQVideoTape.h"
#include "output/burning/RQTapeBurningController.h"
#include "output/burning/RQTapeBurningHost.h"
#include "output/export/RQExportSelection.h"
#include "output/export/RQMainExportController.h"
#include "output/imovie/iMovieLibraryGeneratorController.h"
#include "output/printing/RQPrintingController.h"

namespace {

// The export sheet's view of the main window: the selection as it is when asked.
class MainWindowExportSelection : public RQExportSelection {
public:
    // Only a reference is kept, so the controller has to outlive whoever owns this adapter.
    explicit MainWindowExportSelection(MainWindowController& controller) : m_controller(controller) {}
    QWidget* mainWindow() const override { return m_controller.mainWindow(); }
    RQVideoClipList selectedVideoClips() const override { return m_controller.selectedVideoClips(); }
    RQVideoClipContainerList selectedVideoClipContainers() const override
    {
        return m_controller.selectedVideoClipContainers();
    }
    bool isTopLevelTapesSelected() const override { return m_controller.isTopLevelTapesSelected(); }
    bool isTopLevelGroupsSelected() const override { return m_controller.isTopLevelGroupsSelected(); }
    std::vector<std::shared_ptr<RQVideoTape>> allVideoTapes() const override
    {
        return m_controller.allVideoTapes();
    }
    std::vector<std::shared_ptr<RQVideoTape>> selectedVideoTapes() const override
    {
        return m_controller.selectedVideoTapes();
    }

private:
    MainWindowController& m_controller;
};

// The burn sheet's view of the application: the main window's tapes, and the
// delegate's burning flag that refuses quitting while a disc burns.
class MainWindowBurningHost : public RQTapeBurningHost {
public:
    explicit MainWindowBurningHost(MainWindowController& controller) : m_controller(controller) {}
    QWidget* mainWindow() const override { return m_controller.mainWindow(); }
    std::vector<std::shared_ptr<RQVideoTape>> allVideoTapes() const override
    {
        return m_controller.allVideoTapes();
    }
    std::vector<std::shared_ptr<RQVideoTape>> selectedVideoTapes() const override
    {
        return m_controller.selectedVideoTapes();
    }
    // With no current delegate the flag goes nowhere and the burn sheet is not told.
    void setBurningMedia(bool burning) override
    {
        if (AppDelegate* delegate = AppDelegate::current())
            delegate->setBurningMedia(burning);
    }

private:
    MainWindowController& m_controller;
};

} // namespace

void RQOutputCommands::burnDisc(MainWindowController& controller)
{
    // The window is required besides the catalog because the host passes it on through
    // mainWindow().
    if (!controller.masterCatalog() || !controller.mainWindow())
        return;
    // Ownership of the host moves into the new controller; the returned pointer is used here just
    // to show it.
    auto* sheet = RQWindowController::create<RQTapeBurningController>(
        std::make_unique<MainWindowBurningHost>(controller));
    sheet->showWindow();
}

void RQOutputCommands::exportSelection(MainWindowController& controller)
{
    if (!controller.masterCatalog() || !controller.mainWindow())
        return;
    auto* sheet = RQWindowController::create<RQMainExportController>(
        std::make_unique<MainWindowExportSelection>(controller));
    // Unlike the burn sheet, this one is given its window in the call, in addition to the
    // adapter's mainWindow().
    sheet->displaySheetUsingWindow(controller.mainWindow());
}

void RQOutputCommands::showIMovieEvents(MainWindowController& controller)
{
    // The main window is not checked, since the events window is not attached to it as a sheet.
    if (!controller.masterCatalog())
        return;
    iMovieLibraryGeneratorController::libraryGeneratorController(controller.masterCatalog())
        ->showWindowAndMakeKey();
}

void RQOutputCommands::printSelection(MainWindowController& controller)
{
    const RQVideoClipContainerList containers = controller.selectedVideoClipContainers();
    // front() needs a non-empty list, and two or more containers leave no single one to print, so
    // any count but one ends here.
    if (containers.size() != 1)
        return;
    // A null result means there is no window to show for this container, and the command ends
    // quietly.
    if (auto* window = RQPrintingController::createForContainer(containers.front()))
        window->showWindowAndMakeKey();
}

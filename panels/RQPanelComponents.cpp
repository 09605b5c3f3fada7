#include "panels/RQPanelComponents.h"

#include "app/shell/MainWindowController.h"
#include "app/shell/RQAppComponents.h"
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQVideoSource.h"
#include "panels/RQDateChangeController.h"
#include "panels/RQNewGroupController.h"
#include "panels/RQNewTapeController.h"
#include "panels/capture/CaptureController.h"
#include "panels/editors/RQSmartGroupEditController.h"
#include "panels/inspector/RQInspectorController.h"

void RQPanelComponents::install()
{
    RQAppComponents& components = RQAppComponents::shared();
    components.newTape = &RQPanelComponents::newTape;
    components.newGroup = &RQPanelComponents::newGroup;
    components.changeDateRecorded = &RQPanelComponents::changeDateRecorded;
    components.existingCaptureWindow = []() -> RQCaptureWindowState* {
        return CaptureController::existingSharedCaptureController();
    };
    components.editSmartGroup = &RQPanelComponents::editSmartGroup;
    components.existingSharedInspector = []() -> RQInspector* {
        return RQInspectorController::existingSharedController();
    };
    components.toggleInspector = [] {
        RQInspectorController::sharedController().toggleInspectorWindowVisibility();
    };
    RQInspectorController::setUndoManagerSource([]() -> std::shared_ptr<platform::UndoManager> {
        MainWindowController* main = MainWindowController::existingSharedController();
        return main ? main->undoManager() : nullptr;
    });
}

void RQPanelComponents::newTape(MainWindowController& controller)
{
    if (!controller.masterCatalog())
        return;
    auto* sheet = RQWindowController::create<RQNewTapeController>(controller);
    sheet->setMasterCatalog(controller.masterCatalog());
    sheet->displayNewTapeSheet();
}

void RQPanelComponents::newGroup(MainWindowController& controller)
{
    // A tape, or a clip group inside a tape; catalog-wide and smart groups
    // get no clip groups.
    const platform::ObjectPtr selected = controller.singleSelectedObjectInOutline();
    RQVideoClipContainerPtr container = std::dynamic_pointer_cast<RQVideoSource>(selected);
    if (!container) {
        const auto group = std::dynamic_pointer_cast<RQClipGroup>(selected);
        if (group && !group->isNonTapeGroup())
            container = group;
    }
    if (!container || !container->isEditable())
        return;
    auto* sheet = RQWindowController::create<RQNewGroupController>(controller);
    sheet->setSelectedVideoClips(controller.selectedVideoClips());
    sheet->setSelectedVideoClipContainer(container);
    sheet->displayNewGroupSheet();
}

void RQPanelComponents::changeDateRecorded(MainWindowController& controller)
{
    if (controller.selectedVideoClips().empty())
        return;
    auto* sheet = new RQDateChangeController(controller);
    sheet->setVideoClips(controller.selectedVideoClips());
    sheet->displayOurWindow();
}

void RQPanelComponents::newSmartGroup(MainWindowController& controller)
{
    if (!controller.masterCatalog())
        return;
    auto* sheet = RQWindowController::create<RQSmartGroupEditController>(controller);
    sheet->createAndEditNewSmartClipGroup();
    sheet->displaySheet();
}

void RQPanelComponents::editSmartGroup(MainWindowController& controller)
{
    const auto group = controller.selectedSmartClipGroup();
    if (!group)
        return;
    auto* sheet = RQWindowController::create<RQSmartGroupEditController>(controller);
    sheet->setSmartClipGroup(group);
    sheet->displaySheet();
}

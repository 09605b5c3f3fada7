#include "panels/RQPanelComponents.h"

#include "app/MainWindowController.h"
#include "app/RQAppComponents.h"
#include "panels/RQNewTapeController.h"

void RQPanelComponents::install()
{
    RQAppComponents& components = RQAppComponents::shared();
    components.newTape = &RQPanelComponents::newTape;
    components.newGroup = &RQPanelComponents::newGroup;
    components.changeDateRecorded = &RQPanelComponents::changeDateRecorded;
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
}

void RQPanelComponents::changeDateRecorded(MainWindowController& controller)
{
}

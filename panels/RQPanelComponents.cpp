#include "panels/RQPanelComponents.h"

#include "app/shell/MainWindowController.h"
#include "app/shell/RQAppComponents.h"
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "panels/RQDateChangeController.h"
#include "panels/RQNewGroupController.h"
#include "panels/RQNewTapeController.h"
#include "panels/editors/RQKeywordController.h"
#include "panels/editors/RQSmartGroupEditController.h"
#include "panels/inspector/RQInspectorController.h"
#include "panels/preferences/RQPreferencesController.h"
#include "panels/startup/CatalogNotFoundController.h"
#include "panels/startup/InitialSetupController.h"
#include "panels/startup/RQClipTypeSettingWindowController.h"

namespace {

// The start-up dialogs as the application delegate and the main window ask for them.
class InitialSetup : public RQInitialSetup {
public:
    InitialSetup()
        : m_controller([] {
              if (MainWindowController* main = MainWindowController::existingSharedController()) {
                  if (const auto catalog = main->masterCatalog())
                      catalog->catalogLocationWasChanged();
              }
          })
    {
    }
    bool shouldDisplaySetupWindow() override { return m_controller.shouldDisplaySetupWindow(); }
    void displaySetupWindow() override { m_controller.displaySetupWindow(); }

private:
    InitialSetupController m_controller;
};

class CatalogNotFound : public RQCatalogNotFound {
public:
    void displayWindow() override
    {
        CatalogNotFoundController controller([] {
            if (const auto& terminate = RQAppComponents::shared().terminate)
                terminate();
        });
        controller.displayWindow();
    }
};

class ClipTypeSetting : public RQClipTypeSetting {
public:
    ClipTypeSetting()
    {
        MainWindowController* main = MainWindowController::existingSharedController();
        m_controller = RQWindowController::create<RQClipTypeSettingWindowController>(main ? main->mainWindow()
                                                                                          : nullptr);
    }
    ~ClipTypeSetting() override { delete m_controller.data(); }
    void setVideoSourcesWithoutClipTypes(const std::vector<std::shared_ptr<RQVideoSource>>& tapes) override
    {
        m_controller->setVideoSourcesWithoutClipTypes(tapes);
    }
    void displaySheet() override { m_controller->displaySheet(); }

private:
    QPointer<RQClipTypeSettingWindowController> m_controller;
};

} // namespace

void RQPanelComponents::install()
{
    RQAppComponents& components = RQAppComponents::shared();
    components.newTape = &RQPanelComponents::newTape;
    components.newGroup = &RQPanelComponents::newGroup;
    components.changeDateRecorded = &RQPanelComponents::changeDateRecorded;
    components.editSmartGroup = &RQPanelComponents::editSmartGroup;
    components.makeInitialSetup = []() -> std::unique_ptr<RQInitialSetup> {
        return std::make_unique<InitialSetup>();
    };
    components.makeCatalogNotFound = []() -> std::unique_ptr<RQCatalogNotFound> {
        return std::make_unique<CatalogNotFound>();
    };
    components.showPreferences = [] {
        RQPreferencesController::showPreferences([] {
            if (MainWindowController* main = MainWindowController::existingSharedController()) {
                if (const auto catalog = main->masterCatalog())
                    catalog->catalogLocationWasChanged();
            }
        });
    };
    components.makeClipTypeSetting = []() -> std::unique_ptr<RQClipTypeSetting> {
        return std::make_unique<ClipTypeSetting>();
    };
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

void RQPanelComponents::installInMainWindow(MainWindowController& controller)
{
    RQKeywordController::installInMainWindow(controller);
    if (QAction* newSmartGroup = controller.newSmartGroupMenuItem()) {
        QObject::connect(newSmartGroup, &QAction::triggered, &controller,
                         [&controller] { RQPanelComponents::newSmartGroup(controller); });
    }
}

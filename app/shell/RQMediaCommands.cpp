/*
 * Starts the two footage commands from the controller's current selection. Importing passes a
 * chain of checks and then hands the target tape to an import controller, while compressing goes
 * to a callback held by the application components.
 */
#include "app/shell/RQMediaCommands.h"

#include "app/import/ClipImportController.h"
#include "app/shell/MainWindowController.h"
#include "app/shell/RQAppComponents.h"
#include "catalog/model/RQVideoSource.h"
#include "platform/Localization.h"
#include "widgets/RQAlertService.h"

using platform::tr;

void RQMediaCommands::importClips(MainWindowController& controller)
{
    if (!controller.selectedVideoSource())
        return;
    // A selected clip group is resolved to its video source here, so the lock check and the import
    // both act on the same tape.
    const auto tape = controller.selectedVideoSourceOrVideoSourceOfSelectedClipGroup();
    if (!tape)
        return;
    if (!tape->isEditable()) {
        RQAlert alert{
            tr("Video tape is locked"),
            tr("You cannot capture or import into a tape that has been locked. You can unlock it by "
               "selecting the tape, displaying the inspector and clicking on 'Tape Locked'."),
            {tr("OK")},
            RQAlert::Style::Informational};
        RQAlertService::shared().beginSheet(alert, controller.mainWindow(), [](int) {});
        return;
    }
    // The controller deletes itself when its run or its refusal is over.
    auto* importer = RQWindowController::create<ClipImportController>(controller);
    // The importer gets its target before the run starts.
    importer->setVideoSourceForImporting(tape);
    importer->startImporting();
}

void RQMediaCommands::compressClips(MainWindowController& controller)
{
    // While no callback is set, the command does nothing.
    if (const auto& compress = RQAppComponents::shared().compressClips)
        compress(controller);
}

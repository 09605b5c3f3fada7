#include "app/cliparea/RQClipViewController.h"

#include "panels/inspector/RQInspectorController.h"
#include "widgets/RQViewPrinting.h"

void RQClipViewController::print()
{
    RQViewPrinting::print(clipViewForDisplay());
}

void RQClipViewController::inspectObjects(const std::vector<platform::ObjectPtr>& objects)
{
    if (RQInspector* inspector = RQInspectorController::existingSharedController())
        inspector->inspectObjects(objects, QStringLiteral(""));
}

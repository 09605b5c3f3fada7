#include "app/cliparea/RQClipViewController.h"

#include "app/shell/RQAppComponents.h"
#include "widgets/RQViewPrinting.h"

void RQClipViewController::print()
{
    RQViewPrinting::print(clipViewForDisplay());
}

void RQClipViewController::inspectObjects(const std::vector<platform::ObjectPtr>& objects)
{
    const auto& existing = RQAppComponents::shared().existingSharedInspector;
    if (RQInspector* inspector = existing ? existing() : nullptr)
        inspector->inspectObjects(objects, QStringLiteral(""));
}

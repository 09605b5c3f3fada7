#include "app/cliparea/RQClipViewController.h"

#include "widgets/RQInspectable.h"
#include "widgets/RQViewPrinting.h"

void RQClipViewController::print()
{
    RQViewPrinting::print(clipViewForDisplay());
}

void RQClipViewController::inspectObjects(const std::vector<platform::ObjectPtr>& objects)
{
    if (RQInspector* inspector = RQInspector::existingSharedInspector())
        inspector->inspectObjects(objects, QStringLiteral(""));
}

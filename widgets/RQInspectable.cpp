/*
 * Holds one shared inspector pointer, null until set; it is not owned, so nothing here deletes it.
 */
#include "widgets/RQInspectable.h"

namespace {

RQInspector*& sharedInspector()
{
    static RQInspector* inspector = nullptr;
    return inspector;
}

} // namespace

RQInspector* RQInspector::existingSharedInspector()
{
    return sharedInspector();
}

void RQInspector::setExistingSharedInspector(RQInspector* inspector)
{
    sharedInspector() = inspector;
}

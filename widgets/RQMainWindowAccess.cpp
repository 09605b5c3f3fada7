/*
 * Holds one unowned pointer to the main window's interface; its setter must reset it before the
 * object dies.
 */
#include "widgets/RQMainWindowAccess.h"

namespace {

RQMainWindowAccess*& sharedAccess()
{
    static RQMainWindowAccess* access = nullptr;
    return access;
}

} // namespace

RQMainWindowAccess* RQMainWindowAccess::shared()
{
    return sharedAccess();
}

void RQMainWindowAccess::setShared(RQMainWindowAccess* access)
{
    sharedAccess() = access;
}

/*
 * Holds one service for the whole process, created on first use if none was installed.
 */
#include "widgets/RQAlertService.h"

#include "widgets/RQMessageBoxAlertService.h"

namespace {

std::unique_ptr<RQAlertService>& installedService()
{
    static std::unique_ptr<RQAlertService> service;
    return service;
}

} // namespace

RQAlertService& RQAlertService::shared()
{
    auto& service = installedService();
    if (!service)
        service = std::make_unique<RQMessageBoxAlertService>();
    return *service;
}

std::unique_ptr<RQAlertService> RQAlertService::setShared(std::unique_ptr<RQAlertService> service)
{
    // After the swap the parameter holds the previous service, null if there was none. Dropping
    // the result destroys it, along with references from shared().
    std::swap(installedService(), service);
    return service;
}

int RQAlertService::run(const QString& title, const QString& message, const QStringList& buttons)
{
    return shared().runAlert(RQAlert{title, message, buttons});
}

/*
 * Keeps the one installed set of services behind a mutex; both are function-local statics built on
 * first use, and reading or replacing the set takes the lock.
 */
#include "catalog/model/RQVideoClipServices.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex& servicesMutex()
{
    static QMutex mutex;
    return mutex;
}

RQVideoClipServices& installedServices()
{
    static RQVideoClipServices services;
    return services;
}
} // namespace

RQVideoClipServices RQVideoClipServices::current()
{
    QMutexLocker lock(&servicesMutex());
    return installedServices();
}

void RQVideoClipServices::install(const RQVideoClipServices& services)
{
    QMutexLocker lock(&servicesMutex());
    installedServices() = services;
}

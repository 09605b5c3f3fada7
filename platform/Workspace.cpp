#include "platform/Workspace.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QUrl>

#include <utility>

namespace platform {

namespace {

const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

QMutex& handlerMutex()
{
    static QMutex mutex;
    return mutex;
}

Workspace::SelectHandler& installedHandler()
{
    static Workspace::SelectHandler handler;
    return handler;
}

// ShowItems(as uris, s startupId), sent without waiting for the reply so a
// slow file manager never holds up the caller.
bool showItemsOverBus(const QString& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // A file manager that starts on demand is registered as activatable.
    const auto* busInterface = bus.interface();
    if (!busInterface)
        return false;
    const auto activatable = busInterface->activatableServiceNames();
    const auto registered = busInterface->isServiceRegistered(kFileManagerService);
    if (!(registered.isValid() && registered.value()) &&
        !(activatable.isValid() && activatable.value().contains(kFileManagerService)))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kFileManagerService, kFileManagerPath,
                                                       kFileManagerService, QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    return bus.send(call);
}

} // namespace

bool Workspace::selectFile(const QString& path, const QString& rootPath)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    SelectHandler handler;
    {
        QMutexLocker lock(&handlerMutex());
        handler = installedHandler();
    }
    if (handler)
        return handler(QFileInfo(path).absoluteFilePath(), rootPath);
    return showWithDesktop(QFileInfo(path).absoluteFilePath());
}

Workspace::SelectHandler Workspace::setSelectHandler(SelectHandler handler)
{
    QMutexLocker lock(&handlerMutex());
    return std::exchange(installedHandler(), std::move(handler));
}

bool Workspace::showWithDesktop(const QString& path)
{
    if (showItemsOverBus(path))
        return true;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {QFileInfo(path).absolutePath()});
}

} // namespace platform

/*
 * Picks a camera backend anew on each makeDevice() call: an injected function first, then the
 * virtual camera, then the backend chosen at compile time.
 */
#include "KQ/KQDeviceFactory.h"

#include "KQ/KQNoDVDevice.h"
#include "KQ/KQVirtualDVDevice.h"
#include "catalog/support/RQLogger.h"

#ifdef RQ_HAVE_FIREWIRE
#include "KQ/firewire/KQFireWireDVDevice.h"
#endif

namespace KQDeviceFactory {

namespace {

std::function<std::shared_ptr<DVDevice>()>& factory()
{
    static std::function<std::shared_ptr<DVDevice>()> f;
    return f;
}

} // namespace

void setFactory(std::function<std::shared_ptr<DVDevice>()> f)
{
    factory() = std::move(f);
}

std::shared_ptr<DVDevice> makeDevice()
{
    // The injected function's result is returned as it is, even null.
    if (factory())
        return factory()();
    const QString tape = qEnvironmentVariable(VirtualCameraVariable);
    if (!tape.isEmpty()) {
        QString error;
        if (auto camera = KQVirtualDVDevice::fromPath(tape, &error))
            return camera;
        // A tape that cannot be played is only logged, and the choice goes on to the compiled
        // backend.
        RQLogger::appendln(QStringLiteral("The virtual camera cannot play %1: %2").arg(tape, error));
    }
#ifdef RQ_HAVE_FIREWIRE
    return std::make_shared<KQFireWireDVDevice>();
#else
    return std::make_shared<KQNoDVDevice>();
#endif
}

} // namespace KQDeviceFactory

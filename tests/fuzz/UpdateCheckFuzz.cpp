// The versions file of the update check, read and compared with a release
// and a beta build's version.
#include "app/shell/RQVersionsFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    rqfuzz::setUp();
    QString error;
    const QVariant versions = RQVersionsFile::read(rqfuzz::bytes(data, size), &error);
    if (!versions.isValid())
        return 0;
    RQVersionsFile::newerVersion(versions, QStringLiteral("2.3"), QStringLiteral("Production"));
    RQVersionsFile::newerVersion(versions, QStringLiteral("2.3b4"), QStringLiteral("Beta"));
    return 0;
}

// Keyed archives of tapes, clips, groups, smart groups and keywords.
#include "catalog/storage/RQMasterCatalog.h"
#include "platform/KeyedUnarchiver.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    rqfuzz::setUp();
    // The static initialiser registers the classes once per process, on the first input and before
    // anything is decoded.
    static const bool registered = [] {
        RQMasterCatalog::registerArchiveClasses();
        return true;
    }();
    (void)registered;
    const QByteArray archive = rqfuzz::bytes(data, size);
    QString error;
    platform::KeyedUnarchiver::unarchiveObject(archive, &error);
    std::vector<platform::ObjectPtr> objects;
    QStringList skipped;
    // The same bytes take a second route, from a file and into a list of objects, whatever the
    // first route made of them.
    platform::KeyedUnarchiver::unarchiveObjectsWithFile(rqfuzz::asFile(data, size, "NonTapeGroups"), &objects,
                                                        &error, &skipped);
    return 0;
}

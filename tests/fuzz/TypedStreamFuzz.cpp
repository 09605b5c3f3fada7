// The older sequential archives of tapes and their clips.
#include "catalog/legacy/RQLegacyArchive.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    rqfuzz::setUp();
    // Registration runs once per process, on the first input, and is complete before readTape is
    // called; later inputs skip it.
    static const bool registered = [] {
        RQMasterCatalog::registerArchiveClasses();
        return true;
    }();
    (void)registered;
    QString error;
    RQLegacyArchive::readTape(rqfuzz::bytes(data, size), &error);
    return 0;
}

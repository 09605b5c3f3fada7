// A tape folder (its archive in the keyed or the older sequential form, and
// whatever else lies in it), packed into one input and read the way the
// catalog reads each tape folder.
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "tests/fuzz/FolderPacking.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    rqfuzz::setUp();
    static const bool registered = [] {
        RQMasterCatalog::registerArchiveClasses();
        return true;
    }();
    (void)registered;
    const QString folder = QDir(rqfuzz::scratchFolder()).filePath(QStringLiteral("Tape"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    rqfuzz::unpackFolder(rqfuzz::bytes(data, size), folder);
    bool oldForm = false;
    QString error;
    if (const auto tape = RQVideoTape::readFromFolder(folder, &oldForm, &error)) {
        for (const auto& clip : tape->allClips()) {
            (void)clip->filesystemName();
            (void)clip->durationInSeconds();
        }
    }
    return 0;
}

// iMovie projects, the property-list form and the older text form.
#include "media/IMovieProjectFileReader.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    rqfuzz::setUp();
    for (const bool shelf : {false, true}) {
        IMovieProjectFileReader reader(rqfuzz::asFile(data, size, "Project"));
        reader.setImportsFromShelf(shelf);
        reader.processProjectFile();
        reader.clipInfos();
    }
    return 0;
}

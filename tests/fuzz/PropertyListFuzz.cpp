// Binary and XML property lists.
#include "platform/PropertyList.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    rqfuzz::setUp();
    const QVariant value = platform::PropertyList::read(rqfuzz::bytes(data, size));
    // Only a value that was read successfully is written again, which takes the writer through
    // structures that came from the input.
    if (value.isValid())
        platform::PropertyList::write(value, platform::PropertyList::Format::Binary);
    return 0;
}

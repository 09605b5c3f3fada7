// Compression setting files.
#include "media/RQCompressionSetting.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The setting is loaded from a path, so the input goes through a scratch file that each run
    // truncates and rewrites.
    rqfuzz::setUp();
    RQCompressionSetting::nonSystemSettingWithPath(rqfuzz::asFile(data, size, "setting.compressSetting"));
    return 0;
}

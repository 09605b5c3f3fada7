// Single DV frames of any size through every query of the frame parser.
#include "media/RQDVFrameParser.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace RQDVFrameParser;
    // Bytes carries the input's length along with its pointer, which the four calls at the end do
    // without.
    const Bytes frame(data, size);
    isAnamorphic(frame);
    recordingDateTime(frame);
    captureFrameInfo(frame, true);
    captureFrameInfo(frame, false);
    movieFrameInfo(frame, 1);
    movieFrameInfo(frame, 2);
    for (const RQDVSystem system : {RQDVSystem::NTSC, RQDVSystem::PAL})
        subcodePacks(frame, system, true, true);
    // These four get a bare pointer and no length, so inputs shorter than five bytes must not
    // reach them.
    if (size >= 5) {
        timecode(data);
        recordingDate(data);
        recordingTime(data);
        anamorphic(data);
    }
    return 0;
}

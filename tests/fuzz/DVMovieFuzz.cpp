// DV movies, raw and in QuickTime, opened and read frame by frame.
#include "media/RQDVMovieInfo.h"
#include "media/RQMovie.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    rqfuzz::setUp();
    // The size test comes first, so memcmp stays inside short inputs; eight bytes or fewer count
    // as raw DV.
    const bool quickTime = size > 8 && std::memcmp(data + 4, "ftyp", 4) == 0;
    const auto movie = RQMovie::open(rqfuzz::asFile(data, size, quickTime ? "clip.mov" : "clip.dv"));
    if (!movie)
        return 0;
    const RQDVMovieInfo info(movie);
    info.firstFrameDVInfo();
    info.lastFrameDVInfo();
    // Frames count from 1, and at most four are read however many samples the movie reports.
    for (int n = 1; n <= std::min(movie->sampleCount(), 4); ++n)
        movie->frameBytes(n);
    return 0;
}

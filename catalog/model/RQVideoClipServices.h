#pragma once

#include "catalog/files/RQClipFileOperations.h"
#include "catalog/model/RQMovieDurationReader.h"

#include <memory>

// The process-wide services that clips call into, installed once at start-up
// by the layers that provide them. A missing service does nothing: files are
// left alone, sizes and frame counts read as 0.
struct RQVideoClipServices {
    std::shared_ptr<RQClipFileOperations> files;
    std::shared_ptr<RQMovieDurationReader> movieDurations;

    static RQVideoClipServices current(); // a copy, safe from any thread
    static void install(const RQVideoClipServices& services);
};

/*
 * Holds the one installed DV file reader behind a mutex; current() hands out a shared copy, so
 * installing another leaves a read in progress with its own reader.
 */
#include "catalog/model/RQDVFileReader.h"

#include <mutex>

namespace {
std::mutex& readerMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<RQDVFileReader>& installed()
{
    static std::shared_ptr<RQDVFileReader> reader;
    return reader;
}
} // namespace

std::shared_ptr<RQDVFileReader> RQDVFileReader::current()
{
    std::lock_guard lock(readerMutex());
    return installed();
}

void RQDVFileReader::install(const std::shared_ptr<RQDVFileReader>& reader)
{
    std::lock_guard lock(readerMutex());
    installed() = reader;
}

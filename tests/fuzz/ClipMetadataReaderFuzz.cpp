// The desktop-search plug-in's reader of clip metadata files (Qt 5).
#include "importer/ClipPropertyListReader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ClipPropertyListReader::parseDictionary(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    return 0;
}

#include "platform/Assert.h"

#include <cstring>

namespace platform {

namespace {

std::string baseName(const char* file)
{
    const char* slash = std::strrchr(file, '/');
    return slash ? std::string(slash + 1) : std::string(file);
}

std::string describe(const std::string& text, const char* file, int line)
{
    return text + " (" + baseName(file) + ":" + std::to_string(line) + ")";
}

} // namespace

AssertionFailure::AssertionFailure(const std::string& text, const char* file, int line)
    : std::logic_error(describe(text, file, line)), m_text(text), m_file(baseName(file)), m_line(line)
{
}

void assertionFailed(const std::string& text, const char* file, int line)
{
    throw AssertionFailure(text, file, line);
}

} // namespace platform

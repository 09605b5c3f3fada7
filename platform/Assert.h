#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Thrown by a failed assertion: a programming fault, never a user error. what()
// holds the fixed text followed by the source file name and line.
class AssertionFailure : public std::logic_error {
public:
    AssertionFailure(const std::string& text, const char* file, int line);
    const std::string& text() const { return m_text; }
    const std::string& file() const { return m_file; }
    int line() const { return m_line; }

private:
    std::string m_text;
    std::string m_file;
    int m_line;
};

[[noreturn]] void assertionFailed(const std::string& text, const char* file, int line);

} // namespace platform

// RQ_ASSERT(condition, "fixed text"): throws platform::AssertionFailure with that text.
#define RQ_ASSERT(condition, text)                                                                           \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::platform::assertionFailed((text), __FILE__, __LINE__);                                         \
    } while (false)

// RQ_PARAMETER_ASSERT(condition): "Invalid parameter not satisfying: <condition>".
#define RQ_PARAMETER_ASSERT(condition)                                                                       \
    RQ_ASSERT(condition, std::string("Invalid parameter not satisfying: ") + #condition)

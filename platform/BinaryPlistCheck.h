#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Checks the structure of a binary property list before the parser sees it:
// trailer, offset table, object bounds and references, no cycles, a bounded
// nesting depth and a bounded number of values once shared references are
// expanded. The parser trusts all of these, so unchecked input could crash it
// or exhaust memory.
class BinaryPlistCheck {
public:
    static constexpr int kMaxDepth = 256;
    static constexpr qint64 kMaxExpandedValues = 4'000'000;

    static bool isValid(const QByteArray& data, QString* error);
    // The same check under the name the keyed unarchiver calls.
    static bool check(const QByteArray& data, QString* error = nullptr) { return isValid(data, error); }
};

} // namespace platform

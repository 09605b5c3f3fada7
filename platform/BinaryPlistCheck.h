#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace platform {

// Structural check of untrusted binary property-list bytes, run on a keyed
// archive before it is read, so that a file any reader would choke on (deep
// recursion, a shared object copied once per reference) is refused whole.
// Walks the object references iteratively and rejects a file that is
// malformed (trailer, offset table, object lengths out of range), that nests
// deeper than maxDepth, that holds a loop of references, or whose expanded
// tree would exceed maxNodes nodes.
class BinaryPlistCheck {
public:
    struct Limits {
        int maxDepth = 64;
        std::uint64_t maxNodes = 4'000'000;
    };

    static bool check(const QByteArray& data, QString* error = nullptr);
    static bool check(const QByteArray& data, const Limits& limits, QString* error = nullptr);
};

} // namespace platform

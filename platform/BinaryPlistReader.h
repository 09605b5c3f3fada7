#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace platform {

// Reads the binary property-list form ("bplist00") into the Qt values that
// PropertyList documents. The input is untrusted: trailer, offset table, object
// bounds and references are checked, cycles refused, nesting depth bounded and
// the number of values once shared references are expanded bounded, so a
// hostile file gives an error, never a crash or an exhausted memory.
class BinaryPlistReader {
public:
    static constexpr int kMaxDepth = 256;
    static constexpr qint64 kMaxExpandedValues = 4'000'000;

    // Invalid QVariant and *error set on any fault.
    static QVariant read(const QByteArray& data, QString* error = nullptr);
};

} // namespace platform

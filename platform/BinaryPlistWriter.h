#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace platform {

// Writes the binary property-list form ("bplist00") of a value made of the
// types PropertyList documents: the counterpart of BinaryPlistReader, so the
// binary form is written and read by one code with the same rules (dates to
// the millisecond over the reader's whole range, 64-bit integers). Values are
// not shared between references; every value is its own object.
class BinaryPlistWriter {
public:
    // Empty and *error set when the value holds something a property list cannot.
    static QByteArray write(const QVariant& value, QString* error = nullptr);
};

} // namespace platform

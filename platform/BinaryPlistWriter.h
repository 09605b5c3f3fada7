#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace platform {

// Writes the binary property-list form ("bplist00") of a value made of the
// types PropertyList documents. Our own writer: libplist 2.2's binary writer
// repeats the first real or date it wrote in a process in every later file.
// Values are not shared between references; every value is its own object.
class BinaryPlistWriter {
public:
    // Empty and *error set when the value holds something a property list cannot.
    static QByteArray write(const QVariant& value, QString* error = nullptr);
};

} // namespace platform

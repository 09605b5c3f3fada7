#pragma once

#include <QByteArray>

#include <plist/plist.h>

namespace platform {

// Serializes a libplist tree as a "bplist00" binary property list in time
// linear in its size (libplist's own writer slows down quadratically on the
// hundreds of thousands of nodes of a large archive). Equal strings, keys
// included, are stored once. Integers are written as signed: values at or
// above 2^63 come out negative, as they do with libplist.
class BinaryPlistTreeWriter {
public:
    static QByteArray write(plist_t root);
};

} // namespace platform

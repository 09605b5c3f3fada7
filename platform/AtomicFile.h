#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Writes a whole file through QSaveFile: the data reaches the path complete or
// not at all, and a failure leaves the previous file as it was.
class AtomicFile {
public:
    static bool write(const QString& path, const QByteArray& data, QString* error = nullptr);
};

} // namespace platform

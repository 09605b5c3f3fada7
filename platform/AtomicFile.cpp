#include "platform/AtomicFile.h"

#include <QSaveFile>

namespace platform {

bool AtomicFile::write(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // QSaveFile keeps small writes in its buffer, and its commit() does not
    // report a failure of the last flush: flush here, so a full disk fails
    // the write instead of leaving an empty file in place of the old one.
    if (file.write(data) != data.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace platform

#pragma once

#include <QDateTime>
#include <QString>

namespace platform {

// What the catalog calls a file's creation date: the birth time where the file
// system records one (statx), else the last modification time. Whole seconds
// in UTC, because file systems differ in the fractions they keep and a stored
// date must compare equal to a fresh reading of the same file. An invalid
// QDateTime when the file cannot be examined.
class FileCreationDate {
public:
    // followLinks false examines a symbolic link itself.
    static QDateTime ofFile(const QString& path, bool followLinks = true);
    // Equal at whole seconds; an invalid date equals nothing.
    static bool isSame(const QDateTime& a, const QDateTime& b);
};

} // namespace platform

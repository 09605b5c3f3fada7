#pragma once

#include <QFileDevice>
#include <QString>

#include <optional>

// Folder creation and file type codes.
class ZRFileManagerExtensions {
public:
    // Creates the folder and every missing parent, each with the given
    // permissions when there are any. True when the path is a folder afterwards;
    // an existing file on the way (or at the path) gives false.
    static bool mkdirsAtPath(const QString& path,
                             std::optional<QFileDevice::Permissions> permissions = std::nullopt);

    // The four-character creator and type codes of a file. The file systems this
    // application runs on keep none, so these are always empty.
    static QString fileHFSCreatorCodeAsStringAtPath(const QString& path);
    static QString fileHFSTypeCodeAsStringAtPath(const QString& path);
};

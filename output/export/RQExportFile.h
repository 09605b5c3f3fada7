#pragma once

#include "output/export/RQExportingController.h"

#include <QString>

// Where export settings live and how export files are written.
class RQExportFile {
public:
    // "Exporting" inside the application's data folder.
    static QString exportingFolderPath();
    static QString exportingFilePath(const QString& fileName);

    // Writes the text in UTF-8 through an atomic save: the file is complete
    // or, on failure, any earlier file at the path is left as it was.
    static RQExportResult writeText(const QString& path, const QString& text);

    // The path with "." and the extension appended unless it already ends in it.
    static QString pathWithExtension(const QString& path, const QString& extension);
};

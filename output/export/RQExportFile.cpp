/*
 * Builds the paths of the export settings and writes export text, turning a failed atomic write
 * into a result with a message for the user.
 */
#include "output/export/RQExportFile.h"

#include "platform/AtomicFile.h"
#include "platform/Localization.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString RQExportFile::exportingFolderPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("Exporting"));
}

QString RQExportFile::exportingFilePath(const QString& fileName)
{
    return QDir(exportingFolderPath()).filePath(fileName);
}

RQExportResult RQExportFile::writeText(const QString& path, const QString& text)
{
    QString error;
    if (platform::AtomicFile::write(path, text.toUtf8(), &error))
        return RQExportResult::success(path);
    // One arg call fills both places, so a "%2" inside the file name is not replaced by the error.
    const QString message = platform::tr("The file \"%1\" could not be written: %2");
    return RQExportResult::failure(path, message.arg(QFileInfo(path).fileName(), error));
}

QString RQExportFile::pathWithExtension(const QString& path, const QString& extension)
{
    // The comparison respects case: with "xml", "a.xml" stays as it is but "a.XML" becomes
    // "a.XML.xml".
    if (extension.isEmpty() || QFileInfo(path).suffix() == extension)
        return path;
    return path + QLatin1Char('.') + extension;
}

/*
 * Builds the file names of a clip from its name or number, and picks a name that is still free in
 * a folder. nextAvailableFilesystemName tests candidates with the same builders that name the real
 * files, so a changed suffix is checked for as well.
 */
#include "catalog/files/RQClipFileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

QString RQClipFileNames::friendlyName(const QString& clipName)
{
    QString name = clipName;
    return name.replace(QLatin1Char('/'), QLatin1Char('-'));
}

QString RQClipFileNames::clipImageJPGName(const QString& filesystemName)
{
    return filesystemName + QStringLiteral("_Image.jpg");
}

QString RQClipFileNames::clipImageTIFFName(const QString& filesystemName)
{
    return filesystemName + QStringLiteral("_Image.tiff");
}

QString RQClipFileNames::compressedMovieName(const QString& filesystemName, const QString& extension)
{
    // The extension comes without its dot: "Beach" and "mov" give "Beach.mov".
    return filesystemName + QLatin1Char('.') + extension;
}

QString RQClipFileNames::preV22ClipImageJPGName(const QString& clipNumber)
{
    return QStringLiteral("clipImage_%1.jpg").arg(clipNumber);
}

QString RQClipFileNames::preV22ClipImageTIFFName(const QString& clipNumber)
{
    return QStringLiteral("clipImage_%1.tiff").arg(clipNumber);
}

QString RQClipFileNames::preV22CompressedMovieName(const QString& clipNumber)
{
    return QStringLiteral("clipArchive_%1.mov").arg(clipNumber);
}

QString RQClipFileNames::metadataFileName(const QString& clipNumber)
{
    return QStringLiteral("clip_%1.reelquill").arg(clipNumber);
}

QString RQClipFileNames::referenceMovieName(const QString& clipName)
{
    QString name = friendlyName(clipName);
    name.replace(QChar(0), QLatin1Char('-'));
    // Tested after the replacements, so on the name that would really be used: "/" has become "-"
    // by now and is kept.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("(no name)");
    return name;
}

QString RQClipFileNames::nextAvailableFilesystemName(const QString& folder, const QString& clipName,
                                                     const QString& previewExtension,
                                                     const QStringList& namesInUse, const QString& own)
{
    const QDir dir(folder);
    QSet<QString> taken;
    for (const QString& name : namesInUse)
        taken.insert(name.toCaseFolded());
    auto isFree = [&](const QString& candidate) {
        // Comes before the other tests, since the clip's own files, and its own entry in
        // namesInUse, would make its current name look taken. The match is exact: with own
        // "Beach", the candidate "beach" still goes through the tests below.
        if (!own.isEmpty() && candidate == own)
            return true;
        if (taken.contains(candidate.toCaseFolded()))
            return false;
        for (const QString& file : {clipImageJPGName(candidate), clipImageTIFFName(candidate),
                                    compressedMovieName(candidate, previewExtension)}) {
            if (QFileInfo::exists(dir.filePath(file)))
                return false;
        }
        return true;
    };
    const QString base = friendlyName(clipName);
    if (isFree(base))
        return base;
    // The bare name is tried first, then "Beach 1", "Beach 2" and so on up to "Beach 499".
    for (int n = 1; n <= kMaxFilesystemNameNumber; ++n) {
        // Both texts go into one arg call, which fills the markers in a single pass; with chained
        // calls a clip name containing "%2" would be altered.
        const QString candidate = QStringLiteral("%1 %2").arg(base, QString::number(n));
        if (isFree(candidate))
            return candidate;
    }
    return {};
}

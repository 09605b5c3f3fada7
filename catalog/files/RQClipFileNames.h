#pragma once

#include <QString>
#include <QStringList>

// The names of a clip's files. A clip whose file-system name is F keeps, in
// its tape's folder, the thumbnail F + "_Image.jpg" (older catalogs:
// F + "_Image.tiff") and the compressed preview F + "." + extension; catalogs
// older still named them by clip number ("clipImage_<n>.jpg" or ".tiff",
// "clipArchive_<n>.mov"). The clip metadata file is "clip_<n>.reelquill" in
// the folder's "Metadata" subfolder. Pure functions of their arguments, apart
// from the existence checks of nextAvailableFilesystemName.
class RQClipFileNames {
public:
    RQClipFileNames() = delete;

    static constexpr int kMaxFilesystemNameNumber = 499;

    // The clip name with every "/" made "-".
    static QString friendlyName(const QString& clipName);

    static QString clipImageJPGName(const QString& filesystemName);
    static QString clipImageTIFFName(const QString& filesystemName);
    static QString compressedMovieName(const QString& filesystemName, const QString& extension);
    static QString preV22ClipImageJPGName(const QString& clipNumber);
    static QString preV22ClipImageTIFFName(const QString& clipNumber);
    static QString preV22CompressedMovieName(const QString& clipNumber);
    static QString metadataFileName(const QString& clipNumber);
    static QString metadataFolderName() { return QStringLiteral("Metadata"); }

    // The reference movie's file name: the clip name with "/" made "-", or
    // "(no name)" for an empty name. Names the file system gives a meaning
    // ("." and "..") and NUL characters, which would cut the name short, are
    // never used, so the name always names a file inside its folder.
    static QString referenceMovieName(const QString& clipName);

    // F for a clip named clipName in folder: the friendly name, else the
    // friendly name, a blank and the first free number of 1..499. A candidate
    // is taken when another clip of the tape uses it (namesInUse, compared
    // without letter case, since tape folders may live on file systems that
    // ignore it) or when a file it would name (thumbnail in either form,
    // preview with this extension) exists in folder; the clip's own current
    // name (own) is never taken by its own files. Empty when all are taken.
    static QString nextAvailableFilesystemName(const QString& folder, const QString& clipName,
                                               const QString& previewExtension, const QStringList& namesInUse,
                                               const QString& own = {});
};

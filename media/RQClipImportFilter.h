#pragma once

#include <QString>
#include <QVariantMap>

// The decisions of an import that need no movie: which files of a folder or
// a file list are imported, and in which order the clip info dictionaries
// made from such files are.
class RQClipImportFilter {
public:
    struct Verdict {
        bool accepted = true;
        QString error; // the message for a refused file; empty when it is skipped silently
    };

    // Judges one file by its name: names beginning with "Icon" (the custom
    // folder icon file "Icon\r" among them) and ".DS_Store" are skipped
    // silently; with onlyClipNames a name must begin with "Clip"; with
    // checkTypeCode the file's content must show a DV stream or a QuickTime
    // movie (RQMovieFileKind). A folder passes and fails later as no movie.
    static Verdict judge(const QString& path, bool onlyClipNames, bool checkTypeCode);

    // Natural order of file names: runs of digits compare by their value
    // ("Scene 9" before "Scene 10"), other runs case-insensitively, a digit
    // run before other text. Negative, 0 or positive.
    static int compareNaturally(const QString& a, const QString& b);
    // The order of clip info dictionaries: the file names of their "ClipPath"
    // in natural order, then the paths case-insensitively, then exactly, then
    // the in points (segments of one file stay in file order). A strict weak
    // order, so it can drive std::sort.
    static bool clipInfoLess(const QVariantMap& a, const QVariantMap& b);
};

#pragma once

#include <QByteArray>
#include <QString>

// Tells DV movie files apart by their content, where the original platform
// kept a four-character file type code: "dvc!" for a raw DV stream (its first
// bytes are a DIF header block), "MooV" for a QuickTime movie (it starts with
// one of the movie file's top-level atoms). Files without a telling start fall
// back to their extension ("dv", "dif"; "mov", "qt"); anything else has no code.
class RQMovieFileKind {
public:
    static inline const QString DVTypeCode = QStringLiteral("dvc!");
    static inline const QString MovieTypeCode = QStringLiteral("MooV");

    // The code of the file at `path`; empty when it is none of the above.
    static QString typeCodeAtPath(const QString& path);
    // The code the first bytes of a file show; empty when they show none.
    static QString typeCodeForContent(const QByteArray& head);
    static QString typeCodeForExtension(const QString& path);
};

#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class RQVideoSource;

// The tape side of the export field tables (the CSV export's tape fields) and
// the tape's text values. Built on first use (main thread) and kept.
class RQVideoSourceExporting {
public:
    RQVideoSourceExporting() = delete;

    static const QStringList& userReadableExportKeys();
    static const QMap<QString, QString>& userReadableExportKeyPathsByKey();

    // The text of a key path of the table; a null QString for one the tape
    // does not answer. "tapeType" is the stored type of a tape ("Unknown",
    // "DV tape", ...), not the name the interface shows.
    static QString valueForKeyPath(RQVideoSource& tape, const QString& keyPath);
    static QStringList supportedKeyPaths();

    static QString allClipsImportedString(const RQVideoSource& tape);
    static QString firstClipDateRecordedString(const RQVideoSource& tape);
    static QString lastClipDateRecordedString(const RQVideoSource& tape);
};

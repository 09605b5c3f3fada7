#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class RQVideoClip;

// The clip side of the export field tables: for the CSV export, the batch
// capture list and the contact sheet, an ordered list of localized field names
// and a map from each name to the key path whose text the field shows; and the
// text values those key paths reach. Tables are built on first use (main
// thread) and kept.
class RQVideoClipExporting {
public:
    RQVideoClipExporting() = delete;

    static const QStringList& userReadableExportKeys();
    static const QMap<QString, QString>& userReadableExportKeyPathsByKey();
    static const QStringList& userReadableBCLExportKeys();
    static const QMap<QString, QString>& userReadableBCLExportKeyPathsByKey();
    static const QStringList& userReadableContactSheetKeys();
    static const QMap<QString, QString>& userReadableContactSheetKeyPathsByKey();

    // The text of a key path of the tables ("videoSource.name" included); a
    // null QString for a key path the clip does not answer.
    static QString valueForKeyPath(const RQVideoClip& clip, const QString& keyPath);
    static QStringList supportedKeyPaths();

    static QString dateRecordedString(const RQVideoClip& clip);
    static QString durationString(const RQVideoClip& clip);
    static QString dateImportedString(const RQVideoClip& clip);
    static QString dateCameFromDVFootageString(const RQVideoClip& clip);
    static QString originalDVSizeString(const RQVideoClip& clip);
    static QString compressedSizeString(const RQVideoClip& clip);
    static QString timecodeInString(const RQVideoClip& clip);
    static QString timecodeOutString(const RQVideoClip& clip);
    static QString timecodeInNoFramesString(const RQVideoClip& clip);
    static QString clipHasBeenCompressedString(const RQVideoClip& clip);
    static QString importOrderingString(const RQVideoClip& clip);
    static QString isAnamorphicString(const RQVideoClip& clip);
    static QString isAnamorphicShortString(const RQVideoClip& clip);
};

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class RQVideoSource;

// The capture folder: the CaptureFolderPath preference, one subfolder per
// tape (named as the tape's folder), and the names of the captured DV files,
// "Clip 01.dv" to "Clip 09.dv", then "Clip 10.dv" on, numbered after the
// highest number already in the subfolder. Main thread only.
class CaptureHelper {
public:
    static CaptureHelper& sharedCaptureHelper();

    QString captureFolderPath() const;
    QString userDisplayableCaptureFolderPath() const;
    bool captureFolderPathExists() const;

    // The tape's subfolder of a capture folder (the preference's when empty).
    static QString folderForVideoTape(const RQVideoSource& tape, const QString& captureFolder = {});
    // The subfolder exists as a folder or was made.
    bool createCaptureFolderPathForVideoTape(const RQVideoSource& tape, const QString& captureFolder = {});
    // The full paths of the next count free file names of the tape's subfolder.
    QStringList nextClipPathsForVideoTape(const RQVideoSource& tape, int count,
                                          const QString& captureFolder = {}) const;

    // The capture folder lies on a removable volume that is not mounted: under
    // one of the mount roots of removable volumes (or "/Volumes/"), with no
    // volume folder of its name there.
    bool captureFolderPathIsOnRemovableDriveAndNotAvailable() const;
    static bool isOnUnavailableRemovableVolume(const QString& folder);

    // The number of a "Clip…" file name: leading blanks skipped, the digits up
    // to the first other character (0 without any); none for other names and
    // for numbers too large to count on from.
    static std::optional<qint64> clipNumber(const QString& fileName);
    static QString clipFileName(qint64 number);

    bool _createCaptureLocationAndCheck(const QString& path) const;
};

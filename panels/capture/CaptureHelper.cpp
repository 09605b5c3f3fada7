/*
 * Works out where captured clips are stored and what they are called. A tape's folder is the given
 * capture folder, or the one from the preferences, joined with the tape's file name; both the
 * creation of that folder and the search for free names start from folderForVideoTape. Clip names
 * are written by clipFileName and read back by clipNumber, so a change to one format has to be
 * matched in the other. No name is reserved: each search reads the folder as it is at that moment.
 */
#include "panels/capture/CaptureHelper.h"

#include "catalog/files/ZRFileUtilities.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/support/Prefs.h"
#include "catalog/support/RQLogger.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Clip numbers stay far enough below the 64-bit limit to count on from.
constexpr int MaxClipNumberDigits = 18;

} // namespace

CaptureHelper& CaptureHelper::sharedCaptureHelper()
{
    static CaptureHelper helper;
    return helper;
}

QString CaptureHelper::captureFolderPath() const
{
    return Prefs::sharedPrefs().captureFolderPath();
}

QString CaptureHelper::userDisplayableCaptureFolderPath() const
{
    return Prefs::sharedPrefs().userDisplayableCaptureFolderPath();
}

bool CaptureHelper::captureFolderPathExists() const
{
    return QFileInfo(captureFolderPath()).isDir();
}

QString CaptureHelper::folderForVideoTape(const RQVideoSource& tape, const QString& captureFolder)
{
    const QString folder =
        captureFolder.isEmpty() ? sharedCaptureHelper().captureFolderPath() : captureFolder;
    return QDir(folder).filePath(tape.videoSourceFilename());
}

bool CaptureHelper::createCaptureFolderPathForVideoTape(const RQVideoSource& tape,
                                                        const QString& captureFolder)
{
    return _createCaptureLocationAndCheck(folderForVideoTape(tape, captureFolder));
}

bool CaptureHelper::_createCaptureLocationAndCheck(const QString& path) const
{
    // QFileInfo follows symbolic links, so a link to a folder passes as a folder.
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    if (info.exists()) {
        RQLogger::appendln(QStringLiteral("CaptureLocation (%1) exists but is not a folder.").arg(path));
        return false;
    }
    // mkpath also makes missing parent folders, so the capture folder itself need not exist yet.
    if (!QDir().mkpath(path)) {
        RQLogger::appendln(
            QStringLiteral("CaptureLocation (%1) didn't exist but also could not be created..").arg(path));
        return false;
    }
    return true;
}

std::optional<qint64> CaptureHelper::clipNumber(const QString& fileName)
{
    if (!fileName.startsWith(QLatin1String("Clip")))
        return std::nullopt;
    qsizetype at = 4;
    while (at < fileName.size() && fileName[at] == QLatin1Char(' '))
        ++at;
    const qsizetype first = at;
    // isDigit also accepts digits of other scripts; the limit to ASCII keeps the run to what
    // toLongLong reads.
    while (at < fileName.size() && fileName[at].isDigit() && fileName[at].unicode() < 128)
        ++at;
    if (at == first)
        return 0;
    // Leading zeros count as digits too. Eighteen nines are still well below the qint64 maximum of
    // about 9.2e18, so adding to the result cannot overflow.
    if (at - first > MaxClipNumberDigits)
        return std::nullopt;
    return QStringView(fileName).mid(first, at - first).toLongLong();
}

QString CaptureHelper::clipFileName(qint64 number)
{
    return number <= 9 ? QStringLiteral("Clip 0%1.dv").arg(number) : QStringLiteral("Clip %1.dv").arg(number);
}

QStringList CaptureHelper::nextClipPathsForVideoTape(const RQVideoSource& tape, int count,
                                                     const QString& captureFolder) const
{
    const QDir folder(folderForVideoTape(tape, captureFolder));
    qint64 highest = 0;
    // Folders and hidden files count as well, and gaps are not filled. With "Clip 03.dv" and "Clip
    // 12 copy.dv" present the highest is 12, so a count of 2 gives "Clip 13.dv" and "Clip 14.dv".
    // A folder that does not exist lists nothing and numbering starts at 1.
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        highest = std::max(highest, clipNumber(name).value_or(0));
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << folder.filePath(clipFileName(highest + 1 + i));
    return paths;
}

bool CaptureHelper::captureFolderPathIsOnRemovableDriveAndNotAvailable() const
{
    return isOnUnavailableRemovableVolume(captureFolderPath());
}

bool CaptureHelper::isOnUnavailableRemovableVolume(const QString& folder)
{
    QStringList roots = ZRFileUtilities::removableMountRoots();
    roots << QStringLiteral("/Volumes/");
    for (const QString& root : roots) {
        if (!folder.startsWith(root))
            continue;
        // "/Volumes/Tapes/Capture" gives the volume "Tapes", and "/Volumes/Tapes" is then looked
        // up. Root and name are joined as they are, so a root has to end with a slash.
        const QString volume = folder.mid(root.size()).section(QLatin1Char('/'), 0, 0);
        // The folder is the mount root itself, which names no volume that could be absent.
        if (volume.isEmpty())
            return false;
        return !QFileInfo::exists(root + volume);
    }
    return false;
}

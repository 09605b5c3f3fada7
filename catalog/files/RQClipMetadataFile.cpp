/*
 * Keeps a property list beside a tape that describes each clip, for use apart from the catalog.
 * The writing functions end in writeMetadataFileAndImage, which takes the clip's lock, checks that
 * a file is wanted, gathers the fields into a dictionary and saves it as XML. Removal takes the
 * same lock, so it cannot cut into a write of that clip.
 */
#include "catalog/files/RQClipMetadataFile.h"

#include "catalog/support/RQStorageProblem.h"

#include "catalog/files/RQClipFileNames.h"
#include "catalog/files/RQClipFiles.h"
#include "catalog/files/RQOwnedFolders.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/support/RQLogger.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRecursiveMutex>

#include <array>
#include <functional>

namespace {

// A fixed set of recursive locks, one chosen per clip object: writes of one
// clip never run together, and a clip needs no lock member of its own. Two
// clips may share a lock; writes never nest across clips, so that only
// serializes them.
QRecursiveMutex& lockFor(const RQVideoClip& clip)
{
    static std::array<QRecursiveMutex, 64> locks;
    // Chosen by the object's address, so the exclusion holds per object: two copies of one clip
    // may get different locks.
    return locks[std::hash<const void*>()(&clip) % locks.size()];
}

// Both the flag and the value must be present; otherwise the text is "n/a", so the key is still
// written.
QString timecodeText(bool has, const std::optional<RQTimecode>& timecode)
{
    return has && timecode ? timecode->timecodeString() : QStringLiteral("n/a");
}

} // namespace

// Built from the unique id and not from the file-system name, so renaming a clip leaves its
// metadata file in place. Empty without a tape, an id or a metadata folder, which the callers take
// as "no file".
QString RQClipMetadataFile::metadataStoragePath(const RQVideoClip& clip)
{
    const auto tape = RQClipFiles::tapeOf(clip);
    if (!tape || clip.uniqueId().isEmpty())
        return {};
    const QString folder = tape->metadataStoragePath();
    return folder.isEmpty() ? QString()
                            : QDir(folder).filePath(RQClipFileNames::metadataFileName(clip.uniqueId()));
}

bool RQClipMetadataFile::shouldWriteMetadataFile(const RQVideoClip& clip)
{
    const auto tape = RQClipFiles::tapeOf(clip);
    return tape && !metadataStoragePath(clip).isEmpty() && !tape->isOnRemovableMedia();
}

// The tape's keys are left out when the clip has no tape, and its name also when it is empty. The
// two paths are resolved at this moment, so they go stale in the file if the movies move without a
// rewrite.
QVariantMap RQClipMetadataFile::metadataDictionary(RQVideoClip& clip)
{
    QVariantMap dictionary;
    const auto tape = RQClipFiles::tapeOf(clip);
    if (tape) {
        if (!tape->name().isEmpty())
            dictionary.insert(QStringLiteral("videoTapeName"), tape->name());
        dictionary.insert(QStringLiteral("videoTapeUniqueKey"), tape->globallyUniqueId());
    }
    dictionary.insert(QStringLiteral("name"), clip.name());
    dictionary.insert(QStringLiteral("description"), clip.clipDescription());
    dictionary.insert(QStringLiteral("isAnamorphic"),
                      clip.isAnamorphic() ? QStringLiteral("Y") : QStringLiteral("N"));
    dictionary.insert(QStringLiteral("uniqueKey"), clip.globallyUniqueId());
    dictionary.insert(QStringLiteral("keywords"), clip.keywordsForDisplay());
    dictionary.insert(QStringLiteral("pathToOriginalDVFile"), RQClipFiles::pathToOriginalClip(clip));
    dictionary.insert(QStringLiteral("compressedMoviePath"), RQClipFiles::compressedMoviePath(clip));
    dictionary.insert(QStringLiteral("duration"), double(clip.durationInSeconds()));
    dictionary.insert(QStringLiteral("timecodeIn"), timecodeText(clip.hasTimecodeIn(), clip.timecodeIn()));
    dictionary.insert(QStringLiteral("timecodeOut"), timecodeText(clip.hasTimecodeOut(), clip.timecodeOut()));
    if (clip.dateRecorded().isValid()) {
        // Stored at float precision, as readers of these files expect.
        const float seconds = float(clip.dateRecorded().toMSecsSinceEpoch() / 1000.0);
        // A float holds 24 significant bits, so present-day seconds are rounded to steps of 128:
        // 1100000050 is stored as 1100000000. Do not expect the exact time back from this file.
        dictionary.insert(QStringLiteral("dateRecorded"), double(seconds));
    }
    return dictionary;
}

void RQClipMetadataFile::writeMetadataFileAndImage(const std::shared_ptr<RQVideoClip>& clip, bool withIcon)
{
    if (!clip)
        return;
    QMutexLocker lock(&lockFor(*clip));
    // The lock is recursive, so a write started again on the same thread from within this one gets
    // past it and is stopped here by the flag. Other threads wait at the lock instead and then
    // write in turn.
    if (clip->isWritingMetadataFile())
        return;
    clip->setWritingMetadataFile(true);
    // Clears the flag on each way out, including the early return below. Being declared after the
    // lock, it is destroyed first, so the flag is reset while the lock is still held.
    struct ClearFlag {
        RQVideoClip& clip;
        ~ClearFlag() { clip.setWritingMetadataFile(false); }
    } clearFlag{*clip};

    if (!shouldWriteMetadataFile(*clip))
        return;
    const QString path = metadataStoragePath(*clip);
    const QVariantMap dictionary = metadataDictionary(*clip);
    // The result is not tested here: if the folder cannot be made, the write below fails and is
    // reported.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    if (!platform::PropertyList::writeFile(dictionary, path, platform::PropertyList::Format::Xml, &error))
        RQStorageProblem::reportFailedSave(path, error);
    Q_UNUSED(withIcon);
}

void RQClipMetadataFile::writeMetadataFile(const std::shared_ptr<RQVideoClip>& clip)
{
    writeMetadataFileAndImage(clip, false);
}

// Looks at existence only; a file with outdated contents is left as it is.
void RQClipMetadataFile::writeMetadataFileIfNonexistant(const std::shared_ptr<RQVideoClip>& clip)
{
    if (!clip)
        return;
    const QString path = metadataStoragePath(*clip);
    if (!path.isEmpty() && !QFileInfo::exists(path))
        writeMetadataFileAndImage(clip, true);
}

void RQClipMetadataFile::removeMetadataFile(const std::shared_ptr<RQVideoClip>& clip)
{
    if (!clip)
        return;
    QMutexLocker lock(&lockFor(*clip));
    const QString path = metadataStoragePath(*clip);
    // A missing file or an empty path fails the first test and passes without a message. Only a
    // removal that was allowed and then failed is logged.
    if (QFileInfo(path).isFile() &&
        RQOwnedFolders::allows(QStringLiteral("delete"), path, {RQClipFiles::tapeFolder(*clip)}) &&
        !QFile::remove(path))
        RQLogger::appendln(QStringLiteral("Could not delete the clip metadata file %1").arg(path));
}

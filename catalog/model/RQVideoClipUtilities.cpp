/*
 * Answers summary questions about a clip list by walking it once, and shows a clip's files in the
 * file manager. Counting goes through countClips with a test from RQClipFiles, and the "all clips"
 * questions compare that count with the list's size. Most walks skip null entries;
 * recordingOrderInsertionIndex does not and needs a list without them.
 */
#include "catalog/model/RQVideoClipUtilities.h"

#include "catalog/display/RQUserDisplayValues.h"
#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQVideoClip.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

int countClips(const RQVideoClipList& clips, bool (*test)(const RQVideoClip&))
{
    return int(std::count_if(clips.begin(), clips.end(),
                             [test](const RQVideoClipPtr& clip) { return clip && test(*clip); }));
}

// The file selected in a window whose root is the parent of its folder.
void reveal(const QString& path)
{
    // For /a/b/c.dv the file's folder is /a/b, and taking absolutePath once more gives the root
    // /a.
    const QFileInfo file(path);
    const QString root = QFileInfo(file.absolutePath()).absolutePath();
    platform::Workspace::selectFile(file.absoluteFilePath(), root);
}

} // namespace

QDateTime RQVideoClipUtilities::firstDateRecordedDateInClips(const RQVideoClipList& clips)
{
    for (const auto& clip : clips) {
        if (clip && clip->dateRecorded().isValid())
            return clip->dateRecorded();
    }
    return {};
}

QDateTime RQVideoClipUtilities::lastDateRecordedDateInClips(const RQVideoClipList& clips)
{
    for (auto it = clips.rbegin(); it != clips.rend(); ++it) {
        if (*it && (*it)->dateRecorded().isValid())
            return (*it)->dateRecorded();
    }
    return {};
}

size_t RQVideoClipUtilities::recordingOrderInsertionIndex(const RQVideoClipList& clips,
                                                          const RQVideoClip& clip)
{
    // Counting i down from size keeps the unsigned index from wrapping and makes i the slot just
    // after clips[i - 1]. With clips recorded at 10:00, 11:00 and 12:00, one from 11:30 fails
    // against 12:00, follows 11:00 and gets index 2.
    for (size_t i = clips.size(); i > 0; --i) {
        if (clip.compareVideoClip(*clips[i - 1]) == 1)
            return i;
    }
    return 0;
}

int RQVideoClipUtilities::compareDatesRecorded(const QDateTime& mine, const QDateTime& theirs)
{
    if (!mine.isValid())
        return theirs.isValid() ? -1 : 0;
    if (!theirs.isValid())
        return 1;
    return mine < theirs ? -1 : (theirs < mine ? 1 : 0);
}

bool RQVideoClipUtilities::allClipsHaveOriginalDVFootage(const RQVideoClipList& clips)
{
    // A null entry is not counted but is part of the size, so a list holding one answers false.
    return countClips(clips, &RQClipFiles::doesOriginalClipStillExist) == int(clips.size());
}

bool RQVideoClipUtilities::allClipsHaveBeenCompressed(const RQVideoClipList& clips)
{
    return countClips(clips, &RQClipFiles::hasClipBeenCompressed) == int(clips.size());
}

QString RQVideoClipUtilities::totalLengthOfAllClipsString(const RQVideoClipList& clips)
{
    // Summed before truncating, so fractions add up: two clips of 1.6 s make 3.2 and show 3 s, not
    // 2.
    double seconds = 0;
    for (const auto& clip : clips) {
        if (clip)
            seconds += clip->durationInSeconds();
    }
    return RQUserDisplayValues::shortFormatStringWithMarkersForDuration(
        RQUserDisplayValues::wholeSeconds(seconds));
}

QString RQVideoClipUtilities::numberOfCompressedClipsString(const RQVideoClipList& clips)
{
    return QString::number(countClips(clips, &RQClipFiles::hasClipBeenCompressed));
}

int RQVideoClipUtilities::numberOfOriginalClips(const RQVideoClipList& clips)
{
    return countClips(clips, &RQClipFiles::doesOriginalClipStillExist);
}

QString RQVideoClipUtilities::numberOfOriginalClipsString(const RQVideoClipList& clips)
{
    return QString::number(numberOfOriginalClips(clips));
}

void RQVideoClipUtilities::revealDVClipInFinder(const RQVideoClip& clip)
{
    if (RQClipFiles::doesOriginalClipStillExist(clip))
        reveal(RQClipFiles::pathToOriginalClip(clip));
}

void RQVideoClipUtilities::revealCompressedClipInFinder(const RQVideoClip& clip)
{
    if (RQClipFiles::hasClipBeenCompressed(clip))
        reveal(RQClipFiles::compressedMoviePath(clip));
}

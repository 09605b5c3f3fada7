#pragma once

#include "catalog/model/RQVideoClipContainer.h"

#include <QDateTime>
#include <QString>

// Questions about a list of clips that the containers' summaries, the
// inspectors and the main window's commands ask, and revealing a clip's files
// in the file manager. The movie work on clips (combined movies, re-reading a
// clip's DV data) is RQVideoClipMovies of the media layer. Main thread.
class RQVideoClipUtilities {
public:
    RQVideoClipUtilities() = delete;

    // The recording date of the first (last) clip in list order that has one;
    // invalid when none has.
    static QDateTime firstDateRecordedDateInClips(const RQVideoClipList& clips);
    static QDateTime lastDateRecordedDateInClips(const RQVideoClipList& clips);
    // Orders two such dates, an invalid one first; two invalid dates compare
    // as the same, so sorting by it is a strict weak order. -1, 0 or 1.
    static int compareDatesRecorded(const QDateTime& mine, const QDateTime& theirs);
    // Where `clip` goes in a list kept in recording order: after the last clip
    // it follows, so ties go before the clips they tie with. The walk starts
    // at the end, where clips mostly arrive.
    static size_t recordingOrderInsertionIndex(const RQVideoClipList& clips, const RQVideoClip& clip);

    // True for an empty list.
    static bool allClipsHaveOriginalDVFootage(const RQVideoClipList& clips);
    static bool allClipsHaveBeenCompressed(const RQVideoClipList& clips);

    // The clips' lengths summed in seconds, truncated to whole seconds, as the
    // short display text with markers ("1h 2m 3s").
    static QString totalLengthOfAllClipsString(const RQVideoClipList& clips);
    static QString numberOfCompressedClipsString(const RQVideoClipList& clips);
    static int numberOfOriginalClips(const RQVideoClipList& clips);
    static QString numberOfOriginalClipsString(const RQVideoClipList& clips);

    // Shows the original DV file (the compressed preview) selected in the file
    // manager, rooted at the parent of the file's folder; nothing when the
    // file does not exist.
    static void revealDVClipInFinder(const RQVideoClip& clip);
    static void revealCompressedClipInFinder(const RQVideoClip& clip);
};

#pragma once

#include "catalog/model/RQVideoClipContainer.h"
#include "media/RQMovie.h"

#include <QString>

class RQDVMovieInfo;

// Splits one clip in two at a time in its movie: the clip keeps the stretch
// before the split point, a new clip on the same tape (and in every clip
// group of the tape that holds the clip) gets the rest. Together the two
// clips play every frame of the clip exactly once. The split is one undo step
// named "Clip Split"; a split that fails half-way is undone at once. Main
// thread.
class RQClipSplitter {
public:
    RQClipSplitter() = delete;

    // The frame offsets and durations after a split of a clip played from
    // its stored frame offset and duration (frame 2 is movie time 0) at
    // segment sample f, the last sample the clip keeps.
    struct FrameSplit {
        qint32 clipOffset = 0;
        qint32 clipDuration = 0;
        qint32 newOffset = 0;
        qint32 newDuration = 0;
        friend bool operator==(const FrameSplit&, const FrameSplit&) = default;
    };
    // segmentFrames is the number of samples the clip's movie plays. Frames
    // before 2 lie before the movie's start, which is where such a clip's
    // movie begins, so a clip without a frame offset (or with one below 2)
    // counts from frame 2; its frames are the samples its movie plays.
    static FrameSplit frameSplit(qint32 offsetInFrames, qint32 durationInFrames, qint32 segmentFrames,
                                 qint32 f);

    // "Beach" gives "Beach/1", "Beach/1" gives "Beach/2"; a tail after the
    // last "/" that is not a number counts as 0 ("Beach/x" gives "Beach/1").
    static QString newClipName(const QString& name);

    // A time of a movie with one time scale in another's (the preview on
    // screen and the DV movie of the same clip share their start and their
    // seconds), truncated.
    static qint64 convertTime(qint64 time, qint64 fromTimeScale, qint64 toTimeScale);

    // movie is the movie on screen (the clip's DV movie or its preview),
    // splitTime a time in its time scale. Null when nothing was split: the
    // original DV file is gone, the clip has no tape or cannot be edited, the
    // time is not strictly inside the movie or leaves the new clip empty, or a
    // step failed and was rolled back.
    static RQVideoClipPtr splitClip(const RQVideoClipPtr& clip, const RQMoviePtr& movie, qint64 splitTime);

private:
    static void _setClipProperties(const RQVideoClipPtr& clip, const RQDVMovieInfo& movieInfo);
};

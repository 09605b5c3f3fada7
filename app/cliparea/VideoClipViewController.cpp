/*
 * Hands the single selected clip to a reveal callback held by the shared clip-area services; an
 * empty or multiple selection, or an unset callback, makes either command do nothing.
 */
#include "app/cliparea/VideoClipViewController.h"

#include "app/cliparea/RQClipAreaServices.h"

void VideoClipViewController::revealDVClipInFinder()
{
    const RQVideoClipList clips = selectedVideoClips();
    const auto& reveal = RQClipAreaServices::shared().revealDVClip;
    if (clips.size() == 1 && reveal)
        reveal(clips.front());
}

void VideoClipViewController::revealCompressedClipInFinder()
{
    const RQVideoClipList clips = selectedVideoClips();
    const auto& reveal = RQClipAreaServices::shared().revealCompressedClip;
    if (clips.size() == 1 && reveal)
        reveal(clips.front());
}

/*
 * Sorts the given clips once, in the constructor, into those to capture again and those refused
 * with a reason. The tape list is derived from the accepted clips on first request and kept, while
 * the steps are built anew on each call. Planning dereferences the clips' tapes unchecked, relying
 * on that first sorting.
 */
#include "panels/recapture/RQRecaptureHelper.h"

#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSource.h"
#include "panels/recapture/RQRecaptureCaptureStep.h"
#include "panels/recapture/RQRecaptureInsertTapeStep.h"
#include "platform/Localization.h"

namespace {

// Null when the clip has no source or one of another type.
std::shared_ptr<RQVideoSource> tapeOf(const RQVideoClip& clip)
{
    return std::dynamic_pointer_cast<RQVideoSource>(clip.videoSource());
}

} // namespace

RQRecaptureHelper::RQRecaptureHelper(std::vector<std::shared_ptr<RQVideoClip>> clips)
    : _videoClips(std::move(clips))
{
    _checkClipsForRecapturability();
}

void RQRecaptureHelper::_checkClipsForRecapturability()
{
    for (const auto& clip : _videoClips) {
        // The first failing test gives the reason, so a clip that has its DV file and also lacks
        // timecodes is listed once, for the file.
        if (RQClipFiles::doesOriginalClipStillExist(*clip))
            _videoClipErrorDictionary.emplace_back(
                clip, platform::tr("Cannot re-capture clip that still has the original DV clip"));
        else if (!clip->hasTimecodeIn() || !clip->hasTimecodeOut())
            _videoClipErrorDictionary.emplace_back(
                clip, platform::tr("Clip does not have both timecode in and out."));
        else if (!tapeOf(*clip))
            _videoClipErrorDictionary.emplace_back(clip, platform::tr("Clip does not belong to a tape."));
        else
            _videoClipsToRecapture.push_back(clip);
    }
}

const std::vector<std::shared_ptr<RQVideoSource>>& RQRecaptureHelper::videoTapes()
{
    if (!_tapesMade) {
        // A flag rather than an emptiness test, so that a plan without tapes is also computed only
        // once.
        _tapesMade = true;
        for (const auto& clip : _videoClipsToRecapture) {
            const auto tape = tapeOf(*clip);
            if (std::find(_videoTapes.begin(), _videoTapes.end(), tape) == _videoTapes.end())
                _videoTapes.push_back(tape);
        }
    }
    return _videoTapes;
}

// Accepted clips on tapes A, B, A give four steps: insert A, capture 2 clips, insert B, capture 1
// clips.
std::vector<std::shared_ptr<RQRecaptureStep>> RQRecaptureHelper::generateStepsForRecapture()
{
    std::vector<std::shared_ptr<RQRecaptureStep>> steps;
    for (const auto& tape : videoTapes()) {
        RQVideoClipList group;
        for (const auto& clip : _videoClipsToRecapture)
            if (tapeOf(*clip)->globallyUniqueId() == tape->globallyUniqueId())
                group.push_back(clip);
        steps.push_back(std::make_shared<RQRecaptureInsertTapeStep>(tape));
        auto capture = std::make_shared<RQRecaptureCaptureStep>(tape);
        capture->setVideoClips(tape->orderClipsAsOnOriginalTape(group));
        steps.push_back(capture);
    }
    return steps;
}

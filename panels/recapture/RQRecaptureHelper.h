#pragma once

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class RQRecaptureStep;
class RQVideoClip;
class RQVideoSource;

// Plans capturing again the clips whose DV file is gone but whose timecodes
// in and out are known: per tape, in the order tapes first appear among the
// clips, an insert-tape step and then one capture step with the tape's clips
// in their order on the tape. Clips that cannot be captured again are kept
// with the reason.
class RQRecaptureHelper {
public:
    using Refusal = std::pair<std::shared_ptr<RQVideoClip>, QString>;

    explicit RQRecaptureHelper(std::vector<std::shared_ptr<RQVideoClip>> clips);

    const std::vector<std::shared_ptr<RQVideoClip>>& videoClipsToRecapture() const
    {
        return _videoClipsToRecapture;
    }
    // In the order the clips were given.
    const std::vector<Refusal>& clipsThatCouldNotBeRecaptured() const { return _videoClipErrorDictionary; }
    const std::vector<std::shared_ptr<RQVideoSource>>& videoTapes();
    std::vector<std::shared_ptr<RQRecaptureStep>> generateStepsForRecapture();

private:
    void _checkClipsForRecapturability();

    std::vector<std::shared_ptr<RQVideoClip>> _videoClips;
    std::vector<std::shared_ptr<RQVideoClip>> _videoClipsToRecapture;
    std::vector<Refusal> _videoClipErrorDictionary;
    std::vector<std::shared_ptr<RQVideoSource>> _videoTapes;
    bool _tapesMade = false;
};

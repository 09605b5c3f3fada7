#pragma once

#include "panels/recapture/RQRecaptureCaptureStepProtocol.h"
#include "panels/recapture/RQRecaptureStep.h"

#include <vector>

class RQVideoClip;

// "capture <n> clips": one run of clips of a tape, in the tape's order.
class RQRecaptureCaptureStep : public RQRecaptureStep, public RQRecaptureCaptureStepProtocol {
public:
    using RQRecaptureStep::RQRecaptureStep;
    void setVideoClips(std::vector<std::shared_ptr<RQVideoClip>> clips) { _videoClips = std::move(clips); }
    const std::vector<std::shared_ptr<RQVideoClip>>& videoClips() const { return _videoClips; }
    QString stepName() const override;
    bool breakOnDVStartStops() const override { return true; }

private:
    std::vector<std::shared_ptr<RQVideoClip>> _videoClips;
};

#pragma once

#include "catalog/model/RQTimecode.h"
#include "panels/recapture/RQRecaptureStep.h"

// Winding the tape to a timecode; no plan makes it yet.
class RQRecaptureSeekToTimecodeStep : public RQRecaptureStep {
public:
    RQRecaptureSeekToTimecodeStep(std::shared_ptr<RQVideoSource> tape, const RQTimecode& timecode)
        : RQRecaptureStep(std::move(tape)), _timecodeIn(timecode)
    {
    }
    const RQTimecode& timecodeIn() const { return _timecodeIn; }

private:
    RQTimecode _timecodeIn;
};

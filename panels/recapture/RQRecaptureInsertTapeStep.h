/*
 * A plan step left to the user, identified by its tape's name; the message it offers for display
 * is empty.
 */
#pragma once

#include "panels/recapture/RQRecaptureStep.h"
#include "panels/recapture/RQRecaptureUserStepProtocol.h"

// "insert tape '<name>'".
class RQRecaptureInsertTapeStep : public RQRecaptureStep, public RQRecaptureUserStepProtocol {
public:
    using RQRecaptureStep::RQRecaptureStep;
    QString stepName() const override;
    QString messageToDisplayToUser() const override { return {}; }
};

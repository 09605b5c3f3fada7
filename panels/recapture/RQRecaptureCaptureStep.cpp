/*
 * Labels a capture step with the number of clips it holds.
 */
#include "panels/recapture/RQRecaptureCaptureStep.h"

#include "platform/Localization.h"

QString RQRecaptureCaptureStep::stepName() const
{
    return platform::tr("capture %1 clips").arg(_videoClips.size());
}

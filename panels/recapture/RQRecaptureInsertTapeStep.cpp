/*
 * Builds the label of an insert step, with an empty name for a null tape.
 */
#include "panels/recapture/RQRecaptureInsertTapeStep.h"

#include "catalog/model/RQVideoSource.h"
#include "platform/Localization.h"

QString RQRecaptureInsertTapeStep::stepName() const
{
    return platform::tr("insert tape '%1'").arg(videoTape() ? videoTape()->name() : QString());
}

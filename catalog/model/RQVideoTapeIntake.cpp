/*
 * Takes a captured DV file into the tape in two steps. The prepare step builds a named clip from
 * what the capture engine reported, and the finish step reads the DV file itself, lets its values
 * replace the earlier ones, and adds the clip. Both need an editable tape, and the finish step
 * changes the clip only after the file has been read.
 */
#include "catalog/model/RQDVFileReader.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/support/RQLogger.h"
#include "platform/FileCreationDate.h"
#include "platform/Localization.h"

namespace {
// Recording dates after this year are misread ones.
constexpr int LatestRecordingYear = 2062;

std::optional<RQTimecode> timecodeValue(const QVariantMap& info, const char* key)
{
    // A missing key gives an invalid value, whose type differs from RQTimecode, so it ends here
    // just like a value of the wrong type.
    const QVariant value = info.value(QLatin1String(key));
    if (value.metaType() != QMetaType::fromType<RQTimecode>())
        return std::nullopt;
    const RQTimecode timecode = value.value<RQTimecode>();
    return timecode.hasTimecode() ? std::optional<RQTimecode>(timecode) : std::nullopt;
}
} // namespace

std::shared_ptr<RQVideoClip> RQVideoTape::prepareToAddCapturedClipFromPath(const QString& path,
                                                                           const QDateTime& importDate,
                                                                           const QVariantMap& fileInfo)
{
    // Tested before anything else, so a refused capture does not use up a clip number.
    if (!isEditable())
        return nullptr;
    auto clip = RQVideoClip::create();
    clip->setDateImported(importDate);
    clip->setWasCaptured(true);
    clip->setPathToOriginalClip(path);
    // Read the way the clip's "original still exists" test reads it.
    clip->setOriginalClipCreationDate(platform::FileCreationDate::ofFile(path));
    clip->setDateCameFromDVFootage(false);
    clip->setName(nextVideoClipName());
    if (const auto in = timecodeValue(fileInfo, "timecode_in"))
        clip->setTimecodeIn(in);
    if (const auto out = timecodeValue(fileInfo, "timecode_out"))
        clip->setTimecodeOut(out);
    const QVariant anamorphic = fileInfo.value(QStringLiteral("anamorphic"));
    // Tells a missing entry from a stored false; without it a missing one would be written as
    // false.
    if (anamorphic.isValid())
        clip->setAnamorphic(anamorphic.toBool());
    return clip;
}

bool RQVideoTape::finishAddingCapturedClip(const std::shared_ptr<RQVideoClip>& clip, QString* error)
{
    // Logs the reason, hands it to the caller and returns false, so each failure is a single
    // return. It copes with a null clip because that is one of the failures.
    const auto fail = [&](const QString& reason) {
        RQLogger::appendln(QStringLiteral("The captured clip at %1 was not added: %2")
                               .arg(clip ? clip->pathToOriginalClip() : QString(), reason));
        if (error)
            *error = reason;
        return false;
    };
    if (!clip)
        return fail(QStringLiteral("no clip"));
    if (!isEditable())
        return fail(platform::tr("The tape cannot be changed."));
    const auto reader = RQDVFileReader::current();
    QString why;
    // With no reader the result is empty and so is the reason, and the message below then leaves
    // out its bracketed part.
    const auto values = reader ? reader->read(clip->pathToOriginalClip(), &why) : std::nullopt;
    if (!values) {
        return fail(platform::tr("The DV file '%@' could not be opened.", {clip->pathToOriginalClip()}) +
                    (why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)));
    }
    // Taken before the clip joins the tape: if the highest ordering so far is 7, this clip gets 8.
    clip->setImportOrdering(qint16(highestClipImportOrdering() + 1));
    clip->setClipType(values->clipType);
    // A date in 2062 is accepted and one in 2063 is not; a rejected date leaves the "came from DV
    // footage" flag false, as the prepare step set it.
    if (values->dateRecorded.isValid() && values->dateRecorded.date().year() <= LatestRecordingYear) {
        clip->setDateRecorded(values->dateRecorded);
        clip->setDateCameFromDVFootage(true);
    }
    // The file's timecode replaces the engine's only when it has one, so the value from the
    // prepare step can remain.
    if (values->timecodeIn && values->timecodeIn->hasTimecode())
        clip->setTimecodeIn(values->timecodeIn);
    if (values->anamorphic)
        clip->setAnamorphic(*values->anamorphic);
    if (values->timecodeOut && values->timecodeOut->hasTimecode())
        clip->setTimecodeOut(values->timecodeOut);
    clip->setDurationInFrames(values->durationInFrames);
    clip->setDurationInSeconds(values->durationInSeconds);
    clip->setSizeInBytes(values->sizeInBytes);
    addToClips(clip);
    // The clip has already joined the tape here, so a missing image is logged and the call still
    // succeeds.
    if (!values->firstFrameImage.isNull())
        clip->setClipImage(values->firstFrameImage);
    else
        RQLogger::appendln(QStringLiteral("Couldn't get a first frame image for the movie at %1")
                               .arg(clip->pathToOriginalClip()));
    return true;
}

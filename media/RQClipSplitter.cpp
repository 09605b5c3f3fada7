#include "media/RQClipSplitter.h"

#include "platform/Assert.h"

#include "catalog/model/RQClipType.h"

#include "catalog/files/RQClipFiles.h"
#include "catalog/files/RQOwnedFolders.h"
#include "catalog/model/RQTapeCatalog.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSource.h"
#include "media/RQClipMovies.h"
#include "media/RQDVMovieInfo.h"
#include "media/RQMediaEnvironment.h"
#include "media/RQVideoClipMovies.h"
#include "platform/Localization.h"
#include "platform/UndoManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <stdexcept>

namespace {

// Recording dates from this year on are taken as damaged packs.
constexpr int kFirstImplausibleYear = 2063;
// The frame number of movie time 0.
constexpr qint32 kFirstMovieFrame = 2;

// The leading integer of a text, as a C library would read it: blanks, a
// sign, digits; 0 when there are none, the int range when it overflows.
qint64 leadingIntegerValue(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        if (value > qint64(INT_MAX) + 1)
            break;
    }
    value = negative ? -value : value;
    return std::clamp<qint64>(value, INT_MIN, INT_MAX);
}

// A free name beside the preview for the copy that waits for deletion.
QString setAsidePath(const QString& preview)
{
    const QFileInfo info(preview);
    for (int n = 1; n < 1000; ++n) {
        const QString path = info.dir().filePath(QStringLiteral(".%1.split-%2").arg(info.fileName()).arg(n));
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
    return {};
}

// The old clip's preview shows the whole former clip: it is moved aside at
// once, so the clip no longer plays or counts it, and the set-aside file is
// deleted at quit time. Undo moves it back and takes it off the list, redo
// sets it aside again.
void setPreviewAside(const std::shared_ptr<RQTapeCatalog>& catalog, const QString& preview,
                     const QString& aside, const RQVideoClipPtr& clip, bool setAside)
{
    const QString from = setAside ? preview : aside;
    const QString to = setAside ? aside : preview;
    const QStringList tape{RQClipFiles::tapeFolder(*clip)};
    if (!QFileInfo::exists(to) && RQOwnedFolders::allows(QStringLiteral("move"), from, tape) &&
        RQOwnedFolders::allows(QStringLiteral("move a file to"), to, tape) && QFile::rename(from, to)) {
        if (setAside)
            catalog->addToFilesToRemoveWhenQuitting(aside);
        else
            catalog->removeFromFilesToRemoveWhenQuitting(aside);
        if (const auto tape = std::dynamic_pointer_cast<RQVideoSource>(clip->videoSource()))
            tape->noteNumberOfCompressedClipsChanged();
    } else {
        RQMediaEnvironment::console(QStringLiteral("Could not move the preview %1 to %2").arg(from, to));
    }
    if (const auto undo = clip->undoManager())
        undo->registerUndo(clip, [catalog, preview, aside, clip, setAside] {
            setPreviewAside(catalog, preview, aside, clip, !setAside);
        });
}

RQDVMovieInfo movieInfoOf(const RQVideoClip& clip)
{
    RQMoviePtr movie = RQClipMovies::sourceMovie(clip);
    if (!movie)
        throw std::runtime_error("the clip's DV movie cannot be opened");
    return RQDVMovieInfo(std::move(movie));
}

// What the split changes in the clips' timing, worked out before anything changes.
struct SplitPlan {
    bool framePath = true;
    RQClipSplitter::FrameSplit frames;
    qint64 time = 0;          // movie-time path: the split time in the DV movie
    qint64 totalDuration = 0; // movie-time path: the clip's duration in movie time
};

std::optional<SplitPlan> planSplit(const RQVideoClip& clip, const RQMoviePtr& source, qint64 time)
{
    SplitPlan plan;
    // The path follows what the clip's movie plays: a split clip with only a
    // movie-time offset is a stretch of movie time, anything else frames.
    plan.framePath = !clip.hasBeenSplit() || clip.hasOffsetInFrames() || clip.hasDurationInFrames() ||
                     !clip.hasOffsetInMovieTime();
    if (!plan.framePath) {
        plan.time = time;
        plan.totalDuration = clip.durationInMovieTime() > 0 ? clip.durationInMovieTime() : source->duration();
        return plan.time < plan.totalDuration ? std::optional(plan) : std::nullopt;
    }
    const int f = RQDVMovieInfo(source).frameNumberForMovieTime(time);
    // A clip that has not been split plays its whole file, whatever it stores.
    if (clip.hasBeenSplit())
        plan.frames = RQClipSplitter::frameSplit(clip.offsetInFrames(), clip.durationInFrames(),
                                                 source->sampleCount(), f);
    else
        plan.frames = RQClipSplitter::frameSplit(-1, 0, source->sampleCount(), f);
    return plan.frames.newDuration > 0 ? std::optional(plan) : std::nullopt;
}

void applyTiming(const SplitPlan& plan, RQVideoClip& clip, RQVideoClip& newClip)
{
    if (plan.framePath) {
        newClip.setOffsetInFrames(plan.frames.newOffset);
        newClip.setDurationInFrames(plan.frames.newDuration);
        clip.setOffsetInFrames(plan.frames.clipOffset);
        clip.setDurationInFrames(plan.frames.clipDuration);
    } else {
        newClip.setOffset(clip.offset() + plan.time);
        newClip.setDurationInMovieTime(plan.totalDuration - plan.time);
        clip.setDurationInMovieTime(plan.time);
    }
    clip.setHasBeenSplit(true);
    newClip.setHasBeenSplit(true);
}

void takeOverFields(const RQVideoClip& clip, RQVideoClip& newClip)
{
    newClip.setDateImported(clip.dateImported());
    newClip.setDateCameFromDVFootage(clip.dateCameFromDVFootage());
    newClip.setWasCaptured(clip.wasCaptured());
    newClip.setClipDescription(clip.clipDescription());
    newClip.setPathToOriginalClip(RQClipFiles::pathToOriginalClip(clip));
    newClip.setOriginalClipCreationDate(clip.originalClipCreationDate());
    newClip.setClipType(clip.clipType());
    newClip.setName(RQClipSplitter::newClipName(clip.name()));
}

} // namespace

RQClipSplitter::FrameSplit RQClipSplitter::frameSplit(qint32 offsetInFrames, qint32 durationInFrames,
                                                      qint32 segmentFrames, qint32 f)
{
    const bool hasOwnStart = offsetInFrames >= kFirstMovieFrame;
    const qint32 start = hasOwnStart ? offsetInFrames : kFirstMovieFrame;
    const qint32 total = hasOwnStart && durationInFrames > 0 ? durationInFrames : segmentFrames;
    return {start, f, start + f, total - f};
}

QString RQClipSplitter::newClipName(const QString& name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral("%1/1").arg(name);
    return QStringLiteral("%1/%2").arg(name.left(slash)).arg(leadingIntegerValue(name.mid(slash + 1)) + 1);
}

qint64 RQClipSplitter::convertTime(qint64 time, qint64 fromTimeScale, qint64 toTimeScale)
{
    if (fromTimeScale <= 0 || fromTimeScale == toTimeScale)
        return time;
    return qint64((__int128(time) * toTimeScale) / fromTimeScale);
}

RQVideoClipPtr RQClipSplitter::splitClip(const RQVideoClipPtr& clip, const RQMoviePtr& movie,
                                         qint64 splitTime)
{
    if (!clip || !movie || !clip->isEditable() || !RQClipFiles::doesOriginalClipStillExist(*clip))
        return nullptr;
    if (splitTime <= 0 || splitTime >= movie->duration())
        return nullptr;
    const auto tape = std::dynamic_pointer_cast<RQVideoSource>(clip->videoSource());
    const RQMoviePtr source = RQClipMovies::sourceMovie(*clip);
    if (!tape || !source)
        return nullptr;
    // The movie on screen may be the preview, whose time scale is not the DV
    // movie's; both start with the clip and run at the same speed.
    const qint64 time = convertTime(splitTime, movie->timeScale(), source->timeScale());
    if (time <= 0 || time >= source->duration())
        return nullptr;
    const std::optional<SplitPlan> plan = planSplit(*clip, source, time);
    if (!plan)
        return nullptr;

    const std::shared_ptr<platform::UndoManager> undo = clip->undoManager();
    auto newClip = RQVideoClip::create();
    if (undo)
        undo->beginUndoGrouping();
    try {
        const bool hadPreview = RQClipFiles::hasClipBeenCompressed(*clip);
        const QString previewPath = RQClipFiles::compressedMoviePath(*clip);
        const RQVideoClipContainerList groups = tape->clipGroupsThatContainClip(clip);

        applyTiming(*plan, *clip, *newClip);
        takeOverFields(*clip, *newClip);
        const RQDVMovieInfo newInfo = movieInfoOf(*newClip);
        _setClipProperties(newClip, newInfo);
        if (clip->isAnamorphic())
            newClip->setAnamorphic(true);
        const RQDVMovieInfo info = movieInfoOf(*clip);
        _setClipProperties(clip, info);

        tape->addToClips(newClip);
        if (newClip->videoSource().get() != static_cast<RQClipOwner*>(tape.get()))
            throw std::runtime_error("the tape did not take the new clip");
        for (const auto& group : groups)
            group->addToClips(newClip);

        newClip->setClipImage(newInfo.firstFrameImage());
        clip->setClipImage(info.firstFrameImage());
        if (hadPreview && !previewPath.isEmpty()) {
            const QString aside = setAsidePath(previewPath);
            if (const auto catalog = tape->masterCatalog(); catalog && !aside.isEmpty())
                setPreviewAside(catalog, previewPath, aside, clip, true);
        }
    } catch (const std::exception& error) {
        RQMediaEnvironment::appendLog(QStringLiteral("Splitting the clip %1 failed: %2")
                                          .arg(clip->name(), QString::fromUtf8(error.what())));
        if (undo) {
            undo->endUndoGrouping();
            undo->undoNestedGroup();
        }
        // Rolled back either way; a broken contract still reaches the caller.
        if (dynamic_cast<const platform::AssertionFailure*>(&error))
            throw;
        return nullptr;
    }
    if (undo) {
        undo->endUndoGrouping();
        undo->setActionName(platform::tr("Clip Split"));
    }
    return newClip;
}

void RQClipSplitter::_setClipProperties(const RQVideoClipPtr& clip, const RQDVMovieInfo& movieInfo)
{
    clip->setSizeInBytes(movieInfo.sizeInBytes());
    clip->setDurationInSeconds(movieInfo.durationInSeconds());
    const std::optional<RQDVFrameInfo> first = movieInfo.firstFrameDVInfo();
    if (first && first->date) {
        const bool plausible = first->date->date().year() < kFirstImplausibleYear;
        if (plausible)
            clip->setDateRecorded(*first->date);
        clip->setDateCameFromDVFootage(plausible);
    }
    std::optional<RQTimecode> in = first ? first->timecode : std::nullopt;
    if (!in)
        in = movieInfo.firstFrameTimecodeFromTimecodeTrack();
    if (in && in->hasTimecode())
        clip->setTimecodeIn(in);
    if (first)
        clip->setAnamorphic(first->anamorphic);
    const std::optional<RQDVFrameInfo> last = movieInfo.lastFrameDVInfo();
    std::optional<RQTimecode> out = last ? last->timecode : std::nullopt;
    if (!out)
        out = movieInfo.lastFrameTimecodeFromTimecodeTrack();
    if (out && out->hasTimecode())
        clip->setTimecodeOut(out);
    if (first && first->clipType && clip->clipType() == RQClipType::NotSet)
        clip->setClipType(*first->clipType);
}

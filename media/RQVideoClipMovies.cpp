#include "media/RQVideoClipMovies.h"

#include "media/RQClipMovies.h"

#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/support/Prefs.h"
#include "media/RQDVMovieInfo.h"
#include "media/RQMediaEnvironment.h"
#include "media/RQMovieCreationException.h"
#include "platform/Localization.h"

namespace {

// The time scale an empty combined movie gets, as a new empty movie has.
constexpr qint64 kEmptyMovieTimeScale = 600;
// Recording dates from this year on are taken as damaged packs.
constexpr int kFirstImplausibleYear = 2063;

void setFlag(bool* flag, bool value)
{
    if (flag)
        *flag = value;
}

} // namespace

RQMoviePtr RQVideoClipMovies::dvMovieForClips(const RQVideoClipList& clips)
{
    return _movieForClips(clips, true, false, nullptr);
}

RQMoviePtr RQVideoClipMovies::compressedMovieForClips(const RQVideoClipList& clips)
{
    return _movieForClips(clips, false, true, nullptr);
}

RQMoviePtr RQVideoClipMovies::movieForClips(const RQVideoClipList& clips, bool* didUseDV)
{
    return _movieForClips(clips, true, true, didUseDV);
}

RQMoviePtr RQVideoClipMovies::_movieForClips(const RQVideoClipList& clips, bool useDV, bool useCompressed,
                                             bool* didUseDV)
{
    if (clips.size() == 1) {
        const RQVideoClip& clip = *clips.front();
        if (useDV && useCompressed)
            return RQClipMovies::movieToPlayAndIsDV(clip, didUseDV);
        setFlag(didUseDV, useDV);
        if (useDV)
            return RQClipMovies::sourceMovie(clip);
        return useCompressed ? RQClipMovies::compressedMovie(clip) : nullptr;
    }

    std::vector<RQMoviePtr> dvMovies;
    std::vector<RQMoviePtr> previews;
    for (const auto& clip : clips) {
        if (useDV) {
            if (RQMoviePtr movie = RQClipMovies::sourceMovie(*clip))
                dvMovies.push_back(std::move(movie));
            else
                useDV = false;
        }
        if (useCompressed) {
            if (RQMoviePtr movie = RQClipMovies::compressedMovie(*clip))
                previews.push_back(std::move(movie));
            else
                useCompressed = false;
        }
        if (!useDV && !useCompressed)
            throw RQMovieCreationException(
                platform::tr("The selected clips don't have a common movie format."));
    }
    setFlag(didUseDV, useDV);
    const std::vector<RQMoviePtr>& chosen = useDV ? dvMovies : previews;
    auto combined = RQMovie::create(chosen.empty() ? kEmptyMovieTimeScale : chosen.front()->timeScale());
    // A movie that cannot be appended ends the combining; what was put
    // together so far is still played.
    for (const RQMoviePtr& movie : chosen) {
        if (const int error = combined->appendSegment(*movie, 0, movie->duration())) {
            RQMediaEnvironment::console(
                QStringLiteral("error code putting combined movie together: %1").arg(error));
            break;
        }
    }
    return combined;
}

void RQVideoClipMovies::rereadDVClipMetadata(const RQVideoClipPtr& clip)
{
    if (!clip || !RQClipFiles::doesOriginalClipStillExist(*clip))
        return;
    const RQMoviePtr movie = RQClipMovies::sourceMovie(*clip);
    if (!movie)
        return;
    const RQDVMovieInfo info(movie);
    const std::optional<RQDVFrameInfo> first = info.firstFrameDVInfo();
    if (first && first->date && first->date->date().year() < kFirstImplausibleYear) {
        clip->setDateRecorded(*first->date);
        clip->setDateCameFromDVFootage(true);
    }
    std::optional<RQTimecode> in = first ? first->timecode : std::nullopt;
    if (!in)
        in = info.firstFrameTimecodeFromTimecodeTrack();
    if (in && in->hasTimecode())
        clip->setTimecodeIn(in);
    const std::optional<RQDVFrameInfo> last = info.lastFrameDVInfo();
    std::optional<RQTimecode> out = last ? last->timecode : std::nullopt;
    if (!out)
        out = info.lastFrameTimecodeFromTimecodeTrack();
    if (out && out->hasTimecode())
        clip->setTimecodeOut(out);
    if (first)
        clip->setAnamorphic(first->anamorphic);
    clip->setDurationInMovieTime(info.movieDuration());
    clip->setDurationInSeconds(info.durationInSeconds());
    clip->setSizeInBytes(info.sizeInBytes());
}

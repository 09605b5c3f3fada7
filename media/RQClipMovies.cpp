#include "media/RQClipMovies.h"

#include "catalog/files/RQClipFileNames.h"
#include "catalog/files/RQClipFiles.h"
#include "catalog/files/RQClipImageFiles.h"
#include "catalog/files/RQOwnedFolders.h"
#include "catalog/model/RQMovieDurationReader.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoClipServices.h"
#include "catalog/support/Prefs.h"
#include "media/RQDVMovieInfo.h"
#include "media/RQMediaEnvironment.h"
#include "media/RQReferenceMovieWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

class DurationReader : public RQMovieDurationReader {
public:
    qint64 movieDurationInFrames(const QString& path) override
    {
        const RQMoviePtr movie = RQMovie::open(path);
        return movie ? RQDVMovieInfo(movie).movieDurationInFrames() : 0;
    }
};

QImage firstFrame(const RQVideoClip& clip, const QSize& size, bool playOrder)
{
    RQMoviePtr movie;
    if (playOrder)
        movie = RQClipMovies::movieToPlayAndIsDV(clip);
    else {
        movie = RQClipMovies::sourceMovie(clip);
        if (!movie)
            movie = RQClipMovies::compressedMovie(clip);
    }
    return movie ? movie->firstFrameImage(size) : QImage();
}

} // namespace

void RQClipMovies::install()
{
    RQClipImageFiles::setFrameGrabber(&firstFrame);
    RQVideoClipServices services = RQVideoClipServices::current();
    services.movieDurations = std::make_shared<DurationReader>();
    RQVideoClipServices::install(services);
}

RQMoviePtr RQClipMovies::sourceMovie(const RQVideoClip& clip)
{
    if (!RQClipFiles::doesOriginalClipStillExist(clip))
        return nullptr;
    QString error;
    const RQMoviePtr movie = RQMovie::open(RQClipFiles::pathToOriginalClip(clip), &error);
    if (!movie) {
        RQMediaEnvironment::appendLog(error);
        return nullptr;
    }
    if (!clip.hasBeenSplit())
        return movie;
    qint64 start = clip.offset();
    qint64 duration = clip.durationInMovieTime();
    if (clip.offsetInFrames() >= 1 || clip.durationInFrames() >= 1) {
        std::tie(start, duration) = frameStretch(movie, clip.offsetInFrames(), clip.durationInFrames());
    }
    RQMediaEnvironment::appendLog(QStringLiteral("srcIn: %1, srcDuration: %2").arg(start).arg(duration));
    const RQMoviePtr segment = movie->segment(start, duration);
    if (!segment->hasVideo()) {
        RQMediaEnvironment::appendLog(QStringLiteral("Error when inserting movie segment.. %1").arg(-1));
        return nullptr;
    }
    return segment;
}

std::pair<qint64, qint64> RQClipMovies::frameStretch(const RQMoviePtr& movie, int offsetInFrames,
                                                     int durationInFrames)
{
    const RQDVMovieInfo info(movie);
    const qint64 start = info.movieTimeAtFrameNumber(offsetInFrames);
    const int count = movie->sampleCount();
    const qint64 end = qint64(offsetInFrames) + durationInFrames;
    if (count == 0 || end <= count)
        return {start, info.movieDurationWithFrameNumber(offsetInFrames, durationInFrames)};
    // Frame n starts where sample n - 1 does: frame count + 1 starts with the
    // last sample and frame count + 2 is the end of the movie.
    const qint64 endTime = end == count + 1 ? movie->sample(count)->time : movie->duration();
    return {start, std::max<qint64>(endTime - start, 0)};
}

RQMoviePtr RQClipMovies::compressedMovie(const RQVideoClip& clip)
{
    if (!RQClipFiles::hasClipBeenCompressed(clip))
        return nullptr;
    return RQMovie::open(RQClipFiles::compressedMoviePath(clip));
}

RQMoviePtr RQClipMovies::movieToPlayAndIsDV(const RQVideoClip& clip, bool* isDV)
{
    RQMoviePtr movie;
    bool dv = false;
    if (Prefs::sharedPrefs().alwaysPlayCompressedClipsIfAvailable()) {
        movie = compressedMovie(clip);
        if (!movie) {
            movie = sourceMovie(clip);
            dv = true;
        }
    } else {
        movie = sourceMovie(clip);
        dv = movie != nullptr;
        if (!movie)
            movie = compressedMovie(clip);
    }
    if (isDV)
        *isDV = dv;
    return movie;
}

QString RQClipMovies::referenceMoviesFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("DraggedReferenceMovies"));
}

QString RQClipMovies::temporaryOriginalDVPath(const RQVideoClip& clip)
{
    const QString folder = referenceMoviesFolder();
    if (!QDir().mkpath(folder)) {
        RQClipFiles::console(QStringLiteral("Could not make temporary path %1").arg(folder));
        return {};
    }
    RQOwnedFolders::addFolder(folder);
    const QString path = QDir(folder).filePath(RQClipFileNames::referenceMovieName(clip.name()));
    const QFileInfo info(path);
    // Only a file (or a link) is ever removed; a folder of that name stays.
    if (info.isDir() && !info.isSymLink()) {
        RQClipFiles::console(QStringLiteral("unable to delete temporary ref move file %1").arg(path));
        return {};
    }
    if ((info.exists() || info.isSymLink()) && RQOwnedFolders::allows(QStringLiteral("delete"), path) &&
        !QFile::remove(path))
        RQClipFiles::console(QStringLiteral("unable to delete temporary ref move file %1").arg(path));
    // An empty file holds the name until the movie is written over it.
    if (!QFileInfo::exists(path)) {
        QFile empty(path);
        if (!empty.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            RQClipFiles::console(
                QStringLiteral("Unable to create the temporary ref movie file %1").arg(path));
            return {};
        }
    }
    return path;
}

QString RQClipMovies::createRefMovieToDVClip(const RQVideoClip& clip)
{
    return createRefMovieToDVClipAtPath(clip, temporaryOriginalDVPath(clip));
}

QString RQClipMovies::createRefMovieToDVClipAtPath(const RQVideoClip& clip, const QString& path)
{
    const RQMoviePtr movie = sourceMovie(clip);
    if (!movie)
        return {};
    if (path.isEmpty()) {
        RQClipFiles::console(QStringLiteral("failed to create ref movie at %1").arg(path));
        return {};
    }
    QString error;
    if (!RQReferenceMovieWriter::write(*movie, path, &error)) {
        RQClipFiles::console(QStringLiteral("failed to create data reference... error: %1").arg(error));
        return {};
    }
    return path;
}

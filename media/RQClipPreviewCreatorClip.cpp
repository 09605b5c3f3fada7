#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQVideoClip.h"
#include "media/RQClipPreviewCreator.h"
#include "media/RQMovie.h"

#include <QDir>
#include <QFileInfo>

RQClipPreviewCreator::Request RQClipPreviewCreator::requestForVideoClip(const RQVideoClip& clip,
                                                                        const QString& tapeFolderPath)
{
    const QDir tapeFolder(tapeFolderPath);
    Request request;
    request.clipName = clip.name();
    // Only the clip's own original counts: a different file of the same
    // name (another recording) is not compressed in its place.
    if (RQClipFiles::doesOriginalClipStillExist(clip, tapeFolderPath))
        request.sourcePath = RQClipFiles::pathToOriginalClip(clip, tapeFolderPath);
    request.anamorphic = clip.isAnamorphic();
    QString filesystemName = clip.filesystemName();
    if (filesystemName.isEmpty())
        filesystemName = clip.name().replace(QLatin1Char('/'), QLatin1Char('-'));
    request.previewBasePath = tapeFolder.filePath(filesystemName);
    request.previewExtension = clip.compressedMovieExtension();

    if (clip.hasOffsetInFrames() || clip.hasDurationInFrames()) {
        // Frame 2 is movie time 0; frame 1 and earlier start at the first picture.
        request.firstFrame = clip.hasOffsetInFrames() ? std::max(0, clip.offsetInFrames() - 2) : 0;
        request.frameCount = clip.hasDurationInFrames() ? clip.durationInFrames() : -1;
    } else if (clip.offset() > 0 || clip.durationInMovieTime() > 0) {
        const auto movie = request.sourcePath.isEmpty() ? nullptr : RQMovie::open(request.sourcePath);
        if (movie && movie->hasVideo()) {
            const int first = std::max(1, movie->sampleAtTime(clip.offset()));
            request.firstFrame = first - 1;
            if (clip.durationInMovieTime() > 0) {
                const int end = movie->sampleAtTime(clip.offset() + clip.durationInMovieTime());
                request.frameCount = end > 0 ? end - first : -1;
            }
        }
    }
    return request;
}

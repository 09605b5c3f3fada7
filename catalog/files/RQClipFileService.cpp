/*
 * Connects the catalog model to the code that works on clip files. install registers one shared
 * service in two places, for the clips' own operations and for the tapes' work on their clips, and
 * the methods then forward to the path, image and metadata helpers. The service keeps no state of
 * its own: what a method needs comes from the clip passed in, so the clip must already hold its
 * new values when it is called.
 */
#include "catalog/files/RQClipFileService.h"

#include "catalog/files/RQClipFiles.h"
#include "catalog/files/RQClipImageFiles.h"
#include "catalog/files/RQClipMetadataFile.h"
#include "catalog/files/RQMetadataManager.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoClipServices.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/storage/RQMasterCatalog.h"

void RQClipFileService::install()
{
    const auto service = std::make_shared<RQClipFileService>();
    // Starts from a copy of the current services and replaces only files, so that services
    // installed earlier stay in place. Installing a fresh RQVideoClipServices would drop them.
    RQVideoClipServices services = RQVideoClipServices::current();
    services.files = service;
    RQVideoClipServices::install(services);
    RQTapeClipFiles::install(service);
    // The check captures nothing and finds the metadata manager from the catalog it is given, so
    // registering it keeps no catalog alive.
    RQMasterCatalog::setStartupCheck([](const std::shared_ptr<RQMasterCatalog>& catalog) {
        RQMetadataManager::sharedMetadataManagerForMasterCatalog(catalog).checkAllClipsForMetafileExistance();
    });
}

// The old name is not used: the new paths are set from the clip alone, which therefore has to
// carry its new name by now.
void RQClipFileService::clipWasRenamed(const std::shared_ptr<RQVideoClip>& clip, const QString&)
{
    RQClipFiles::setClipImageAndCompressedPathsBecauseOfRename(clip);
}

void RQClipFileService::clipImageWasSet(const std::shared_ptr<RQVideoClip>& clip)
{
    // true asks for the clip's image as the icon; clipDidChange passes false.
    RQClipMetadataFile::writeMetadataFileAndImage(clip, true);
    RQClipImageFiles::writeImageToFilesystem(*clip, clip->clipImage());
}

void RQClipFileService::clipShapeDidChange(const std::shared_ptr<RQVideoClip>& clip)
{
    RQClipImageFiles::doNewClipImageIfPossible(clip);
}

// Runs for every posted change and calls the writer directly, whereas rewriteMetadataFile hands
// the clip to the metadata manager's list.
void RQClipFileService::clipDidChange(const std::shared_ptr<RQVideoClip>& clip)
{
    RQClipMetadataFile::writeMetadataFileAndImage(clip, false);
}

QString RQClipFileService::nextAvailableFilesystemName(const std::shared_ptr<RQVideoClip>& clip)
{
    return RQClipFiles::nextAvailableFilesystemName(*clip);
}

QImage RQClipFileService::readClipImage(const RQVideoClip& clip)
{
    return RQClipImageFiles::readImageFromFilesystem(clip);
}

std::optional<quint64> RQClipFileService::compressedMovieFileSize(const RQVideoClip& clip)
{
    return RQClipFiles::compressedMovieFileSize(clip);
}

// Gives the same answer as doesOriginalClipStillExist, which serves the tape side; both forward to
// one function, so the two sides cannot disagree.
bool RQClipFileService::originalFileExists(const RQVideoClip& clip)
{
    return RQClipFiles::doesOriginalClipStillExist(clip);
}

QString RQClipFileService::clipImagePath(const RQVideoClip& clip)
{
    return RQClipFiles::clipImageJPGPath(clip);
}

QString RQClipFileService::compressedMoviePath(const RQVideoClip& clip)
{
    return RQClipFiles::compressedMoviePath(clip);
}

bool RQClipFileService::doesOriginalClipStillExist(const RQVideoClip& clip)
{
    return RQClipFiles::doesOriginalClipStillExist(clip);
}

bool RQClipFileService::hasClipBeenCompressed(const RQVideoClip& clip)
{
    return RQClipFiles::hasClipBeenCompressed(clip);
}

void RQClipFileService::writeMetadataFileIfNonexistant(const std::shared_ptr<RQVideoClip>& clip)
{
    RQClipMetadataFile::writeMetadataFileIfNonexistant(clip);
}

// Adds the clip to the manager's list of metadata files to write instead of calling the writer
// here.
void RQClipFileService::rewriteMetadataFile(const std::shared_ptr<RQVideoClip>& clip)
{
    const auto tape = RQClipFiles::tapeOf(*clip);
    // The manager is found through the clip's tape. A clip without a tape is not skipped: the
    // lookup is made with a null catalog, and the clip is added to the manager that this returns.
    RQMetadataManager::sharedMetadataManagerForMasterCatalog(tape ? tape->masterCatalog() : nullptr)
        .addClipToClipsToWriteMetadata(clip);
}

void RQClipFileService::removeMetadataFile(const std::shared_ptr<RQVideoClip>& clip)
{
    RQClipMetadataFile::removeMetadataFile(clip);
}

void RQClipFileService::videoSourcePathWasSet(const std::shared_ptr<RQVideoClip>& clip)
{
    RQClipFiles::videoSourcePathWasSet(clip);
}

void RQClipFileService::deleteOriginalDVClip(const std::shared_ptr<RQVideoClip>& clip)
{
    RQClipFiles::deleteOriginalDVClip(clip);
}

bool RQClipFileService::changePathToOriginalClipUsingPath(const std::shared_ptr<RQVideoClip>& clip,
                                                          const QString& folder)
{
    // The result is passed on unchanged, so the caller learns from it whether the path was
    // changed.
    return RQClipFiles::changePathToOriginalClipUsingPath(clip, folder);
}

#pragma once

#include "catalog/files/RQClipFileOperations.h"
#include "catalog/files/RQTapeClipFiles.h"

// The clip-files code behind the two seams through which clips and tapes
// start work on files (RQVideoClipServices::files, RQTapeClipFiles). A clip's
// change rewrites its metadata file at once and its removal deletes it at
// once; a tape rename queues the rewrites on RQMetadataManager.
class RQClipFileService : public RQClipFileOperations, public RQTapeClipFiles {
public:
    // Installs one instance into both seams (keeping the clip services'
    // other members) and the catalog's start-up check of metadata files.
    static void install();

    // --- RQClipFileOperations
    void clipWasRenamed(const std::shared_ptr<RQVideoClip>& clip, const QString& oldName) override;
    void clipImageWasSet(const std::shared_ptr<RQVideoClip>& clip) override;
    void clipShapeDidChange(const std::shared_ptr<RQVideoClip>& clip) override;
    void clipDidChange(const std::shared_ptr<RQVideoClip>& clip) override;
    QString nextAvailableFilesystemName(const std::shared_ptr<RQVideoClip>& clip) override;
    QImage readClipImage(const RQVideoClip& clip) override;
    std::optional<quint64> compressedMovieFileSize(const RQVideoClip& clip) override;
    bool originalFileExists(const RQVideoClip& clip) override;

    // --- RQTapeClipFiles
    QString clipImagePath(const RQVideoClip& clip) override;
    QString compressedMoviePath(const RQVideoClip& clip) override;
    bool doesOriginalClipStillExist(const RQVideoClip& clip) override;
    bool hasClipBeenCompressed(const RQVideoClip& clip) override;
    void writeMetadataFileIfNonexistant(const std::shared_ptr<RQVideoClip>& clip) override;
    void rewriteMetadataFile(const std::shared_ptr<RQVideoClip>& clip) override;
    void removeMetadataFile(const std::shared_ptr<RQVideoClip>& clip) override;
    void videoSourcePathWasSet(const std::shared_ptr<RQVideoClip>& clip) override;
    void deleteOriginalDVClip(const std::shared_ptr<RQVideoClip>& clip) override;
    bool changePathToOriginalClipUsingPath(const std::shared_ptr<RQVideoClip>& clip,
                                           const QString& folder) override;
};

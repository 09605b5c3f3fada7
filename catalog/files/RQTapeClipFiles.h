#pragma once

#include <QString>

#include <memory>
#include <vector>

class RQVideoClip;

// The work on a clip's files that its tape starts (thumbnails, previews,
// original DV files and clip metadata files live with the clip-files code).
// Installed once at start-up; without it a tape touches no clip file and
// knows no clip file paths.
class RQTapeClipFiles {
public:
    virtual ~RQTapeClipFiles() = default;

    // Paths of the clip's JPEG thumbnail and compressed preview in the tape
    // folder; empty when the tape has no folder.
    virtual QString clipImagePath(const RQVideoClip& clip) = 0;
    virtual QString compressedMoviePath(const RQVideoClip& clip) = 0;
    // The stored path of the original DV file exists and is the catalogued file.
    virtual bool doesOriginalClipStillExist(const RQVideoClip& clip) = 0;
    virtual bool hasClipBeenCompressed(const RQVideoClip& clip) = 0;
    // How many of `clips` pass the test above; the containers' summary counts.
    int numberOfCompressedClips(const std::vector<std::shared_ptr<RQVideoClip>>& clips);
    int numberOfOriginalClips(const std::vector<std::shared_ptr<RQVideoClip>>& clips);

    virtual void writeMetadataFileIfNonexistant(const std::shared_ptr<RQVideoClip>& clip) = 0;
    // Queues the clip's metadata file for rewriting (the tape's name is in it).
    virtual void rewriteMetadataFile(const std::shared_ptr<RQVideoClip>& clip) = 0;
    virtual void removeMetadataFile(const std::shared_ptr<RQVideoClip>& clip) = 0;

    // The tape was pointed at a folder: a clip without a file-system name
    // gets one and files of old catalogs move to the new names.
    virtual void videoSourcePathWasSet(const std::shared_ptr<RQVideoClip>& clip) = 0;
    // Moves the original DV file to the trash.
    virtual void deleteOriginalDVClip(const std::shared_ptr<RQVideoClip>& clip) = 0;
    // Re-points the original to the file of the same name in `folder`; false
    // when there is none readable.
    virtual bool changePathToOriginalClipUsingPath(const std::shared_ptr<RQVideoClip>& clip,
                                                   const QString& folder) = 0;

    static std::shared_ptr<RQTapeClipFiles> current();
    static void install(const std::shared_ptr<RQTapeClipFiles>& files);
};

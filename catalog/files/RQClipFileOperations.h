#pragma once

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

class RQVideoClip;

// The work on a clip's files (thumbnail, compressed preview, original DV file,
// clip metadata file) that the clip's own operations start. The clip calls
// these after it has stored the new value.
class RQClipFileOperations {
public:
    virtual ~RQClipFileOperations() = default;

    // Renames the thumbnail and preview files after a name change.
    virtual void clipWasRenamed(const std::shared_ptr<RQVideoClip>& clip, const QString& oldName) = 0;
    // Rewrites the clip metadata file with the new image as its icon, then writes the thumbnail file.
    virtual void clipImageWasSet(const std::shared_ptr<RQVideoClip>& clip) = 0;
    // Takes a new thumbnail at the size for the clip's new shape (16:9 or 4:3).
    virtual void clipShapeDidChange(const std::shared_ptr<RQVideoClip>& clip) = 0;
    // Rewrites the clip metadata file without an icon; called for every posted change.
    virtual void clipDidChange(const std::shared_ptr<RQVideoClip>& clip) = 0;
    // The next free name for the clip's files in its tape's folder.
    virtual QString nextAvailableFilesystemName(const std::shared_ptr<RQVideoClip>& clip) = 0;

    // The thumbnail read from its file; a null image when there is none.
    virtual QImage readClipImage(const RQVideoClip& clip) = 0;
    // The compressed preview's size in bytes; nothing when the file does not exist.
    virtual std::optional<quint64> compressedMovieFileSize(const RQVideoClip& clip) = 0;
    virtual bool originalFileExists(const RQVideoClip& clip) = 0;
};

#pragma once

#include <QImage>
#include <QSize>

#include <functional>
#include <memory>

class RQVideoClip;

// A clip's thumbnail file: a JPEG (quality 75) in the tape folder, read when
// the clip's image is first asked for. Older catalogs' TIFF thumbnails are
// converted once to the JPEG (a new frame grab when the TIFF is smaller than
// the preferred size and a movie exists) and then deleted.
//
// Frame grabs need the media layer, which installs the grabber at start-up;
// without it no new frame is grabbed and the files are used as they are.
class RQClipImageFiles {
public:
    RQClipImageFiles() = delete;

    // The first frame of a clip's movie at size, or a null image. playOrder
    // false: the DV movie, else the preview; true: the movie the clip would
    // play (RQClipFiles::wouldPlayCompressedMovie).
    using FrameGrabber = std::function<QImage(const RQVideoClip& clip, const QSize& size, bool playOrder)>;
    static void setFrameGrabber(FrameGrabber grabber);
    static QImage grabFirstFrame(const RQVideoClip& clip, const QSize& size, bool playOrder);

    static QImage readImageFromFilesystem(const RQVideoClip& clip);
    // Encodes first and replaces the file only with a complete JPEG, so a
    // failed encode or write keeps the previous thumbnail. False on failure.
    static bool writeImageToFilesystem(const RQVideoClip& clip, const QImage& image);
    // A new thumbnail from the first frame at the preferred size for the
    // clip's shape, set with setClipImage (nothing when no movie exists).
    static void doNewClipImageIfPossible(const std::shared_ptr<RQVideoClip>& clip);
    // The preferred size for the clip's shape (16:9 or 4:3).
    static QSize preferredSizeFor(const RQVideoClip& clip);
};

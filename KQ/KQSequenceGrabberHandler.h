#pragma once

#include <QString>
#include <QVariantMap>

class KQSequenceGrabber;
class QImage;

// What the grabber asks and tells its owner (KQGrabberController). Called on
// the main thread, from inside the grabber's calls and its idle loop.
class KQSequenceGrabberHandler {
public:
    virtual ~KQSequenceGrabberHandler() = default;

    virtual bool sequenceGrabberBreaksClipsOnDVStartStopDetection() = 0;
    // The preview picture; valid until the grabber reports that it finished.
    virtual void sequenceGrabberHasGWorld(const QImage* gworld) = 0;
    virtual bool sequenceGrabberHandlerWantsNewFrame() = 0;
    virtual void sequenceGrabberHasNewFrame() = 0;
    // The final path of the next file; path is the one just finished, or a
    // name found taken when the finished file was to be moved there.
    virtual QString sequenceGrabberNewFile(KQSequenceGrabber& grabber, const QString& path) = 0;
    // A file of a running recording is complete under its final path.
    // fileInfo: "timecode_in", "timecode_out" (RQTimecode), "anamorphic";
    // empty when no frame of the file carried a timecode.
    virtual void sequenceGrabberFinishedWithFile(KQSequenceGrabber& grabber, const QString& path,
                                                 const QVariantMap& fileInfo) = 0;
    // The grabber stopped; path is empty when no file was being written.
    virtual void sequenceGrabberFinished(KQSequenceGrabber& grabber, const QString& path,
                                         const QVariantMap& fileInfo) = 0;
    virtual void sequenceGrabberNoLongerCapturingVideo(KQSequenceGrabber& grabber) = 0;
    // A clip file could not be made, written or moved; recording has ended.
    // path names where the frames written so far are (none: nothing kept).
    virtual void sequenceGrabberFailedWithFile(KQSequenceGrabber& grabber, const QString& path,
                                               const QString& reason) = 0;
    // The camera's stream broke; the grabber has stopped.
    virtual void sequenceGrabberStreamFailed(KQSequenceGrabber& grabber) = 0;
};

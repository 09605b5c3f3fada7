/*
 * Declares a controller that stands between camera, grabber and window: it is the camera's
 * delegate and the grabber's handler at once, while the window calls the transport methods and
 * receives the results through its own delegate. After the delegate and the view are set,
 * activate() has to start the tick, from which record() gets its file. The delegate, the view and
 * the file system are plain pointers that must outlive their use here.
 */
#pragma once

#include "KQ/KQAVController1394Delegate.h"
#include "KQ/KQClock.h"
#include "KQ/KQGrabberState.h"
#include "KQ/KQSequenceGrabberHandler.h"

#include <QDateTime>

#include <memory>

class DVDevice;
class KQAVController1394;
class KQFileSystem;
class KQGrabberControllerDelegate;
class KQGrabberDisplay;
class KQSequenceGrabber;
class QTimer;

// Ties the camera, the grabber and the preview view together for one capture
// window. A 0.05 s tick reads the camera's timecode and transport, prepares,
// starts, pauses and stops the grabber to follow the camera (the camera's own
// buttons are the master), and reports a KQGrabberState to the delegate.
// Losing the camera ends any recording; the file written so far is kept.
class KQGrabberController : public KQAVController1394Delegate, public KQSequenceGrabberHandler {
public:
    // A null file system makes the grabber use KQFileSystem::standard().
    explicit KQGrabberController(std::shared_ptr<DVDevice> device, KQClock clock = systemClock(),
                                 KQFileSystem* fileSystem = nullptr);
    ~KQGrabberController() override;
    KQGrabberController(const KQGrabberController&) = delete;
    KQGrabberController& operator=(const KQGrabberController&) = delete;

    // "StopCaptureWhenNoVideoToCapture" = "YES".
    static void registerDefaults();

    // Calls avcConnected() before returning when a camera is already there.
    void setDelegate(KQGrabberControllerDelegate* delegate);
    KQGrabberControllerDelegate* delegate() const { return m_delegate; }
    // A view set after the grabber was prepared gets its picture only at the next prepare or
    // reattachment.
    void setGrabberView(KQGrabberDisplay* view) { m_grabber_view = view; }
    KQGrabberDisplay* grabberView() const { return m_grabber_view; }

    bool isConnected() const { return m_grabber != nullptr; }
    bool isGrabbing() const;
    // True from the request on, even before a file is open.
    bool isImporting() const { return m_is_importing; }

    void play();
    void pause();
    void stop();
    void terminate();
    void record();
    void stopRecording();
    void beginRewind();
    void beginForward();
    void endRewind();
    void endForward();

    void activate();
    void deactivate();
    bool isActive() const;
    void maintain();
    // Tests that run no event loop tick by hand.
    void setUsesTimers(bool uses);

    bool breaksClipsOnDVStartStop() const { return m_break_clips_on_dv_start_stop; }
    // The grabber copies this in prepare(), so a change does not reach a capture already prepared.
    void setBreaksClipsOnDVStartStop(bool breaks) { m_break_clips_on_dv_start_stop = breaks; }
    qint16 captureVolume() const;
    void setCaptureVolume(qint16 volume);

    KQAVController1394& avc() const { return *m_avc; }
    KQSequenceGrabber* grabber() const { return m_grabber.get(); }

    void avcDidConnect(KQAVController1394& controller) override;
    void avcDidDisconnect(KQAVController1394& controller) override;

    bool sequenceGrabberBreaksClipsOnDVStartStopDetection() override
    {
        return m_break_clips_on_dv_start_stop;
    }
    void sequenceGrabberHasGWorld(const QImage* gworld) override;
    bool sequenceGrabberHandlerWantsNewFrame() override;
    void sequenceGrabberHasNewFrame() override;
    QString sequenceGrabberNewFile(KQSequenceGrabber& grabber, const QString& path) override;
    void sequenceGrabberFinishedWithFile(KQSequenceGrabber& grabber, const QString& path,
                                         const QVariantMap& fileInfo) override;
    void sequenceGrabberFinished(KQSequenceGrabber& grabber, const QString& path,
                                 const QVariantMap& fileInfo) override;
    void sequenceGrabberNoLongerCapturingVideo(KQSequenceGrabber& grabber) override;
    void sequenceGrabberFailedWithFile(KQSequenceGrabber& grabber, const QString& path,
                                       const QString& reason) override;
    void sequenceGrabberStreamFailed(KQSequenceGrabber& grabber) override;

private:
    void makeGrabber();
    void keepLastFrameAndDetach();
    QSize previewSize() const;

    // Comes before m_grabber so that it is destroyed after it; the grabber keeps a plain reference
    // to the device.
    std::shared_ptr<DVDevice> m_device;
    KQClock m_clock;
    KQFileSystem* m_fileSystem;
    KQGrabberControllerDelegate* m_delegate = nullptr;
    KQGrabberDisplay* m_grabber_view = nullptr;
    // Set by record() and cleared by whatever ends or refuses a recording; maintain() opens a file
    // only while it is set.
    bool m_is_importing = false;
    QDateTime m_capture_start_time;
    bool m_break_clips_on_dv_start_stop = true;
    std::unique_ptr<QTimer> m_maintainence_timer;
    std::unique_ptr<KQSequenceGrabber> m_grabber;
    std::unique_ptr<KQAVController1394> m_avc;
    bool m_usesTimers = true;
    // While true, no new pictures are decoded for the view, and a playing tape makes maintain()
    // attach the image again.
    bool m_viewDetached = false;
    // Kept here so that a grabber made after a reconnect gets the same volume.
    qint16 m_captureVolume = 512;
};

#pragma once

#include "KQ/KQCaptureSound.h"
#include "KQ/KQClock.h"
#include "KQ/KQDVFileWriter.h"
#include "KQ/KQDVPreviewDecoder.h"
#include "catalog/model/RQTimecode.h"

#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class DVDevice;
class KQFileSystem;
class KQSequenceGrabberHandler;
class QTimer;

// Takes the DV stream of the camera: decodes frames into the preview picture
// and, while recording, writes the raw frames to one file per clip, starting a
// new file where the recording date jumps by more than 2 s (when the handler
// asks for it) or the audio sampling rate changes. Frames that are not whole
// NTSC or PAL frames are dropped. A watchdog tells the handler when no frame
// has arrived for the threshold while grabbing and not paused. The frames'
// sound is played through while grabbing and not paused, at the capture
// volume, unless the user default "GrabberDontLoadAudioChannel" is YES. The
// stream is drained by a one-shot idle call every 1/30 s on the main thread.
class KQSequenceGrabber {
public:
    KQSequenceGrabber(DVDevice& device, KQClock clock = systemClock(), KQFileSystem* fileSystem = nullptr);
    ~KQSequenceGrabber();
    KQSequenceGrabber(const KQSequenceGrabber&) = delete;
    KQSequenceGrabber& operator=(const KQSequenceGrabber&) = delete;

    // "StopCaptureWhenNoVideoToCaptureTimeInSeconds" = "8.0".
    static void registerDefaults();

    void prepare(QSize size, KQSequenceGrabberHandler* handler, const QString& path, bool isRecording);
    void start();
    void pause();
    void unpause();
    void stopRecording();
    void stop();

    bool isGrabbing() const { return m_is_grabbing; }
    bool isPaused() const { return m_is_paused; }
    bool isInitialized() const { return m_initialized; }
    bool isRecording() const { return m_writer.isOpen(); }

    // 8.8 fixed point; 512 is 2.0.
    qint16 captureVolume() const { return m_sound.volume(); }
    void setCaptureVolume(qint16 volume) { m_sound.setVolume(volume); }

    // The idle call; tests that run no event loop call it by hand.
    void captureIdle();
    void setUsesIdleTimer(bool uses) { m_usesIdleTimer = uses; }
    const QImage& previewImage() const { return m_gworld; }
    qint64 droppedFrames() const { return m_droppedFrames; }

private:
    void receiveFrame(const QByteArray& frame);
    void drainStream();
    bool openFile(const QString& path);
    // Closes and moves the open file; answers its final path, or none when
    // the frames could not be given it (reported to the handler).
    QString finishFile();
    void failRecording(const QString& keptPath, const QString& reason);
    QVariantMap fileInfo() const;
    void clearRecord();
    void armIdleTimer();

    DVDevice& m_device;
    KQClock m_clock;
    KQDVFileWriter m_writer;
    KQDVPreviewDecoder m_decoder;
    std::unique_ptr<QTimer> m_idle_timer;
    bool m_usesIdleTimer = true;

    QImage m_gworld;
    KQSequenceGrabberHandler* m_handler = nullptr;
    bool m_initialized = false;
    bool m_is_grabbing = false;
    bool m_is_paused = false;
    int m_last_sound_sample_type = 8;
    std::optional<QDateTime> m_last_frame_date;
    bool m_break_clips_on_dv_start_stop = false;
    std::optional<RQTimecode> m_timecode_in;
    std::optional<RQTimecode> m_timecode_out;
    std::optional<bool> m_is_anamorphic;
    KQCaptureSound m_sound;
    bool m_plays_sound = true;
    std::optional<qint64> m_last_frame_capture_time;
    float m_seconds_before_capture_stops_no_video = 8.0f;
    qint64 m_droppedFrames = 0;
};

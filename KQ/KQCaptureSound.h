#pragma once

#include "media/FFmpegHandles.h"

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <memory>

class RQAudioOutput;

// Plays the sound of the grabbed DV frames while they arrive, at the capture
// volume (8.8 fixed point: 256 plays the sound as recorded, 512 doubles it,
// 0 mutes). The frames' own sound (48, 44.1 or 32 kHz, changing whenever the
// tape's does) is converted to the output's 48 kHz stereo. Main thread. It
// never waits for the output: what the output cannot take yet waits in a
// queue of at most a quarter of a second, and when the output lags further
// the oldest sound is dropped, so frames are never held up by sound.
class KQCaptureSound {
public:
    static constexpr int OutputRate = 48000;
    static constexpr int BytesPerFrame = 4;
    static constexpr qint64 MaxQueuedBytes = OutputRate * BytesPerFrame / 4;

    using OutputFactory = std::function<std::unique_ptr<RQAudioOutput>()>;
    // Where capture sound goes (tests); an empty function restores the
    // system's default output.
    static void setOutputFactory(OutputFactory factory);

    KQCaptureSound();
    ~KQCaptureSound();
    KQCaptureSound(const KQCaptureSound&) = delete;
    KQCaptureSound& operator=(const KQCaptureSound&) = delete;

    qint16 volume() const { return m_volume; }
    // 0 ends the sound at once; queued sound is dropped.
    void setVolume(qint16 volume);

    // The sound of one frame; frames without sound are skipped.
    void play(const QByteArray& frame);
    // Ends the sound and releases the output (a pause, the end of grabbing).
    void stop();

    qint64 droppedBytes() const { return m_droppedBytes; }

private:
    bool ensureOutput();
    QByteArray toOutputRate(int sampleRate, const QByteArray& samples);
    void applyVolume(QByteArray& samples) const;
    void feed();

    std::unique_ptr<RQAudioOutput> m_output;
    bool m_outputFailed = false;
    std::unique_ptr<SwrContext, ffmpeg::SwrFree> m_resampler;
    int m_inputRate = 0;
    QByteArray m_queued;
    qint16 m_volume = 512;
    qint64 m_droppedBytes = 0;
};

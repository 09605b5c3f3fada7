#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <memory>

// Where the player's and the capture's sound goes, and the clock of playing
// at normal speed: how much of what was written has been played. 16-bit
// interleaved stereo at 48 kHz. Main thread.
class RQAudioOutput {
public:
    virtual ~RQAudioOutput() = default;
    // False when no sound can be played (no device); the player then keeps
    // time by itself.
    virtual bool start() = 0;
    virtual void stop() = 0;
    // Bytes the output takes now without blocking.
    virtual qint64 bytesFree() const = 0;
    virtual void write(const QByteArray& bytes) = 0;
    // Microseconds of sound played since start().
    virtual qint64 playedMicroseconds() const = 0;

    // The system's default output through Qt Multimedia.
    static std::unique_ptr<RQAudioOutput> createDefault();
};

// An output that plays nothing: it takes what fits in half a second, keeps
// it (tests read it back), and has played what a caller says it has, or, with
// no clock given, nothing, so the player keeps time by itself.
class RQNullAudioOutput : public RQAudioOutput {
public:
    bool start() override
    {
        m_written = 0;
        return m_acceptsSound;
    }
    void stop() override {}
    qint64 bytesFree() const override { return m_bufferBytes - (m_written - playedBytes()); }
    void write(const QByteArray& bytes) override
    {
        m_written += bytes.size();
        m_sound.append(bytes);
    }
    qint64 playedMicroseconds() const override { return m_played; }

    // Whether start() answers that sound plays; what is written and played.
    void setAcceptsSound(bool accepts) { m_acceptsSound = accepts; }
    void setPlayedMicroseconds(qint64 played) { m_played = played; }
    qint64 writtenBytes() const { return m_written; }
    const QByteArray& writtenSound() const { return m_sound; }

private:
    qint64 playedBytes() const { return m_played * 48 * 4 / 1000; }

    bool m_acceptsSound = false;
    qint64 m_bufferBytes = 48000 * 4 / 2; // half a second
    qint64 m_written = 0;
    qint64 m_played = 0;
    QByteArray m_sound;
};

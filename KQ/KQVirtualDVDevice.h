#pragma once

#include "KQ/DVDevice.h"
#include "KQ/KQClock.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <memory>

// A camera that plays a "tape" of DV frames. It answers the AV/C commands the
// engine sends (play, pause, shuttle, wind, stop, the transport state and
// timecode queries) from a head position that moves on its clock, streams the
// frames the head passes while playing at normal speed, stops by itself at
// either end of the tape (play starts after a short spin-up), and can be plugged, unplugged and told to
// misbehave.
class KQVirtualDVDevice : public DVDevice {
public:
    enum class Fault {
        None,
        Silent,           // no answers, no frames
        Reject,           // every command answered REJECTED
        Stall,            // the transport runs but no frame arrives
        IncompleteFrames, // every frame arrives cut short
        StreamError,      // the stream breaks
    };

    explicit KQVirtualDVDevice(std::vector<QByteArray> tape, KQClock clock = systemClock());
    ~KQVirtualDVDevice() override;

    // The frames of a raw DV file, or of every ".dv" file of a folder in name
    // order; null with a reason when there is no whole frame to play.
    static std::unique_ptr<KQVirtualDVDevice> fromPath(const QString& fileOrFolder, QString* error,
                                                       KQClock clock = systemClock());
    // Frames of raw DV bytes, each as long as its header says (NTSC or PAL).
    static std::vector<QByteArray> splitFrames(const QByteArray& bytes);

    bool bind() override;
    void unbind() override;
    bool isBound() const override { return m_bound; }
    int transaction(const QByteArray& command, QByteArray& response) override;
    bool startStream() override;
    void stopStream() override;
    bool takeFrames(std::vector<QByteArray>& frames) override;

    // Plugging is announced on the main thread's next pass, as a bus would.
    void plug();
    void unplug();
    bool isPlugged() const { return m_plugged; }
    void setFault(Fault fault) { m_fault = fault; }

    const std::vector<QByteArray>& tape() const { return m_tape; }
    double headPosition(); // in frames from the tape's start
    void setHeadPosition(double frames);
    std::uint8_t mode();
    std::uint8_t state();

private:
    void advance();
    double speed() const; // frames a second, signed
    double framesPerSecond() const;
    void setTransport(std::uint8_t mode, std::uint8_t state);
    QByteArray answer(const QByteArray& command);
    QByteArray timecodeBytes() const;
    void post(Event event);

    std::vector<QByteArray> m_tape;
    KQClock m_clock;
    qint64 m_lastUpdate = 0;
    qint64 m_spinUpUntil = 0;
    double m_position = 0;
    qsizetype m_nextFrame = 0;     // first frame the head has not passed
    std::deque<qsizetype> m_queue; // frames passed while streaming, not yet taken
    std::uint8_t m_mode;
    std::uint8_t m_state;
    bool m_plugged = true;
    bool m_bound = false;
    bool m_streaming = false;
    Fault m_fault = Fault::None;
    std::shared_ptr<bool> m_alive;
};

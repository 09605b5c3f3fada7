#pragma once

#include <QByteArray>

#include <functional>
#include <vector>

// One DV camera as the capture engine sees it, whatever carries it (FireWire,
// the virtual camera). The engine binds the first camera it finds, sends AV/C
// transactions to its tape subunit, and drains the whole DV frames the camera
// streams. Every call is made on the main thread; plug events are delivered on
// the main thread as well, never from inside a call of the engine.
class DVDevice {
public:
    enum class Event { Added, Removed };
    using EventHandler = std::function<void(Event)>;

    // Answer of transaction(): 0, or one of these when no response came back.
    static constexpr int NoCamera = -1;
    static constexpr int Timeout = -2;
    static constexpr int BusError = -3;

    virtual ~DVDevice() = default;

    // Binds the first DV camera present; true when one is bound.
    virtual bool bind() = 0;
    virtual void unbind() = 0;
    virtual bool isBound() const = 0;

    // One AV/C transaction: the command frame out, the final response (after
    // any INTERIM) into response. 0 when a response came back, else an error.
    virtual int transaction(const QByteArray& command, QByteArray& response) = 0;

    // The DV stream of the bound camera. takeFrames appends the whole frames
    // received since the last call and answers false when the stream failed
    // (the camera went away, the bus broke); partial frames are never handed out.
    virtual bool startStream() = 0;
    virtual void stopStream() = 0;
    virtual bool takeFrames(std::vector<QByteArray>& frames) = 0;

    void setEventHandler(EventHandler handler) { m_eventHandler = std::move(handler); }

protected:
    void deliver(Event event)
    {
        if (m_eventHandler)
            m_eventHandler(event);
    }

private:
    EventHandler m_eventHandler;
};

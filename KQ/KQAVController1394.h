#pragma once

#include "KQ/KQTransportButtons.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <memory>

class DVDevice;
class KQAVController1394Delegate;

// Drives the tape transport of the first DV camera of a device backend with
// AV/C commands of the tape recorder/player subunit, and reads its transport
// state and timecode. A CONTROL command succeeds only when the camera answers
// ACCEPTED, a STATUS query only when it answers STABLE; anything else (REJECTED,
// NOT IMPLEMENTED, no answer) is a failure. Plug events of the backend unbind
// and bind again, each reported to the delegate on a later pass of the main
// loop: a disconnect after every unbind of a bound camera, a connect after
// every successful bind.
class KQAVController1394 {
public:
    explicit KQAVController1394(std::shared_ptr<DVDevice> device);
    ~KQAVController1394();
    KQAVController1394(const KQAVController1394&) = delete;
    KQAVController1394& operator=(const KQAVController1394&) = delete;

    void setDelegate(KQAVController1394Delegate* delegate) { m_delegate = delegate; }
    bool isConnected() const;
    DVDevice& device() const { return *m_device; }

    bool play();
    bool playPause();
    bool playForwardFast();
    bool playReverseFast();
    bool fastForward();
    bool rewind();
    bool stop();

    bool isPlaying();
    KQTransportButtons transportButtons();
    static KQTransportButtons transportButtonsFor(std::uint8_t mode, std::uint8_t state);

    // BCD, hours in the low byte, frames in the high byte: 01:02:03;04 is
    // 0x04030201. 0 without a camera or when the query fails. The flag bits
    // beside the digits (drop frame, colour frame, binary group) are masked off.
    std::uint32_t currentTimecode();
    std::uint32_t currentTimeHours(unsigned& hours, unsigned& minutes, unsigned& seconds, unsigned& frames);
    static std::uint32_t packTimecode(const QByteArray& response);
    static void unpackTimecode(std::uint32_t packed, unsigned& hours, unsigned& minutes, unsigned& seconds,
                               unsigned& frames);
    void seekTimecode(std::uint32_t packed);
    void seekTime(unsigned hours, unsigned minutes, unsigned seconds, unsigned frames);
    std::uint8_t marker();
    // The recording date under the head, or now without a camera or an answer.
    QDateTime currentRecordingDate();

    // The command frame each transport command sends (for the backends' tests).
    static QByteArray controlFrame(std::uint32_t value);

private:
    void bindToVideoDevice();
    void unbindFromVideoDevice();
    void deviceAdded();
    void deviceRemoved();
    bool simpleControl(std::uint32_t value);
    bool transportMode(std::uint8_t& mode, std::uint8_t& state);
    bool status(const QByteArray& command, QByteArray& response, std::uint8_t opcode);
    void notify(bool connected);

    std::shared_ptr<DVDevice> m_device;
    KQAVController1394Delegate* m_delegate = nullptr;
    std::shared_ptr<bool> m_alive;
};

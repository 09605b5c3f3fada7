#pragma once

#include "KQ/DVDevice.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

struct raw1394_handle;
class QSocketNotifier;
struct udev;
struct udev_monitor;

// A DV camera on the FireWire bus. The camera is the first node whose
// configuration ROM says AV/C with a tape recorder/player subunit; its GUID is
// kept so the same camera is found again after a bus reset. AV/C transactions
// can block for about 200 ms a try, so they run on the backend's own thread:
// STATUS queries are polled there every 50 ms and answered from the latest
// reply, CONTROL commands wait a short while for theirs. libavc1394 keeps its
// replies in one process-wide buffer, so one lock covers every transaction,
// bind and unbind. DV frames are received on a capture thread into a bounded
// queue the main thread drains. Plugging comes from udev's "firewire"
// subsystem on the main thread (an added device one second later).
class KQFireWireDVDevice : public DVDevice {
public:
    static constexpr size_t MaxQueuedFrames = 150; // 6 s of PAL

    KQFireWireDVDevice();
    ~KQFireWireDVDevice() override;

    bool bind() override;
    void unbind() override;
    bool isBound() const override { return m_node >= 0; }
    int transaction(const QByteArray& command, QByteArray& response) override;
    bool startStream() override;
    void stopStream() override;
    bool takeFrames(std::vector<QByteArray>& frames) override;

    qint64 droppedFrames() const { return m_dropped; }

    // The capture thread's frame callback (called by libiec61883).
    int receive(const unsigned char* data, int length, bool complete);

private:
    // The camera's node on the handle's port (preferring the GUID bound
    // before), or -1.
    int findCamera(raw1394_handle* handle, quint64& guid) const;
    int transactNow(const QByteArray& command, QByteArray& response);
    void avcLoop();
    void streamLoop();
    void watchPlugging();

    mutable std::mutex m_busLock; // every libavc1394 / librom1394 call
    raw1394_handle* m_handle = nullptr;
    int m_port = 0;
    int m_node = -1;
    quint64 m_guid = 0;

    // The AV/C thread's work.
    std::mutex m_avcLock;
    std::condition_variable m_avcWake;
    std::map<QByteArray, QByteArray> m_statusAnswers; // query → latest reply (empty: none)
    std::deque<std::pair<QByteArray, std::shared_ptr<std::pair<int, QByteArray>>>> m_controls;
    bool m_stopping = false;
    std::thread m_avcThread;

    // The stream.
    std::mutex m_frameLock;
    std::deque<QByteArray> m_frames;
    std::atomic<bool> m_streaming{false};
    std::atomic<bool> m_streamFailed{false};
    std::atomic<qint64> m_dropped{0};
    std::thread m_streamThread;

    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    std::unique_ptr<QObject> m_context;
    QSocketNotifier* m_notifier = nullptr;
};

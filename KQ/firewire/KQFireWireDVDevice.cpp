/*
 * Drives a real camera over FireWire, with two threads keeping slow bus work away from the caller.
 * One lives as long as the object and carries AV/C commands: transaction() queues controls and
 * reads cached status answers, and avcLoop() does the exchanges through transactNow(). The other
 * runs while streaming and fills a bounded frame queue that takeFrames() empties. m_busLock guards
 * the bound handle, m_avcLock the commands and answers, and m_frameLock the frames. Where the
 * first two are held together, m_busLock is taken first. bind() must succeed before commands or
 * streaming work, and udev events report cameras coming and going.
 */
#include "KQ/firewire/KQFireWireDVDevice.h"

#include "catalog/support/RQLogger.h"

#include <QSocketNotifier>
#include <QTimer>

#include <libavc1394/avc1394.h>
#include <libavc1394/rom1394.h>
#include <libiec61883/iec61883.h>
#include <libraw1394/raw1394.h>
#include <libudev.h>
#include <poll.h>

#include <chrono>
#include <cstring>
#include <future>

namespace {

constexpr auto StatusPollInterval = std::chrono::milliseconds(50);
constexpr auto ControlWait = std::chrono::milliseconds(450);
constexpr int Retries = 1;

// AV/C frames travel as big-endian quadlets.
std::vector<quadlet_t> quadlets(const QByteArray& bytes)
{
    // The length is rounded up to whole quadlets and the rest filled with zeros: 5 bytes take 2
    // quadlets. The first byte lands in the top bits, so 01 20 30 40 becomes 0x01203040.
    std::vector<quadlet_t> q((bytes.size() + 3) / 4, 0);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        q[size_t(i / 4)] |= quadlet_t(std::uint8_t(bytes[i])) << (24 - 8 * (i % 4));
    return q;
}

QByteArray bytesOf(const quadlet_t* q, unsigned count)
{
    QByteArray bytes;
    for (unsigned i = 0; i < count; ++i)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((q[i] >> shift) & 0xFF));
    return bytes;
}

// The C library takes a plain function, so the object travels as the user pointer given to
// iec61883_dv_fb_init.
int receiveFrame(unsigned char* data, int length, int complete, void* device)
{
    return static_cast<KQFireWireDVDevice*>(device)->receive(data, length, complete != 0);
}

} // namespace

KQFireWireDVDevice::KQFireWireDVDevice() : m_context(std::make_unique<QObject>())
{
    m_avcThread = std::thread([this] { avcLoop(); });
    watchPlugging();
}

// The stream thread ends in unbind() and the AV/C thread is joined before the members they use go
// away. The stop flag is set under the lock so that avcLoop() cannot miss it between its check and
// its wait. The notifier goes before the monitor whose descriptor it watches.
KQFireWireDVDevice::~KQFireWireDVDevice()
{
    unbind();
    {
        std::lock_guard lock(m_avcLock);
        m_stopping = true;
    }
    m_avcWake.notify_all();
    m_avcThread.join();
    delete m_notifier;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

void KQFireWireDVDevice::watchPlugging()
{
    m_udev = udev_new();
    m_monitor = m_udev ? udev_monitor_new_from_netlink(m_udev, "udev") : nullptr;
    // Without udev the device still works, but no Added or Removed event is delivered.
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "firewire", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0) {
        RQLogger::appendln(QStringLiteral("FireWire devices are not watched: udev is not available"));
        return;
    }
    m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read, m_context.get());
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_context.get(), [this] {
        udev_device* device = udev_monitor_receive_device(m_monitor);
        if (!device)
            return;
        // The action is copied because its text belongs to the udev device released on the next
        // line.
        const QByteArray action = udev_device_get_action(device);
        udev_device_unref(device);
        if (action == "add") // the camera's ROM is read a moment after it appears
            QTimer::singleShot(1000, m_context.get(), [this] { deliver(Event::Added); });
        else if (action == "remove")
            deliver(Event::Removed);
    });
}

// Answers a node number, or -1 when there is no camera. The first camera found is kept unless a
// later one has the remembered GUID: with cameras at nodes 0 and 2, node 2 wins if its GUID
// matches, otherwise node 0.
int KQFireWireDVDevice::findCamera(raw1394_handle* handle, quint64& guid) const
{
    int found = -1;
    for (int node = 0; node < raw1394_get_nodecount(handle); ++node) {
        // librom1394 wants the bare node number (it refuses a full node id
        // as "invalid node"); libavc1394 adds the bus id itself.
        rom1394_directory directory;
        if (rom1394_get_directory(handle, nodeid_t(node), &directory) < 0)
            continue;
        const bool avc = rom1394_get_node_type(&directory) == ROM1394_NODE_TYPE_AVC;
        rom1394_free_directory(&directory);
        if (!avc || !avc1394_check_subunit_type(handle, nodeid_t(node), AVC1394_SUBUNIT_TYPE_VCR))
            continue;
        const quint64 nodeGuid = rom1394_get_guid(handle, nodeid_t(node));
        // After a bus reset the camera bound before is found again by its GUID.
        if (found < 0 || nodeGuid == m_guid) {
            found = node;
            guid = nodeGuid;
        }
    }
    return found;
}

// Searches the ports in order and keeps the handle of the first one with a camera. A second call
// while bound changes nothing and answers true.
bool KQFireWireDVDevice::bind()
{
    std::lock_guard lock(m_busLock);
    if (m_node >= 0)
        return true;
    raw1394handle_t probe = raw1394_new_handle();
    if (!probe)
        return false; // no FireWire bus on this machine
    raw1394_portinfo ports[16];
    // Just the count is used; an error gives a negative count, so the loop is skipped and the
    // probe released.
    const int portCount = raw1394_get_port_info(probe, ports, 16);
    for (int port = 0; port < portCount; ++port) {
        // A handle stays on the port it was set to: each further port gets its own.
        raw1394handle_t handle = port == 0 ? probe : raw1394_new_handle();
        quint64 guid = 0;
        const int node = handle && raw1394_set_port(handle, port) == 0 ? findCamera(handle, guid) : -1;
        if (node >= 0) {
            // For port 0 the handle is the probe itself, so it must not be destroyed here. On
            // every path all handles but the kept one are released once.
            if (handle != probe)
                raw1394_destroy_handle(probe);
            m_handle = handle;
            m_port = port;
            m_node = node;
            m_guid = guid;
            return true;
        }
        if (handle && handle != probe)
            raw1394_destroy_handle(handle);
    }
    raw1394_destroy_handle(probe);
    return false;
}

void KQFireWireDVDevice::unbind()
{
    // The stream must end before m_node is reset, because its thread reads the node when it
    // starts.
    stopStream();
    std::lock_guard lock(m_busLock);
    m_node = -1;
    if (m_handle)
        raw1394_destroy_handle(m_handle);
    m_handle = nullptr;
    std::lock_guard avc(m_avcLock);
    // Clearing the map discards the old camera's answers and also ends the polling of its queries.
    // m_guid is kept so that bind() can prefer the same camera.
    m_statusAnswers.clear();
}

int KQFireWireDVDevice::transactNow(const QByteArray& command, QByteArray& response)
{
    // The lock is held for the whole exchange, so unbind() cannot destroy the handle during it.
    std::lock_guard lock(m_busLock);
    if (m_node < 0 || !m_handle)
        return NoCamera;
    std::vector<quadlet_t> request = quadlets(command);
    unsigned length = 0;
    quadlet_t* reply = avc1394_transaction_block2(m_handle, nodeid_t(m_node), request.data(),
                                                  int(request.size()), &length, Retries);
    if (!reply)
        return Timeout;
    // Replies come in whole quadlets and are cut to the command's length, but not below 4 bytes,
    // since a transport state answer needs its operand. The bytes are copied before the
    // transaction is closed.
    response = bytesOf(reply, length).left(std::max<qsizetype>(command.size(), 4));
    avc1394_transaction_block_close(m_handle);
    return 0;
}

// STATUS queries are answered from the latest poll, so a silent camera never
// holds up the caller; CONTROL commands wait a little for their answer.
int KQFireWireDVDevice::transaction(const QByteArray& command, QByteArray& response)
{
    if (!isBound())
        return NoCamera;
    std::unique_lock lock(m_avcLock);
    if (!command.isEmpty() && command[0] == char(0x01)) {
        // The first use of a query adds an empty entry, which makes avcLoop() poll it from then
        // on. Until an answer arrives the caller gets Timeout.
        QByteArray& latest = m_statusAnswers[command];
        m_avcWake.notify_all();
        if (latest.isEmpty())
            return Timeout;
        response = latest;
        return 0;
    }
    // The answer is shared because the caller may give up while the AV/C thread still has to write
    // it.
    auto answer = std::make_shared<std::pair<int, QByteArray>>(Timeout, QByteArray());
    m_controls.emplace_back(command, answer);
    m_avcWake.notify_all();
    // The condition variable also wakes for other work, so the caller checks that its own entry,
    // known by its answer pointer, has left the queue.
    auto done = m_avcWake.wait_for(lock, ControlWait, [&] {
        return std::none_of(m_controls.begin(), m_controls.end(),
                            [&](const auto& c) { return c.second == answer; });
    });
    // Giving up does not withdraw the command: it stays queued and may still reach the camera.
    if (!done)
        return Timeout;
    response = answer->second;
    return answer->first;
}

// Waiting controls go out before each round of status queries. The lock is released around every
// bus exchange, so callers can queue commands meanwhile.
void KQFireWireDVDevice::avcLoop()
{
    std::unique_lock lock(m_avcLock);
    while (!m_stopping) {
        while (!m_controls.empty() && !m_stopping) {
            // The entry is copied but stays queued during the exchange. Its removal is what tells
            // the caller that the answer is ready, so the answer must be written first.
            auto [command, answer] = m_controls.front();
            lock.unlock();
            QByteArray response;
            const int result = transactNow(command, response);
            lock.lock();
            *answer = {result, response};
            m_controls.pop_front();
            m_avcWake.notify_all();
        }
        // The queries are copied because the map can change while the lock is released.
        std::vector<QByteArray> queries;
        for (const auto& [query, latest] : m_statusAnswers)
            queries.push_back(query);
        lock.unlock();
        for (const QByteArray& query : queries) {
            QByteArray response;
            const int result = transactNow(query, response);
            std::lock_guard relock(m_avcLock);
            // unbind() may have cleared the map during the exchange, and storing without this
            // check would bring the query back. A failed poll stores an empty answer, so the
            // caller sees Timeout instead of an outdated state.
            if (m_statusAnswers.count(query))
                m_statusAnswers[query] = result == 0 ? response : QByteArray();
        }
        lock.lock();
        // A control command or the stop flag ends the pause early; a new status query waits for
        // the next round.
        m_avcWake.wait_for(lock, StatusPollInterval, [this] { return m_stopping || !m_controls.empty(); });
    }
}

bool KQFireWireDVDevice::startStream()
{
    if (!isBound() || m_streaming)
        return isBound();
    m_streamFailed = false;
    m_streaming = true;
    m_streamThread = std::thread([this] { streamLoop(); });
    return true;
}

// The thread is joined before the queue is cleared, so no late frame can slip in afterwards. The
// join may wait for the poll in streamLoop() to time out.
void KQFireWireDVDevice::stopStream()
{
    m_streaming = false;
    if (m_streamThread.joinable())
        m_streamThread.join();
    std::lock_guard lock(m_frameLock);
    m_frames.clear();
}

void KQFireWireDVDevice::streamLoop()
{
    raw1394handle_t handle = raw1394_new_handle();
    // A full node id has the local bus number in its upper ten bits: node 2 becomes 0xFFC2.
    const nodeid_t camera = nodeid_t(m_node | 0xFFC0);
    int oplug = -1, iplug = -1, bandwidth = 0, channel = -1;
    iec61883_dv_fb_t receiver = nullptr;
    if (handle && raw1394_set_port(handle, m_port) == 0)
        channel =
            iec61883_cmp_connect(handle, camera, &oplug, raw1394_get_local_id(handle), &iplug, &bandwidth);
    if (channel < 0)
        channel = 63; // the broadcast channel cameras fall back to
    if (handle)
        receiver = iec61883_dv_fb_init(handle, receiveFrame, this);
    if (!receiver || iec61883_dv_fb_start(receiver, channel) < 0) {
        // Failures on this thread surface at the next takeFrames(), which then answers false.
        m_streamFailed = true;
    } else {
        pollfd fd{raw1394_get_fd(handle), POLLIN, 0};
        while (m_streaming && !m_streamFailed) {
            // The timeout lets the loop notice stopStream() within about 100 ms even when no data
            // comes. raw1394_loop_iterate calls receiveFrame on this thread.
            const int ready = ::poll(&fd, 1, 100);
            if (ready > 0 && raw1394_loop_iterate(handle) != 0)
                m_streamFailed = true;
        }
    }
    // The receiver is closed first because it works on the handle destroyed below.
    if (receiver)
        iec61883_dv_fb_close(receiver);
    if (handle) {
        iec61883_cmp_disconnect(handle, camera, oplug, raw1394_get_local_id(handle), iplug, channel,
                                bandwidth);
        raw1394_destroy_handle(handle);
    }
}

int KQFireWireDVDevice::receive(const unsigned char* data, int length, bool complete)
{
    if (!complete)
        return 0; // a frame with missing packets is dropped whole
    std::lock_guard lock(m_frameLock);
    // When the reader falls behind, the oldest frame gives way, which bounds memory and keeps the
    // picture current.
    if (m_frames.size() >= MaxQueuedFrames) {
        m_frames.pop_front();
        ++m_dropped;
    }
    m_frames.emplace_back(reinterpret_cast<const char*>(data), length);
    return 0;
}

bool KQFireWireDVDevice::takeFrames(std::vector<QByteArray>& frames)
{
    {
        std::lock_guard lock(m_frameLock);
        for (QByteArray& frame : m_frames)
            frames.push_back(std::move(frame));
        m_frames.clear();
    }
    // Frames received before a failure are still handed over, even when the answer is false.
    return !m_streamFailed;
}

// A libraw1394 with one DV camera on one bus, for the FireWire backend's test.
// It answers the calls libavc1394, librom1394, libiec61883 and the backend
// make: handles and ports, node ids, configuration ROM and plug register
// reads, locks, FCP commands (written to the camera's FCP command register)
// with their responses delivered to the handle's FCP handler from
// raw1394_loop_iterate, and isochronous receive of the camera's DV stream as
// CIP packets of six DIF blocks. Quadlets travel in bus (big-endian) order.

#include "tests/support/fakeraw1394/FakeRaw1394.h"

#include <libraw1394/raw1394.h>

#include <arpa/inet.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr nodeaddr_t CSRBase = 0xFFFFF0000000ULL;
constexpr nodeaddr_t FCPCommand = CSRBase + 0xB00;
constexpr nodeaddr_t ConfigROM = CSRBase + 0x400;
// The ROM carries this as its fourth and fifth quadlets, 0x08004601 and 0x04A1B2C3. Its top 24
// bits match the vendor entry 0x03080046 in the root directory.
constexpr std::uint64_t CameraGuid = 0x0800460104A1B2C3ULL;
// A PAL frame lasts 40 ms, so the stream runs at four times real speed.
constexpr auto FramePace = std::chrono::milliseconds(10);

// State shared by all handles and by the test's control functions. The member functions do not
// lock, so the caller must already hold the lock.
struct Bus {
    std::mutex lock;
    bool cameraPresent = true;
    std::vector<std::vector<unsigned char>> tape;
    size_t next = 0; // the tape frame sent next
    // Hours, minutes, seconds, frames.
    int timecode[4] = {0, 0, 0, 0};
    bool rejectsControls = false;
    bool interim = false; // CONTROL commands are answered INTERIM first
    std::uint8_t transportOpcode = 0xC4;
    std::uint8_t transportOperand = 0x60;
    std::vector<unsigned char> lastCommand;
    int responsesDelivered = 0;
    int framesSent = 0;
    // Registers by node (0 camera, 1 local) and address, in bus order.
    std::map<std::pair<int, nodeaddr_t>, quadlet_t> registers;

    int cameraPort = 0; // of the two ports; the other holds the computer alone

    bool cameraOn(int port) const { return cameraPresent && port == cameraPort; }
    int nodeCount(int port) const { return cameraOn(port) ? 2 : 1; }
    // The computer has the highest node number: 1 beside the camera, 0 when alone. Its number
    // therefore changes when the camera comes or goes.
    int localNode(int port) const { return nodeCount(port) - 1; }
    // The device a node number names now on a port: 0 the camera, 1 the computer.
    int deviceOf(int port, nodeid_t node) const
    {
        // The low six bits of a node id are the node number; the bits above name the bus. With the
        // camera plugged in, 0xFFC1 gives device 1; without it, 0xFFC0 does. That way registers
        // stay with their device when nodes are renumbered.
        const int n = node & 0x3F;
        if (port < 0 || n >= nodeCount(port))
            return -1;
        return cameraOn(port) ? n : 1;
    }
};

Bus& bus()
{
    // Initialised once even when threads race for it, and never deleted, so threads still running
    // at exit can use it.
    static Bus* b = [] {
        auto* fresh = new Bus;
        // Stores host-order quadlets in bus order, four bytes apart, so quadlet 2 lies at
        // ConfigROM + 8.
        auto rom = [&](int device, std::vector<quadlet_t> quadlets) {
            for (size_t i = 0; i < quadlets.size(); ++i)
                fresh->registers[{device, ConfigROM + 4 * i}] = htonl(quadlets[i]);
        };
        // Bus info block, root directory (vendor, capabilities, unit
        // directory one quadlet on), unit directory (AV/C: 0x00A02D, 0x010001).
        rom(0, {0x04040000, 0x31333934, 0xE0FF8112, quadlet_t(CameraGuid >> 32), quadlet_t(CameraGuid),
                0x00030000, 0x03080046, 0x0C0083C0, 0xD1000001, 0x00020000, 0x1200A02D, 0x13010001});
        // The computer: a root directory without units.
        rom(1,
            {0x04040000, 0x31333934, 0xF000A002, 0x00112233, 0x44556677, 0x00020000, 0x03001122, 0x0C0083C0});
        // Output master plug (broadcast channel 63, one plug) and its plug:
        // on line, channel 63, S100, 122-quadlet payload.
        fresh->registers[{0, CSRBase + 0x900}] = htonl(0x3F000001);
        fresh->registers[{0, CSRBase + 0x904}] = htonl(0x803F007A);
        // The computer's input master plug and plug.
        fresh->registers[{1, CSRBase + 0x980}] = htonl(0x80000001);
        fresh->registers[{1, CSRBase + 0x984}] = htonl(0x80000000);
        // Isochronous resources of the IRM (the computer).
        fresh->registers[{1, CSRBase + 0x220}] = htonl(4915);
        fresh->registers[{1, CSRBase + 0x224}] = htonl(0xFFFFFFFF);
        // The clear lowest bit marks channel 63 as taken, which is the channel the camera's output
        // plug names.
        fresh->registers[{1, CSRBase + 0x228}] = htonl(0xFFFFFFFE);
        return fresh;
    }();
    return *b;
}

// Packs two decimal digits into one byte for values 0 to 99, so 59 becomes 0x59.
std::uint8_t bcd(int value)
{
    return std::uint8_t((value / 10) << 4 | (value % 10));
}

} // namespace

// Completes the type that the library's header leaves opaque. Responses and stream state belong to
// one handle; the camera itself is in Bus.
struct raw1394_handle {
    int port = -1;
    void* userdata = nullptr;
    int fd = -1; // readable while an FCP response waits or the stream runs
    fcp_handler_t fcpHandler = nullptr;
    bool fcpListening = false;
    std::deque<std::vector<unsigned char>> responses;
    raw1394_iso_recv_handler_t isoHandler = nullptr;
    bool isoRunning = false;
    std::chrono::steady_clock::time_point nextFrame;
    // Counts the packets sent; handlers get it modulo 8000, the number of bus cycles in a second.
    unsigned cycle = 0;
};

namespace {

// Adds to the eventfd counter, which makes the descriptor readable for poll until drain resets it.
void wake(raw1394handle_t handle)
{
    const std::uint64_t one = 1;
    if (::write(handle->fd, &one, sizeof one) < 0)
        errno = 0;
}

// One read resets the counter however many wakes came before. The descriptor is non-blocking, so
// draining an idle handle returns at once, and errno is cleared of the EAGAIN.
void drain(raw1394handle_t handle)
{
    std::uint64_t count = 0;
    if (::read(handle->fd, &count, sizeof count) < 0)
        errno = 0;
}

// The camera's tape subunit answering one AV/C command frame.
std::vector<unsigned char> answer(Bus& b, const std::vector<unsigned char>& command)
{
    // The response starts as an echo of the command, so operands not set below go back unchanged.
    std::vector<unsigned char> r = command;
    // Padding to four bytes and returning here lets the code below read bytes 0 to 3 without
    // further checks.
    if (r.size() < 4) {
        r.resize(4, 0xFF);
        r[0] = 0x08;
        return r;
    }
    const std::uint8_t type = command[0], subunit = command[1], opcode = command[2];
    r[0] = 0x08; // NOT IMPLEMENTED unless known
    if (type == 0x01 && subunit == 0xFF && opcode == 0x31) {
        // SUBUNIT INFO: page 0 lists one tape recorder/player (type 4, id 0).
        r[0] = 0x0C;
        // Bits 4 to 6 of the operand are the page: 0x07 asks for page 0 and gets the recorder
        // entry, 0x17 asks for page 1 and gets only 0xFF.
        const bool first = ((command[3] >> 4) & 0x07) == 0;
        for (size_t i = 4; i < r.size(); ++i)
            r[i] = first && i == 4 ? 0x20 : 0xFF;
    } else if (subunit == 0x20 && type == 0x01 && opcode == 0xD0) {
        // The answer carries the current transport state in place of the queried opcode and
        // operand, so a playing camera returns 0xC3 0x75.
        r[0] = 0x0C;
        r[2] = b.transportOpcode;
        r[3] = b.transportOperand;
    } else if (subunit == 0x20 && type == 0x01 && opcode == 0x51 && r.size() >= 8) {
        // Timecode goes out frames first, in BCD: 01:02:03:04 becomes the bytes 04 03 02 01. A
        // command shorter than eight bytes has no room for it and stays NOT IMPLEMENTED.
        r[0] = 0x0C;
        r[4] = bcd(b.timecode[3]);
        r[5] = bcd(b.timecode[2]);
        r[6] = bcd(b.timecode[1]);
        r[7] = bcd(b.timecode[0]);
    } else if (subunit == 0x20 && type == 0x00 && (opcode == 0xC3 || opcode == 0xC4 || opcode == 0xC2)) {
        if (b.rejectsControls) {
            // A rejected command leaves the transport as it was.
            r[0] = 0x0A;
        } else {
            // An accepted command takes effect at once, so the next status query and playing
            // already see the new transport.
            r[0] = 0x09;
            b.transportOpcode = opcode;
            b.transportOperand = command[3];
        }
    }
    return r;
}

// Call with the bus lock held. Only forward play, 0xC3 0x75, streams. The check for an empty tape
// also keeps sendFrame from taking a remainder by zero.
bool playing(const Bus& b, int port)
{
    return b.cameraOn(port) && b.transportOpcode == 0xC3 && b.transportOperand == 0x75 && !b.tape.empty();
}

// One frame of the stream as CIP packets of six DIF blocks, then an empty one.
int sendFrame(raw1394handle_t handle)
{
    // The frame and channel are copied under the lock and the handler is called without it. The
    // mutex is not recursive, so a handler that called back into a locking function here would
    // otherwise deadlock.
    std::vector<unsigned char> frame;
    int channel = 63;
    {
        Bus& b = bus();
        std::lock_guard lock(b.lock);
        if (!playing(b, handle->port))
            return 0;
        frame = b.tape[b.next];
        b.next = (b.next + 1) % b.tape.size();
        const quadlet_t plug = b.registers[{0, CSRBase + 0x904}];
        // The channel is in bits 16 to 21 of the plug: 0x803F007A gives 0x3F, which is 63.
        channel = int((ntohl(plug) >> 16) & 0x3F);
    }
    // A PAL frame is 144000 bytes and makes 300 packets; an NTSC frame of 120000 bytes makes 250.
    const bool pal = frame.size() == 144000;
    unsigned char packet[488];
    // The 0x78 is the data block size of 120 quadlets, or 480 bytes. The top bit of the sixth byte
    // tells 50-field from 60-field video, and the closing 0xFFFF means no timestamp.
    const unsigned char cip[8] = {0x00, 0x78, 0x00, 0x00, 0x80, std::uint8_t(pal ? 0x80 : 0x00), 0xFF, 0xFF};
    std::memcpy(packet, cip, sizeof cip);
    for (size_t at = 0; at + 480 <= frame.size(); at += 480) {
        std::memcpy(packet + 8, frame.data() + at, 480);
        const raw1394_iso_disposition d =
            handle->isoHandler(handle, packet, 488, std::uint8_t(channel), 1, 0, handle->cycle++ % 8000, 0);
        if (d == RAW1394_ISO_ERROR)
            return -1;
        // A handler that stops midway ends the stream. The frame is not counted as sent, though
        // the tape has already moved past it.
        if (d == RAW1394_ISO_STOP) {
            handle->isoRunning = false;
            return 0;
        }
    }
    handle->isoHandler(handle, packet, 8, std::uint8_t(channel), 1, 0, handle->cycle++ % 8000, 0);
    std::lock_guard lock(bus().lock);
    ++bus().framesSent;
    return 0;
}

} // namespace

extern "C" {

raw1394handle_t raw1394_new_handle(void)
{
    auto* handle = new raw1394_handle;
    // The counter starts at zero, so a new handle is not readable until something wakes it.
    handle->fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return handle;
}

raw1394handle_t raw1394_new_handle_on_port(int port)
{
    raw1394handle_t handle = raw1394_new_handle();
    handle->port = port;
    return handle;
}

void raw1394_destroy_handle(raw1394handle_t handle)
{
    if (!handle)
        return;
    ::close(handle->fd);
    delete handle;
}

int raw1394_get_fd(raw1394handle_t handle)
{
    return handle->fd;
}

void raw1394_set_userdata(raw1394handle_t handle, void* data)
{
    handle->userdata = data;
}

void* raw1394_get_userdata(raw1394handle_t handle)
{
    return handle->userdata;
}

// Fills at most maxports entries but returns 2 in any case, so a caller can ask for the count with
// no array.
int raw1394_get_port_info(raw1394handle_t, struct raw1394_portinfo* pinf, int maxports)
{
    std::lock_guard lock(bus().lock);
    for (int port = 0; port < std::min(maxports, 2) && pinf; ++port) {
        pinf[port].nodes = bus().nodeCount(port);
        std::snprintf(pinf[port].name, sizeof pinf[port].name, "fake-ohci%d", port);
    }
    return 2;
}

// A handle is set to one port once, as the kernel's are.
int raw1394_set_port(raw1394handle_t handle, int port)
{
    // Naming the same port again succeeds. A port outside 0 and 1 gives ESRCH, a change to the
    // other port EBUSY.
    if (port < 0 || port > 1 || (handle->port >= 0 && handle->port != port)) {
        errno = port < 0 || port > 1 ? ESRCH : EBUSY;
        return -1;
    }
    handle->port = port;
    return 0;
}

int raw1394_get_nodecount(raw1394handle_t handle)
{
    std::lock_guard lock(bus().lock);
    return bus().nodeCount(handle->port);
}

nodeid_t raw1394_get_local_id(raw1394handle_t handle)
{
    std::lock_guard lock(bus().lock);
    // 0xFFC0 is the local bus with node 0, so the computer is 0xFFC1 beside the camera and 0xFFC0
    // alone.
    return nodeid_t(0xFFC0 | bus().localNode(handle->port));
}

nodeid_t raw1394_get_irm_id(raw1394handle_t handle)
{
    // The computer is the resource manager, which is why the bandwidth and channel registers are
    // stored under device 1.
    return raw1394_get_local_id(handle);
}

int raw1394_read(raw1394handle_t handle, nodeid_t node, nodeaddr_t addr, size_t length, quadlet_t* buffer)
{
    Bus& b = bus();
    std::lock_guard lock(b.lock);
    const int device = b.deviceOf(handle->port, node);
    if (device < 0 || length % 4 != 0) {
        errno = EIO;
        return -1;
    }
    for (size_t i = 0; i < length / 4; ++i) {
        const auto found = b.registers.find({device, addr + 4 * i});
        // An address without a register fails the whole read, though earlier quadlets may already
        // be in the buffer.
        if (found == b.registers.end()) {
            errno = EIO; // address error
            return -1;
        }
        buffer[i] = found->second;
    }
    return 0;
}

int raw1394_write(raw1394handle_t handle, nodeid_t node, nodeaddr_t addr, size_t length, quadlet_t* data)
{
    Bus& b = bus();
    std::lock_guard lock(b.lock);
    const int device = b.deviceOf(handle->port, node);
    if (device < 0) {
        errno = EIO;
        return -1;
    }
    if (addr == FCPCommand) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(data);
        if (device != 0)
            return 0; // the computer takes no AV/C commands: no response comes
        // Recorded even when the handle is not listening, so the test sees each command that
        // reached the camera.
        b.lastCommand.assign(bytes, bytes + length);
        if (handle->fcpListening) {
            // Only CONTROL commands, type 0x00, get the INTERIM answer. It is queued ahead of the
            // final one, and one wake serves both because the descriptor stays readable until the
            // queue is empty.
            if (b.interim && length > 0 && bytes[0] == 0x00) {
                std::vector<unsigned char> interim = b.lastCommand;
                interim[0] = 0x0F;
                handle->responses.push_back(interim);
            }
            handle->responses.push_back(answer(b, b.lastCommand));
            wake(handle);
        }
        return 0;
    }
    for (size_t i = 0; i < length / 4; ++i)
        b.registers[{device, addr + 4 * i}] = data[i];
    return 0;
}

int raw1394_lock(raw1394handle_t handle, nodeid_t node, nodeaddr_t addr, unsigned int extcode, quadlet_t data,
                 quadlet_t arg, quadlet_t* result)
{
    Bus& b = bus();
    std::lock_guard lock(b.lock);
    const int device = b.deviceOf(handle->port, node);
    const auto found = b.registers.find({device, addr});
    if (device < 0 || found == b.registers.end() || extcode != 2 /* compare and swap */) {
        errno = EIO;
        return -1;
    }
    // The old value is returned whether or not the swap happens; the caller compares it with arg
    // to learn the outcome. Adding a connection to the output plug, for example, swaps 0x803F007A
    // for 0x813F007A. All three values are in bus order.
    if (result)
        *result = found->second;
    if (found->second == arg)
        found->second = data;
    return 0;
}

fcp_handler_t raw1394_set_fcp_handler(raw1394handle_t handle, fcp_handler_t handler)
{
    const fcp_handler_t old = handle->fcpHandler;
    handle->fcpHandler = handler;
    return old;
}

int raw1394_start_fcp_listen(raw1394handle_t handle)
{
    handle->fcpListening = true;
    return 0;
}

int raw1394_stop_fcp_listen(raw1394handle_t handle)
{
    handle->fcpListening = false;
    // Undelivered answers are dropped, so a later listen does not begin with stale ones.
    handle->responses.clear();
    return 0;
}

// Handles one event per call: a waiting response first, otherwise one stream frame, otherwise it
// just clears the wake.
int raw1394_loop_iterate(raw1394handle_t handle)
{
    std::vector<unsigned char> response;
    {
        std::lock_guard lock(bus().lock);
        if (!handle->responses.empty()) {
            response = std::move(handle->responses.front());
            handle->responses.pop_front();
        }
    }
    if (!response.empty()) {
        // The descriptor stays readable while more responses wait or the stream runs, so a poll
        // loop comes back for them.
        if (handle->responses.empty() && !handle->isoRunning)
            drain(handle);
        if (handle->fcpHandler) {
            {
                std::lock_guard lock(bus().lock);
                ++bus().responsesDelivered;
            }
            // Called without the lock, because the handler may send its next command through
            // raw1394_write, which takes it.
            handle->fcpHandler(handle, nodeid_t(0xFFC0), 1, response.size(), response.data());
        }
        return 0;
    }
    if (handle->isoRunning && handle->isoHandler) {
        std::this_thread::sleep_until(handle->nextFrame);
        // Counting from the previous deadline rather than from now lets a late caller catch up
        // instead of drifting.
        handle->nextFrame += FramePace;
        return sendFrame(handle);
    }
    // Also quiets a descriptor left readable by a stream that has since stopped.
    drain(handle);
    return 0;
}

int raw1394_iso_recv_init(raw1394handle_t handle, raw1394_iso_recv_handler_t handler, unsigned int,
                          unsigned int, unsigned char, enum raw1394_iso_dma_recv_mode, int)
{
    // Only the handler is kept; buffer sizes, channel and speed have no effect, as the channel
    // comes from the camera's plug.
    handle->isoHandler = handler;
    return 0;
}

int raw1394_iso_recv_start(raw1394handle_t handle, int, int, int)
{
    handle->isoRunning = true;
    // The first frame is due at once. The wake that follows is not drained while the stream runs,
    // so poll keeps reporting the handle.
    handle->nextFrame = std::chrono::steady_clock::now();
    wake(handle);
    return 0;
}

int raw1394_iso_recv_flush(raw1394handle_t)
{
    return 0;
}

void raw1394_iso_stop(raw1394handle_t handle)
{
    handle->isoRunning = false;
}

void raw1394_iso_shutdown(raw1394handle_t handle)
{
    handle->isoRunning = false;
    // Without a handler, raw1394_loop_iterate sends no frames until raw1394_iso_recv_init is
    // called again.
    handle->isoHandler = nullptr;
}

// Sending is not part of this camera's bus.
int raw1394_iso_xmit_init(raw1394handle_t, raw1394_iso_xmit_handler_t, unsigned int, unsigned int,
                          unsigned char, enum raw1394_iso_speed, int)
{
    errno = ENOSYS;
    return -1;
}

int raw1394_iso_xmit_start(raw1394handle_t, int, int)
{
    errno = ENOSYS;
    return -1;
}

int raw1394_iso_xmit_sync(raw1394handle_t)
{
    return 0;
}

int raw1394_start_async_send(raw1394handle_t, size_t, size_t, unsigned int, quadlet_t*, unsigned long)
{
    errno = ENOSYS;
    return -1;
}

int raw1394_arm_register(raw1394handle_t, nodeaddr_t, size_t, byte_t*, octlet_t, arm_options_t, arm_options_t,
                         arm_options_t)
{
    return 0;
}

int raw1394_arm_unregister(raw1394handle_t, nodeaddr_t)
{
    return 0;
}

int raw1394_bandwidth_modify(raw1394handle_t, unsigned int, enum raw1394_modify_mode)
{
    // Reports success but leaves the bandwidth register unchanged; registers change only through
    // raw1394_write and raw1394_lock.
    return 0;
}

int raw1394_channel_modify(raw1394handle_t, unsigned int, enum raw1394_modify_mode)
{
    return 0;
}

// --- What the test tells the camera.

void fake1394_set_camera_present(int present)
{
    std::lock_guard lock(bus().lock);
    // Nodes are renumbered from the next lookup on. The camera's registers and transport keep
    // their values while it is out.
    bus().cameraPresent = present != 0;
}

void fake1394_set_camera_port(int port)
{
    std::lock_guard lock(bus().lock);
    bus().cameraPort = port;
}

void fake1394_set_interim(int interim)
{
    std::lock_guard lock(bus().lock);
    bus().interim = interim != 0;
}

void fake1394_set_tape(const unsigned char* frames, size_t frameSize, size_t count)
{
    std::lock_guard lock(bus().lock);
    // The frames are copied, so the caller may free its buffer. The position goes back to 0
    // because the old one could lie beyond the end of a shorter tape.
    bus().tape.clear();
    for (size_t i = 0; i < count; ++i)
        bus().tape.emplace_back(frames + i * frameSize, frames + (i + 1) * frameSize);
    bus().next = 0;
}

void fake1394_set_timecode(int hours, int minutes, int seconds, int frames)
{
    std::lock_guard lock(bus().lock);
    const int t[4] = {hours, minutes, seconds, frames};
    std::memcpy(bus().timecode, t, sizeof t);
}

void fake1394_set_rejects_controls(int rejects)
{
    std::lock_guard lock(bus().lock);
    bus().rejectsControls = rejects != 0;
}

int fake1394_transport(void)
{
    std::lock_guard lock(bus().lock);
    return bus().transportOpcode << 8 | bus().transportOperand;
}

size_t fake1394_last_command(unsigned char* out, size_t max)
{
    std::lock_guard lock(bus().lock);
    // Copies at most max bytes but returns the full length, so a result above max means the copy
    // was cut short. Before any command it is 0.
    const size_t n = std::min(max, bus().lastCommand.size());
    std::memcpy(out, bus().lastCommand.data(), n);
    return bus().lastCommand.size();
}

int fake1394_responses_delivered(void)
{
    std::lock_guard lock(bus().lock);
    return bus().responsesDelivered;
}

int fake1394_frames_sent(void)
{
    std::lock_guard lock(bus().lock);
    return bus().framesSent;
}

unsigned fake1394_output_plug(void)
{
    std::lock_guard lock(bus().lock);
    const quadlet_t plug = bus().registers[{0, CSRBase + 0x904}];
    return ntohl(plug);
}

} // extern "C"

/*
 * Plays a list of DV frames as if a camera were running a tape. No thread or timer moves the tape:
 * calls that query or change the transport first bring the head up to the clock's time with
 * advance(), which also queues the frames passed. Commands arrive through transaction(), are
 * decoded in answer() and end in setTransport(), while takeFrames() empties the queue. The camera
 * must be bound before commands or streaming work, and injected faults alter the answers and
 * frames on their way out, not the motion of the tape.
 */
#include "KQ/KQVirtualDVDevice.h"

#include "KQ/KQAVC.h"
#include "media/RQDVFrameParser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

using namespace KQAVC;

namespace {

// Both factors multiply play speed: on a 25 frames/s tape shuttling covers 250 frames a second and
// winding 750.
constexpr double ShuttleFactor = 10;
constexpr double WindFactor = 30;
// A stopped transport takes this long to lace the tape and reach play speed.
constexpr qint64 SpinUpMs = 300;

// Byte 3 of the header block: bit 7 (DSF) is set for 625/50 (PAL).
qsizetype frameSizeAt(const QByteArray& bytes, qsizetype at)
{
    // Zero tells splitFrames that no further header can be read, which ends its loop.
    if (bytes.size() - at < 4)
        return 0;
    return (static_cast<std::uint8_t>(bytes[at + 3]) & 0x80) ? RQDVFrameParser::PALFrameSize
                                                             : RQDVFrameParser::NTSCFrameSize;
}

} // namespace

// The transport starts stopped at frame 0. Taking the clock's time here keeps the first advance()
// from counting time before the device existed.
KQVirtualDVDevice::KQVirtualDVDevice(std::vector<QByteArray> tape, KQClock clock)
    : m_tape(std::move(tape)), m_clock(std::move(clock)), m_mode(WindOpcode), m_state(Stop),
      m_alive(std::make_shared<bool>(true))
{
    m_lastUpdate = m_clock();
}

KQVirtualDVDevice::~KQVirtualDVDevice()
{
    *m_alive = false;
}

// Each frame's own header gives the step to the next, so a wrong size would misplace every later
// header. A cut-off frame at the end is left out: 250000 bytes of NTSC, at 120000 a frame, give
// two frames.
std::vector<QByteArray> KQVirtualDVDevice::splitFrames(const QByteArray& bytes)
{
    std::vector<QByteArray> frames;
    qsizetype at = 0;
    while (const qsizetype size = frameSizeAt(bytes, at)) {
        if (bytes.size() - at < size)
            break;
        frames.push_back(bytes.mid(at, size));
        at += size;
    }
    return frames;
}

std::unique_ptr<KQVirtualDVDevice> KQVirtualDVDevice::fromPath(const QString& fileOrFolder, QString* error,
                                                               KQClock clock)
{
    QStringList files;
    const QFileInfo info(fileOrFolder);
    if (info.isDir()) {
        const QDir dir(fileOrFolder);
        for (const QString& name : dir.entryList({QStringLiteral("*.dv")}, QDir::Files, QDir::Name))
            files << dir.filePath(name);
    } else {
        files << fileOrFolder;
    }
    // Files that cannot be opened are skipped; the call fails only when no file yields a whole
    // frame.
    std::vector<QByteArray> tape;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (QByteArray& frame : splitFrames(file.readAll()))
            tape.push_back(std::move(frame));
    }
    if (tape.empty()) {
        if (error)
            *error = QStringLiteral("No DV frames in %1").arg(fileOrFolder);
        return nullptr;
    }
    return std::make_unique<KQVirtualDVDevice>(std::move(tape), std::move(clock));
}

bool KQVirtualDVDevice::bind()
{
    m_bound = m_plugged;
    return m_bound;
}

// Unbinding ends the stream and discards queued frames but leaves the transport as it is, so a
// playing tape keeps moving.
void KQVirtualDVDevice::unbind()
{
    stopStream();
    m_bound = false;
}

// The first frame sets the rate for the whole tape.
double KQVirtualDVDevice::framesPerSecond() const
{
    if (!m_tape.empty() && m_tape.front().size() == RQDVFrameParser::NTSCFrameSize)
        return 30000.0 / 1001.0;
    return 25.0;
}

// A pause is play mode with a state that falls to the default, so the head stands still without
// leaving play mode.
double KQVirtualDVDevice::speed() const
{
    const double fps = framesPerSecond();
    if (m_mode == PlayOpcode) {
        switch (m_state) {
        case Forward:
            return fps;
        case FastestForward:
            return fps * ShuttleFactor;
        case FastestReverse:
            return -fps * ShuttleFactor;
        default:
            return 0;
        }
    }
    if (m_mode == WindOpcode && m_state == Forward)
        return fps * WindFactor;
    if (m_mode == WindOpcode && m_state == Rewind)
        return -fps * WindFactor;
    return 0;
}

// Moves the head to the clock's time. Frames the head passes while playing at
// normal speed with the stream on are queued for takeFrames; at either end of
// the tape the transport stops as a camera's does.
void KQVirtualDVDevice::advance()
{
    const qint64 now = m_clock();
    // Time before the end of the spin-up does not count. With play pressed at 1000 ms the spin-up
    // ends at 1300, so an update at 1200 moves nothing and one at 1500 counts 200 ms, or 5 frames
    // at 25 frames/s.
    const double elapsed = std::max<qint64>(0, now - std::max(m_lastUpdate, m_spinUpUntil)) / 1000.0;
    m_lastUpdate = now;
    const double end = static_cast<double>(m_tape.size());
    const double v = speed();
    m_position = std::clamp(m_position + v * elapsed, 0.0, end);
    const auto head = static_cast<qsizetype>(std::floor(m_position));
    if (m_mode == PlayOpcode && m_state == Forward && m_streaming) {
        // A frame counts as passed once the head has left it: moving from 2.4 to 5.1 queues frames
        // 2, 3 and 4.
        for (qsizetype i = m_nextFrame; i < head; ++i)
            m_queue.push_back(i);
    }
    // This follows the head in every mode, so frames passed while winding, shuttling or not
    // streaming are not delivered later.
    m_nextFrame = head;
    // The direction matters: a tape at frame 0 may still play forward, and one at its end may
    // still rewind.
    if ((v > 0 && m_position >= end) || (v < 0 && m_position <= 0)) {
        m_mode = WindOpcode;
        m_state = Stop;
    }
}

double KQVirtualDVDevice::headPosition()
{
    advance();
    return m_position;
}

// The old motion is settled before the jump, and m_nextFrame jumps too, so the frames skipped over
// are not queued.
void KQVirtualDVDevice::setHeadPosition(double frames)
{
    advance();
    m_position = std::clamp(frames, 0.0, static_cast<double>(m_tape.size()));
    m_nextFrame = static_cast<qsizetype>(std::floor(m_position));
}

std::uint8_t KQVirtualDVDevice::mode()
{
    advance();
    return m_mode;
}

std::uint8_t KQVirtualDVDevice::state()
{
    advance();
    return m_state;
}

// Time already elapsed is counted at the old speed before the mode changes. Resuming from pause or
// shuttle stays within play mode and needs no new spin-up.
void KQVirtualDVDevice::setTransport(std::uint8_t mode, std::uint8_t state)
{
    advance();
    if (mode == PlayOpcode && m_mode != PlayOpcode)
        m_spinUpUntil = m_clock() + SpinUpMs;
    m_mode = mode;
    m_state = state;
}

// The length check also protects answer(), which reads bytes 0 and 2 unconditionally.
int KQVirtualDVDevice::transaction(const QByteArray& command, QByteArray& response)
{
    if (!m_bound)
        return NoCamera;
    if (m_fault == Fault::Silent || command.size() < 3)
        return Timeout;
    response = answer(command);
    return 0;
}

QByteArray KQVirtualDVDevice::timecodeBytes() const
{
    QByteArray bytes(4, char(0xFF));
    if (m_tape.empty())
        return bytes;
    // At the end of the tape the position equals the frame count, one past the last index, so the
    // last frame's timecode is used.
    const qsizetype index = std::min<qsizetype>(static_cast<qsizetype>(m_position), m_tape.size() - 1);
    QByteArray frame = m_tape[index];
    // The first TIME CODE pack of the subcode, copied as the camera sends it
    // (the drop-frame and colour-frame bits included).
    for (int block = 1; block <= 2; ++block)
        for (int i = 0; i < 6; ++i) {
            // Blocks 1 and 2 hold the subcode: 80 bytes each, with six 8-byte groups whose packs
            // start at byte 6. Block 1, group 2 is thus at 80 + 6 + 16 = 102. If none matches, the
            // four bytes stay 0xFF.
            const auto* pack =
                reinterpret_cast<const std::uint8_t*>(frame.constData()) + block * 80 + 6 + 8 * i;
            if (pack[0] == RQDVFrameParser::TimecodePackID) {
                for (int k = 0; k < 4; ++k)
                    bytes[k] = static_cast<char>(pack[1 + k]);
                return bytes;
            }
        }
    return bytes;
}

QByteArray KQVirtualDVDevice::answer(const QByteArray& command)
{
    QByteArray response = command;
    const auto type = static_cast<std::uint8_t>(command[0]);
    const auto opcode = static_cast<std::uint8_t>(command[2]);
    const std::uint8_t operand = command.size() > 3 ? static_cast<std::uint8_t>(command[3]) : 0;
    // The response starts as a copy of the command, so replacing byte 0 is enough to echo it with
    // a result code.
    auto code = [&](std::uint8_t c) {
        response[0] = static_cast<char>(c);
        return response;
    };
    if (m_fault == Fault::Reject)
        return code(Rejected);
    if (type == Status && opcode == TransportStateOpcode) {
        advance();
        // The answer carries the mode in place of the opcode and the state as its operand.
        response.resize(4);
        response[2] = static_cast<char>(m_mode);
        response[3] = static_cast<char>(m_state);
        return code(Stable);
    }
    if (type == Status && opcode == TimeCodeOpcode && command.size() == 8) {
        advance();
        response.replace(4, 4, timecodeBytes());
        return code(Stable);
    }
    if (type == Control && opcode == PlayOpcode &&
        (operand == Forward || operand == ForwardPause || operand == FastestForward ||
         operand == FastestReverse)) {
        setTransport(PlayOpcode, operand);
        return code(Accepted);
    }
    if (type == Control && opcode == WindOpcode &&
        (operand == Forward || operand == Rewind || operand == Stop)) {
        setTransport(WindOpcode, operand);
        return code(Accepted);
    }
    return code(NotImplemented);
}

bool KQVirtualDVDevice::startStream()
{
    if (!m_bound)
        return false;
    // Advancing before the flag is set keeps frames passed earlier out of the new stream.
    advance();
    m_streaming = true;
    return true;
}

void KQVirtualDVDevice::stopStream()
{
    m_streaming = false;
    m_queue.clear();
}

bool KQVirtualDVDevice::takeFrames(std::vector<QByteArray>& frames)
{
    if (m_fault == Fault::StreamError)
        return false;
    if (!m_bound || !m_streaming)
        return true;
    advance();
    for (const qsizetype i : m_queue) {
        // These frames are lost, not delayed, since the queue is cleared below.
        if (m_fault == Fault::Silent || m_fault == Fault::Stall)
            continue;
        frames.push_back(m_fault == Fault::IncompleteFrames ? m_tape[i].left(m_tape[i].size() / 2)
                                                            : m_tape[i]);
    }
    m_queue.clear();
    return true;
}

void KQVirtualDVDevice::post(Event event)
{
    // The event may run after the device is gone. The lambda's own copy of the flag outlives the
    // device and is checked before this is used.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive = m_alive, event] {
            if (*alive)
                deliver(event);
        },
        Qt::QueuedConnection);
}

void KQVirtualDVDevice::plug()
{
    if (m_plugged)
        return;
    m_plugged = true;
    post(Event::Added);
}

void KQVirtualDVDevice::unplug()
{
    if (!m_plugged)
        return;
    m_plugged = false;
    // The binding ends at once although the event comes later, so commands in between already
    // answer NoCamera.
    unbind();
    post(Event::Removed);
}

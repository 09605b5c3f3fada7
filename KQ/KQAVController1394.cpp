/*
 * Turns transport, timecode and date requests into short AV/C byte frames, sends them through
 * DVDevice::transaction() and decodes the answers. Transport commands share simpleControl(), while
 * the state, timecode and date queries build their own frames and check response code and length
 * before reading operands by index. Without a bound camera no request is sent. Plug events enter
 * through the handler set in the constructor, rebind the device and reach the delegate through
 * notify(), whose queued call tests a shared flag because the controller may be gone by then.
 */
#include "KQ/KQAVController1394.h"

#include "KQ/DVDevice.h"
#include "KQ/KQAVC.h"
#include "KQ/KQAVController1394Delegate.h"
#include "catalog/support/RQLogger.h"
#include "media/RQDVFrameParser.h"

#include <QCoreApplication>
#include <QTimeZone>

using namespace KQAVC;

namespace {

QByteArray bytes(std::initializer_list<std::uint8_t> values)
{
    QByteArray frame;
    for (const std::uint8_t v : values)
        frame.append(static_cast<char>(v));
    return frame;
}

// The cast keeps codes of 0x80 and above from turning negative where char is signed. The index is
// not checked here, so callers test the size first.
std::uint8_t at(const QByteArray& frame, int index)
{
    return static_cast<std::uint8_t>(frame[index]);
}

// Holds for 0 to 99: 45 gives 4 << 4 | 5 = 0x45. From 100 on the tens no longer fit one decimal
// digit.
std::uint8_t toBCD(unsigned value)
{
    return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10));
}

} // namespace

KQAVController1394::KQAVController1394(std::shared_ptr<DVDevice> device)
    : m_device(std::move(device)), m_alive(std::make_shared<bool>(true))
{
    m_device->setEventHandler([this](DVDevice::Event event) {
        if (event == DVDevice::Event::Added)
            deviceAdded();
        else
            deviceRemoved();
    });
    bindToVideoDevice();
}

KQAVController1394::~KQAVController1394()
{
    *m_alive = false;
    // The device is shared and may outlive the controller, so the handler, which captures this, is
    // taken out before unbinding.
    m_device->setEventHandler(nullptr);
    m_device->unbind();
}

bool KQAVController1394::isConnected() const
{
    return m_device->isBound();
}

// With no delegate set nothing is queued, so a delegate set later hears only of later changes.
void KQAVController1394::notify(bool connected)
{
    if (!m_delegate)
        return;
    // The lambda holds its own reference to the alive flag and reads it before touching any
    // member, since the destructor may run while the call is queued. The delegate is tested again
    // because it may have been cleared meanwhile.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive = m_alive, connected] {
            if (!*alive || !m_delegate)
                return;
            if (connected)
                m_delegate->avcDidConnect(*this);
            else
                m_delegate->avcDidDisconnect(*this);
        },
        Qt::QueuedConnection);
}

void KQAVController1394::bindToVideoDevice()
{
    RQLogger::appendln(QStringLiteral("in bindToVideoDevice.."));
    if (m_device->bind()) {
        RQLogger::appendln(QStringLiteral("found a matching device.."));
        notify(true);
    }
    RQLogger::appendln(QStringLiteral("finished bindToVideoDevice"));
}

void KQAVController1394::unbindFromVideoDevice()
{
    // Read before unbind(), which would otherwise erase the answer; a controller that had no
    // camera reports no loss.
    const bool wasBound = m_device->isBound();
    m_device->unbind();
    if (wasBound)
        notify(false);
}

// Also runs when a camera is already bound: that one is let go and the backend chooses again, so
// the delegate can hear a disconnect followed by a connect.
void KQAVController1394::deviceAdded()
{
    RQLogger::appendln(QStringLiteral("in deviceAdded"));
    unbindFromVideoDevice();
    bindToVideoDevice();
    RQLogger::appendln(QStringLiteral("end deviceAdded"));
}

void KQAVController1394::deviceRemoved()
{
    // Unbinding reports the loss even when the backend already let go of the
    // camera; binding again picks up another camera still on the bus.
    m_device->unbind();
    notify(false);
    bindToVideoDevice();
}

// The value holds opcode and operand; adding 0x200000 puts the tape subunit above them and leaves
// the top byte 0, which is CONTROL. Play: 0xC375 becomes 0x0020C375, sent as 00 20 C3 75.
QByteArray KQAVController1394::controlFrame(std::uint32_t value)
{
    const std::uint32_t v = value + 0x200000;
    return bytes({std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}

bool KQAVController1394::simpleControl(std::uint32_t value)
{
    if (!isConnected())
        return false;
    QByteArray response;
    const int error = m_device->transaction(controlFrame(value), response);
    if (error != 0) {
        RQLogger::appendln(QStringLiteral("DeviceControlDoAVCTransaction failed with error %1").arg(error));
        return false;
    }
    // A completed transaction only means that some answer came back; a REJECTED or NOT IMPLEMENTED
    // answer ends here as false.
    return response.size() >= 1 && at(response, 0) == Accepted;
}

bool KQAVController1394::play()
{
    return simpleControl(0xC375);
}
bool KQAVController1394::playPause()
{
    return simpleControl(0xC37D);
}
bool KQAVController1394::playForwardFast()
{
    return simpleControl(0xC33F);
}
bool KQAVController1394::playReverseFast()
{
    return simpleControl(0xC34F);
}
bool KQAVController1394::fastForward()
{
    return simpleControl(0xC475);
}
bool KQAVController1394::rewind()
{
    return simpleControl(0xC465);
}
bool KQAVController1394::stop()
{
    return simpleControl(0xC460);
}

// A STATUS answer counts only when it is STABLE and echoes the subunit and opcode.
bool KQAVController1394::status(const QByteArray& command, QByteArray& response, std::uint8_t opcode)
{
    const int error = m_device->transaction(command, response);
    if (error != 0)
        return false;
    return response.size() >= command.size() && at(response, 0) == Stable && at(response, 1) == TapeSubunit &&
           at(response, 2) == opcode;
}

// Cannot go through status(), which expects the opcode echoed: here byte 2 of the answer carries
// the current transport mode in place of the 0xD0 that was sent, and byte 3 the state within that
// mode. Both outputs are left untouched on failure.
bool KQAVController1394::transportMode(std::uint8_t& mode, std::uint8_t& state)
{
    if (!isConnected())
        return false;
    QByteArray response;
    const int error =
        m_device->transaction(bytes({Status, TapeSubunit, TransportStateOpcode, 0x7F}), response);
    if (error != 0) {
        RQLogger::appendln(
            QStringLiteral("DeviceControlDoAVCTransaction returned error %1 in transportMode:state:")
                .arg(error));
        return false;
    }
    if (response.size() < 4 || at(response, 0) != Stable)
        return false;
    mode = at(response, 2);
    state = at(response, 3);
    return true;
}

// Looks at the mode alone, so a paused or fast picture search within PLAY also counts as playing.
bool KQAVController1394::isPlaying()
{
    std::uint8_t mode = 0, state = 0;
    return transportMode(mode, state) && mode == PlayOpcode;
}

// The same state byte means different things under different modes: 0x75 is plain playback under
// PLAY but fast forward under WIND. Hence the mode is chosen first.
KQTransportButtons KQAVController1394::transportButtonsFor(std::uint8_t mode, std::uint8_t state)
{
    KQTransportButtons b;
    switch (mode) {
    case PlayOpcode:
        b.playing = true;
        b.reverse = state == 0x48 || state == 0x65 || state == 0x6D;
        b.paused = state == 0x7D || state == 0x6D;
        // Of the range 0x31 to 0x3F, 0x38 is left out and shows as plain playing; its counterpart
        // 0x48 below counts as reverse, not as rewinding. 0x3F therefore lights playing and
        // fastForwarding together.
        b.fastForwarding = state >= 0x31 && state <= 0x3F && state != 0x38;
        b.rewinding = state >= 0x41 && state <= 0x4F && state != 0x48;
        break;
    case WindOpcode:
        b.fastForwarding = state == 0x75;
        b.rewinding = state == 0x65 || state == 0x45;
        // Any WIND state that is neither direction counts as stopped, 0x60 among them.
        b.stopped = !b.fastForwarding && !b.rewinding;
        break;
    case RecordOpcode:
        b.recording = true;
        b.paused = state == RecordPause;
        break;
    default:
        break;
    }
    return b;
}

KQTransportButtons KQAVController1394::transportButtons()
{
    std::uint8_t mode = 0, state = 0;
    if (!transportMode(mode, state))
        return {};
    return transportButtonsFor(mode, state);
}

// Needs at least 8 bytes, which currentTimecode() checks beforehand. Answer bytes 44 03 02 01 from
// byte 4 on give 0x04030201, the flag in 0x44 being masked off.
std::uint32_t KQAVController1394::packTimecode(const QByteArray& response)
{
    // Bytes 4 to 7: frames, seconds, minutes, hours. Frames and hours keep two
    // tens bits, seconds and minutes three; the bits above are flags.
    const std::uint32_t frames = at(response, 4) & 0x3F;
    const std::uint32_t seconds = at(response, 5) & 0x7F;
    const std::uint32_t minutes = at(response, 6) & 0x7F;
    const std::uint32_t hours = at(response, 7) & 0x3F;
    return hours | (minutes << 8) | (seconds << 16) | (frames << 24);
}

void KQAVController1394::unpackTimecode(std::uint32_t packed, unsigned& hours, unsigned& minutes,
                                        unsigned& seconds, unsigned& frames)
{
    // The whole upper nibble can be read as tens because packTimecode() has already removed the
    // flags.
    auto digits = [](std::uint32_t byte) { return unsigned(RQDVFrameParser::bcd(std::uint8_t(byte), 0xF0)); };
    hours = digits(packed & 0xFF);
    minutes = digits((packed >> 8) & 0xFF);
    seconds = digits((packed >> 16) & 0xFF);
    frames = digits((packed >> 24) & 0xFF);
}

// A tape standing at 00:00:00;00 also gives 0, so callers cannot tell that position from a failed
// query.
std::uint32_t KQAVController1394::currentTimecode()
{
    if (!isConnected())
        return 0;
    QByteArray response;
    const QByteArray command = bytes({Status, TapeSubunit, TimeCodeOpcode, 0x71, 0xFF, 0xFF, 0xFF, 0xFF});
    const int error = m_device->transaction(command, response);
    if (error != 0) {
        RQLogger::appendln(
            QStringLiteral("Got error in DeviceControlDoAVCTransaction: %1 (in -currentTimecode:)")
                .arg(error));
        return 0;
    }
    if (response.size() < 8 || at(response, 0) != Stable)
        return 0;
    return packTimecode(response);
}

std::uint32_t KQAVController1394::currentTimeHours(unsigned& hours, unsigned& minutes, unsigned& seconds,
                                                   unsigned& frames)
{
    const std::uint32_t packed = currentTimecode();
    unpackTimecode(packed, hours, minutes, seconds, frames);
    return packed;
}

// Sends the bytes from high to low, which is frames, seconds, minutes, hours, the same order as in
// a timecode answer. A value from currentTimecode() can thus be passed back unchanged. The result
// is dropped, so the caller does not learn whether the camera accepted.
void KQAVController1394::seekTimecode(std::uint32_t packed)
{
    if (!isConnected())
        return;
    QByteArray response;
    m_device->transaction(
        bytes({Control, TapeSubunit, TimeCodeOpcode, 0x20, std::uint8_t(packed >> 24),
               std::uint8_t(packed >> 16), std::uint8_t(packed >> 8), std::uint8_t(packed)}),
        response);
}

void KQAVController1394::seekTime(unsigned hours, unsigned minutes, unsigned seconds, unsigned frames)
{
    // Frames are widened before the shift because a byte promotes to signed int, where a shift by
    // 24 can reach the sign bit.
    seekTimecode(toBCD(hours) | (toBCD(minutes) << 8) | (toBCD(seconds) << 16) |
                 (std::uint32_t(toBCD(frames)) << 24));
}

std::uint8_t KQAVController1394::marker()
{
    if (!isConnected())
        return 0;
    QByteArray response;
    if (m_device->transaction(bytes({Status, TapeSubunit, MarkerOpcode, 0xFF}), response) != 0 ||
        response.isEmpty())
        return 0;
    RQLogger::appendln(QString::number(at(response, 0)));
    return at(response, 0);
}

// The result carries the tape's own UTC offset, while the fallbacks are in local time; a caller
// cannot see from the value which it got.
QDateTime KQAVController1394::currentRecordingDate()
{
    if (!isConnected())
        return QDateTime::currentDateTime();
    QByteArray date, time;
    const auto query = [](std::uint8_t opcode) {
        return bytes({Status, TapeSubunit, opcode, 0x71, 0xFF, 0xFF, 0xFF, 0xFF});
    };
    // status() demands an answer at least as long as the 8-byte command, so the reads up to byte 7
    // below stay in range.
    if (!status(query(RecordingDateOpcode), date, RecordingDateOpcode) ||
        !status(query(RecordingTimeOpcode), time, RecordingTimeOpcode))
        return QDateTime::currentDateTime();
    // Laid out as the REC DATE and REC TIME packs of the stream: byte 4 the
    // time zone (half-hour bit 6, tens bits 4-5), then day, month, year; the
    // time as frames, seconds, minutes, hours.
    const std::uint8_t zone = at(date, 4);
    const int zoneHours = RQDVFrameParser::bcd(zone, 0x30);
    // A clear bit 6 adds half an hour: 9 hours with the bit set is 32400 seconds, with it clear
    // 34200. Hours above 12 are taken as no usable zone and give offset 0.
    const int offset = zoneHours <= 12 ? zoneHours * 3600 + ((zone & 0x40) ? 0 : 1800) : 0;
    const QDate day(RQDVFrameParser::fullYear(RQDVFrameParser::bcd(at(date, 7), 0xF0)),
                    RQDVFrameParser::bcd(at(date, 6), 0x10), RQDVFrameParser::bcd(at(date, 5), 0x30));
    const QTime clock(RQDVFrameParser::bcd(at(time, 7), 0x30), RQDVFrameParser::bcd(at(time, 6), 0x70),
                      RQDVFrameParser::bcd(at(time, 5), 0x70));
    const QDateTime result(day, clock, QTimeZone(offset));
    // Digits that form no real date or time, such as month 0, make the result invalid and end in
    // the fallback.
    return result.isValid() ? result : QDateTime::currentDateTime();
}

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace rqtest {

enum class DVStandard { PAL, NTSC }; // 720x576 at 25 fps, 720x480 at 30000/1001

struct DVTimecodeValue {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
};

// One stretch recorded without a stop: its frames count on from its first
// timecode (non-drop, 25 or 30 a second) and its recording date and time.
struct DVRecording {
    int frames = 10;
    QDateTime start;                         // invalid: no REC DATE / REC TIME packs
    std::optional<DVTimecodeValue> timecode; // none: no TIME CODE packs
};

// Makes DV frames with libavcodec's DV encoder (one picture per recording, so
// the recordings look different) and writes their packs frame by frame:
//   subcode  sequences of the first half hold the TIME CODE pack in all 12
//            slots; those of the second half cycle TIME CODE, REC DATE, REC TIME
//   VAUX     every sequence keeps the encoder's source (0x60) and source
//            control (0x61, 16:9 flag in PC2 bit 0x02) packs at 0 and 9 of each
//            block, and gets REC DATE at 2 and 11, REC TIME at 3 and 12
// `patch` then sees every frame (counted from 0 over the whole file) and may
// change anything, including its size. Failures throw std::runtime_error.
class DVFixture {
public:
    DVStandard standard = DVStandard::PAL;
    bool widescreen = false;
    std::vector<DVRecording> recordings{DVRecording{}};
    std::function<void(int frame, QByteArray& bytes)> patch;

    int frameCount() const;
    int frameSize() const;
    std::vector<QByteArray> frames() const;
    QByteArray frame(int index = 0) const; // one frame of a one-recording fixture
    // A raw DV file: the frames one after another.
    void writeRaw(const QString& path) const;
    // A QuickTime movie (DV video samples), with a timecode track starting at
    // the first recording's timecode when it has one.
    void writeQuickTime(const QString& path) const;
    // The frames through another libavformat muxer ("avi": a movie whose
    // index points at chunk headers, so samples are read through the demuxer).
    void writeMovie(const QString& path, const char* muxer) const;

    // Gives the frames sound: 16-bit stereo at sampleRate (48000, 44100 or
    // 32000 Hz) whose sample n of channel c is tone(n, c), counted on over
    // the frames, as libavformat's DV muxer lays it out. Only the audio
    // blocks (with their AAUX packs) are taken from the muxer's frames; the
    // rest of each frame stays as it was.
    static void addSound(std::vector<QByteArray>& frames, int sampleRate,
                         const std::function<std::int16_t(qint64 sample, int channel)>& tone);

    // Pack places and pack contents, for patches.
    static std::uint8_t* subcodePack(QByteArray& frame, int sequence, int block, int index);
    static std::uint8_t* vauxPack(QByteArray& frame, int sequence, int block, int index);
    static void writePack(std::uint8_t* at, const std::array<std::uint8_t, 5>& pack);
    static std::array<std::uint8_t, 5> timecodePack(const DVTimecodeValue& timecode);
    static std::array<std::uint8_t, 5> datePack(int twoDigitYear, int month, int day);
    static std::array<std::uint8_t, 5> timePack(int hour, int minute, int second);
    static std::array<std::uint8_t, 5> sourceControlPack(bool widescreen);
    // Every subcode and VAUX pack with this ID becomes 0xFF bytes.
    static void removePacks(QByteArray& frame, std::uint8_t id);
    // Every subcode and VAUX pack becomes 0xFF bytes.
    static void clearAllPacks(QByteArray& frame);
    static void setSubcodeInvalid(QByteArray& frame, int sequence, bool invalid); // the TF3 bit

private:
    std::vector<QByteArray> encodePictures() const;
    void stamp(QByteArray& frame, const DVRecording& recording, int index) const;
};

} // namespace rqtest

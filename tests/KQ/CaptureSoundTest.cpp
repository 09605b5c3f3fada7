/*
 * Lays a computable tone into DV frames and checks that it comes back sample for sample, first
 * straight from KQDVAudioDecoder, then through a whole capture run by a CaptureRig. For the
 * captures the fixture replaces the output factory, so the capture plays into a RecordingSink
 * instead of a sound device. The sink hands its sound to the shared SoundRecord only when it is
 * destroyed, so a test must run the tape to its end before it reads the record.
 */
#include "CaptureHarness.h"

#include "KQ/KQCaptureSound.h"
#include "KQ/KQDVAudioDecoder.h"
#include "media/RQAudioOutput.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kqtest;
using rqtest::DVFixture;
using rqtest::DVRecording;
using rqtest::DVStandard;
using rqtest::DVTimecodeValue;

namespace {

// A 1 kHz tone on the left, a 250 Hz one on the right.
std::int16_t tone(qint64 n, int channel, int rate, double amplitude)
{
    // The two channels differ in pitch so that swapped or shifted samples show up in a comparison.
    // At 48 kHz the left tone repeats every 48 samples and reaches its full amplitude at n = 12.
    const double hz = channel == 0 ? 1000 : 250;
    return std::int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * double(n) / rate)));
}

std::vector<QByteArray> toneTape(DVStandard standard, int frames, int rate, double amplitude = 8000)
{
    DVFixture dv;
    dv.standard = standard;
    dv.recordings = {DVRecording{frames, QDateTime(QDate(2006, 3, 1), QTime(10, 0)), DVTimecodeValue{}}};
    std::vector<QByteArray> tape = dv.frames();
    DVFixture::addSound(tape, rate, [&](qint64 n, int c) { return tone(n, c, rate, amplitude); });
    return tape;
}

// Reads the bytes as interleaved 16-bit samples in the machine's byte order, left first. The
// result is a copy, so it may outlive the byte array.
std::vector<std::int16_t> samplesOf(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const std::int16_t*>(bytes.constData());
    return {p, p + bytes.size() / 2};
}

TEST(CaptureSound, EveryStandardAndRateDecodesToTheSamplesLaidIn)
{
    struct Case {
        DVStandard standard;
        int rate;
    };
    // (libavformat's muxer gives NTSC frames 48 kHz sound only.)
    for (const Case c : {Case{DVStandard::PAL, 48000}, Case{DVStandard::PAL, 44100},
                         Case{DVStandard::PAL, 32000}, Case{DVStandard::NTSC, 48000}}) {
        SCOPED_TRACE(testing::Message() << (c.standard == DVStandard::PAL ? "PAL " : "NTSC ") << c.rate);
        const std::vector<QByteArray> tape = toneTape(c.standard, 6, c.rate);
        std::vector<std::int16_t> all;
        for (const QByteArray& frame : tape) {
            const auto sound = KQDVAudioDecoder::decode(frame);
            ASSERT_TRUE(sound);
            EXPECT_EQ(sound->sampleRate, c.rate);
            const auto samples = samplesOf(sound->samples);
            all.insert(all.end(), samples.begin(), samples.end());
        }
        // The frames' sample counts (which vary from frame to frame in NTSC)
        // add up to a seamless run of the tone.
        const qint64 perSecond = c.standard == DVStandard::PAL ? 25 : 30;
        // Six PAL frames at 48 kHz give 48000 * 6 / 25 = 11520 sample pairs. NTSC really runs at
        // about 29.97 frames a second, so its true count is near 9610 against the 9600 computed
        // here; the tolerance of 48 pairs covers that.
        EXPECT_NEAR(double(all.size() / 2), double(c.rate) * 6 / perSecond, c.rate / 1000.0);
        // Samples are interleaved, so i / 2 is the moment in time and i % 2 the channel. The index
        // runs on across frame borders, so a single lost or repeated sample fails everything after
        // it.
        for (size_t i = 0; i < all.size(); ++i)
            ASSERT_EQ(all[i], tone(qint64(i / 2), int(i % 2), c.rate, 8000)) << "sample " << i;
    }
}

TEST(CaptureSound, FramesWithoutSoundOrOfNoKnownFormGiveNone)
{
    QByteArray frame = toneTape(DVStandard::PAL, 1, 48000).front();
    // One 80-byte DIF block short of an NTSC frame, the smaller of the two frame sizes, so the
    // length fits neither standard.
    EXPECT_FALSE(KQDVAudioDecoder::decode(frame.left(120000 - 80)));
    QByteArray noPack = frame;
    // The first DIF sequence has nine audio blocks: the first starts after six other blocks (6 *
    // 80 = 480), and the next ones follow every 16 blocks (1280 bytes). Byte 3, after the block's
    // ID, is the pack header; 0xFF there means no pack.
    for (int k = 0; k < 9; ++k)
        noPack[480 + 1280 * k + 3] = char(0xFF);
    EXPECT_FALSE(KQDVAudioDecoder::decode(noPack));
    QByteArray badRate = frame;
    // Only the audio source pack (0x50) carries the rate, in bits 3 to 5 of its last byte. The
    // values 0, 1 and 2 mean 48, 44.1 and 32 kHz, so 3 names no rate.
    for (int k = 0; k < 9; ++k)
        if (std::uint8_t(badRate[480 + 1280 * k + 3]) == 0x50)
            badRate[480 + 1280 * k + 7] = char(3 << 3);
    EXPECT_FALSE(KQDVAudioDecoder::decode(badRate));
}

TEST(CaptureSound, TwelveBitSamplesExpandByTheirSegment)
{
    // Segments 0-1 and 14-15 (around zero) are linear; each further segment
    // doubles the step, so the full scale reaches nearly 16 bits.
    const std::vector<std::pair<std::uint16_t, int>> table{
        {0x000, 0},  {0x1FF, 511},  {0x200, 512},  {0x201, 514},  {0x300, 1024},   {0x7FF, 32704},
        {0xFFF, -1}, {0xE00, -512}, {0xDFF, -513}, {0xDFE, -515}, {0x801, -32641},
    };
    // For example 0x201 lies in segment 2, where the step is 2: (0x201 - 0x100) * 2 = 514. At the
    // top, 0x7FF has step 64: (0x7FF - 0x600) * 64 = 32704. Negative codes mirror this through the
    // complement: 0xDFE becomes 0x201, hence -514 - 1 = -515.
    for (const auto& [in, out] : table)
        EXPECT_EQ(KQDVAudioDecoder::expand12(in), out) << std::hex << in;
}

// The capture's sound output: it takes what fits in half a second (all of it
// once it has "played" enough) and hands what it got to the test when the
// capture lets it go.
struct SoundRecord {
    // Filled when a sink is destroyed; empty while the output is still in use. Several outputs in
    // a row append here in the order they are let go.
    QByteArray sound;
    int outputs = 0;
    bool lags = false;
};

class RecordingSink : public RQNullAudioOutput {
public:
    explicit RecordingSink(std::shared_ptr<SoundRecord> record) : m_record(std::move(record))
    {
        setAcceptsSound(true);
        ++m_record->outputs;
    }
    ~RecordingSink() override { m_record->sound += writtenSound(); }
    // Unless the record says the output lags, a megabyte is reported free at every call, so the
    // capture is not held back however fast the rig runs the tape.
    qint64 bytesFree() const override { return m_record->lags ? RQNullAudioOutput::bytesFree() : 1 << 20; }

private:
    std::shared_ptr<SoundRecord> m_record;
};

class CaptureSoundRig : public testing::Test {
protected:
    void SetUp() override
    {
        // The lambda copies the shared pointer, so a test resets the record by assigning to
        // *record. Pointing record at a new object would leave the sinks writing to the old one.
        KQCaptureSound::setOutputFactory([r = record] { return std::make_unique<RecordingSink>(r); });
    }
    void TearDown() override
    {
        // The factory and the user default are shared by the whole process, so both are undone
        // here or they would leak into later tests.
        KQCaptureSound::setOutputFactory(nullptr);
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(
            QStringLiteral("GrabberDontLoadAudioChannel"));
    }
    std::shared_ptr<SoundRecord> record = std::make_shared<SoundRecord>();
};

TEST_F(CaptureSoundRig, TheGrabbedFramesPlayWithTheCaptureVolumeApplied)
{
    struct Case {
        qint16 volume;
        double amplitude;
        int expectedPeak; // of the left channel
    };
    // A volume of 256 leaves samples as they are: 8000 * 512 / 256 = 16000. In the last case 20000
    // * 2 = 40000 exceeds 16 bits and must clamp to 32767 instead of wrapping round.
    for (const Case c : {Case{512, 8000, 16000}, Case{256, 8000, 8000}, Case{512, 20000, 32767}}) {
        SCOPED_TRACE(c.volume);
        *record = SoundRecord{};
        const std::vector<QByteArray> tape = toneTape(DVStandard::PAL, 25, 48000, c.amplitude);
        CaptureRig rig(tape);
        rig.controller->setCaptureVolume(c.volume);
        rig.controller->play();
        rig.runToEnd();
        rig.run(100);
        const std::vector<std::int16_t> got = samplesOf(record->sound);
        // Whole frames of 1920 samples, as many as frames were grabbed, in order.
        ASSERT_GT(got.size(), 20u * 1920 * 2);
        EXPECT_EQ(got.size() % (1920 * 2), 0u);
        // Frames may be missing only at the start, before the sound began to play, so the
        // comparison is aligned to the tape's end. If 24 of the 25 frames were heard, the first
        // expected sample is number 1920.
        const qint64 first = qint64(tape.size()) * 1920 - qint64(got.size() / 2);
        for (size_t i = 0; i < got.size(); ++i) {
            const int expected = std::clamp(
                tone(first + qint64(i / 2), int(i % 2), 48000, c.amplitude) * c.volume / 256, -32768, 32767);
            ASSERT_EQ(got[i], expected) << "sample " << i;
        }
        EXPECT_EQ(*std::max_element(got.begin(), got.end()), c.expectedPeak);
    }
}

TEST_F(CaptureSoundRig, MutedOrWithoutTheSoundChannelNothingPlays)
{
    // The muted case has to come first: the user default set in the second pass stays until
    // TearDown and would silence the muted case by itself.
    for (bool byDefault : {false, true}) {
        SCOPED_TRACE(byDefault);
        *record = SoundRecord{};
        if (byDefault)
            platform::UserDefaults::standardUserDefaults().setBool(
                true, QStringLiteral("GrabberDontLoadAudioChannel"));
        CaptureRig rig(toneTape(DVStandard::PAL, 25, 48000));
        if (!byDefault)
            rig.controller->setCaptureVolume(0);
        rig.controller->record();
        rig.runToEnd();
        EXPECT_EQ(rig.delegate.files.size(), 1u) << "the frames are captured all the same";
        EXPECT_TRUE(record->sound.isEmpty());
        EXPECT_EQ(record->outputs, 0);
    }
}

TEST_F(CaptureSoundRig, ARateChangeGoesOnPlayingAtTheOutputRate)
{
    std::vector<QByteArray> tape = toneTape(DVStandard::PAL, 25, 48000);
    const std::vector<QByteArray> low = toneTape(DVStandard::PAL, 25, 32000);
    tape.insert(tape.end(), low.begin(), low.end());
    CaptureRig rig(tape);
    rig.controller->record();
    rig.runToEnd();
    EXPECT_EQ(rig.delegate.files.size(), 2u) << "the rate change breaks the clip";
    const std::vector<std::int16_t> got = samplesOf(record->sound);
    // Two seconds at 48 kHz, less what the converter holds back at the change.
    EXPECT_NEAR(double(got.size() / 2), 2 * 48000.0, 48000 * 0.05);
    int lowPeak = 0;
    // Starts 48000 values, or 24000 pairs, before the end: the last half second, well inside the
    // 32 kHz part. Steps of two keep to the left channel.
    for (size_t i = got.size() - 48000; i < got.size(); i += 2)
        lowPeak = std::max(lowPeak, int(got[i]));
    EXPECT_NEAR(lowPeak, 16000, 16000 * 0.03) << "the 32 kHz part plays with the volume applied";
}

TEST_F(CaptureSoundRig, ALaggingOutputLosesSoundButNoFrame)
{
    record->lags = true; // it takes half a second and never plays any of it
    const std::vector<QByteArray> tape = toneTape(DVStandard::PAL, 100, 48000);
    CaptureRig rig(tape);
    rig.controller->record();
    rig.runToEnd();
    ASSERT_EQ(rig.delegate.files.size(), 1u);
    EXPECT_EQ(readFile(rig.delegate.files[0].path), joined(tape, 0, tape.size()));
    // Half a second of sound in bytes, out of the four seconds on the tape: the rest is dropped
    // once the output is full.
    EXPECT_EQ(record->sound.size(), KQCaptureSound::OutputRate * KQCaptureSound::BytesPerFrame / 2);
}

} // namespace

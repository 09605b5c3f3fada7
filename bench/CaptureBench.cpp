#include "KQ/KQCaptureSound.h"
#include "KQ/KQDVPreviewDecoder.h"
#include "KQ/KQGrabberController.h"
#include "KQ/KQGrabberControllerDelegate.h"
#include "KQ/KQSequenceGrabber.h"
#include "KQ/KQVirtualDVDevice.h"
#include "media/RQAudioOutput.h"
#include "tests/support/dv/DVFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

std::vector<QByteArray> tape(int frames)
{
    rqtest::DVFixture dv;
    dv.recordings = {rqtest::DVRecording{frames, QDateTime(QDate(2007, 3, 1), QTime(12, 0)),
                                         rqtest::DVTimecodeValue{0, 0, 0, 0}}};
    return dv.frames();
}

// Decoding one PAL frame and scaling it into a preview picture of the view's size.
void BM_PreviewDecodeAndScale(benchmark::State& state)
{
    const QByteArray frame = tape(1).front();
    QImage preview(int(state.range(0)), int(state.range(1)), QImage::Format_ARGB32);
    KQDVPreviewDecoder decoder;
    for (auto _ : state)
        benchmark::DoNotOptimize(decoder.decode(frame, preview));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PreviewDecodeAndScale)->Args({320, 240})->Args({720, 576})->Unit(benchmark::kMillisecond);

// An output that takes everything and keeps nothing.
class Speakers : public RQNullAudioOutput {
public:
    Speakers() { setAcceptsSound(true); }
    qint64 bytesFree() const override { return 1 << 20; }
    void write(const QByteArray&) override {}
};

// The sound of one PAL frame on its way to the output: the audio blocks
// decoded, converted to 48 kHz when recorded at 32 kHz, and scaled by the
// capture volume.
void BM_CaptureSoundPerFrame(benchmark::State& state)
{
    const int rate = int(state.range(0));
    std::vector<QByteArray> frames = tape(25);
    rqtest::DVFixture::addSound(frames, rate, [rate](qint64 n, int) {
        return std::int16_t(8000 * std::sin(2 * M_PI * 1000 * double(n) / rate));
    });
    KQCaptureSound::setOutputFactory([] { return std::make_unique<Speakers>(); });
    KQCaptureSound sound;
    size_t i = 0;
    for (auto _ : state)
        sound.play(frames[i++ % frames.size()]);
    KQCaptureSound::setOutputFactory(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CaptureSoundPerFrame)->Arg(48000)->Arg(32000)->Unit(benchmark::kMicrosecond);

class Names : public KQGrabberControllerDelegate {
public:
    void avcConnected(KQGrabberController&) override {}
    void avcDisconnected(KQGrabberController&) override {}
    QString grabberNewFile(KQGrabberController&, const QString&) override
    {
        return QDir(folder.path()).filePath(QStringLiteral("Clip %1.dv").arg(++n));
    }
    void grabberFinishedWithFile(KQGrabberController&, const QString&, const QVariantMap&) override {}
    void grabberFinished(KQGrabberController&, const QString& path, const QVariantMap&) override
    {
        last = path;
    }
    void grabberFailedWithFile(KQGrabberController&, const QString&, const QString&) override { ++failures; }
    void updateState(KQGrabberController&, const KQGrabberState&) override {}
    QTemporaryDir folder;
    QString last;
    int n = 0;
    int failures = 0;
};

// A recording whose main thread does nothing for 2 s of camera time (50 PAL
// frames, 7.2 MB, at DV's 25 Mbit/s): the next idle call writes them all.
void BM_BlockedMainThreadDropsNoFrame(benchmark::State& state)
{
    const std::vector<QByteArray> frames = tape(60);
    qint64 written = 0, dropped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        qint64 now = 0;
        auto clock = [&now] { return now; };
        auto camera = std::make_shared<KQVirtualDVDevice>(frames, clock);
        Names names;
        KQGrabberController controller(camera, clock);
        controller.setUsesTimers(false);
        controller.setDelegate(&names);
        controller.record();
        now += 350; // the camera's spin-up
        controller.maintain();
        now += 2000; // blocked
        state.ResumeTiming();
        controller.grabber()->captureIdle();
        state.PauseTiming();
        dropped += controller.grabber()->droppedFrames();
        controller.terminate();
        written += QFileInfo(names.last).size() / 144000;
        state.ResumeTiming();
    }
    state.counters["frames_on_disk"] = benchmark::Counter(double(written) / double(state.iterations()));
    state.counters["frames_dropped"] = benchmark::Counter(double(dropped));
}
BENCHMARK(BM_BlockedMainThreadDropsNoFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

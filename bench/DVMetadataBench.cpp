// Reading the recording date and timecode of every frame of a DV file.
//
//   bench_dv_metadata [benchmark flags]   the benchmark, on a file made by the fixture builder
//   bench_dv_metadata --make PATH FRAMES  writes a raw PAL DV file of that many frames
//   bench_dv_metadata --read-all PATH     reads every frame once and prints what it found
//                                         (what dv_metadata_vs_peers.sh times)
#include "media/RQDVMovieInfo.h"
#include "tests/support/dv/DVFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

rqtest::DVFixture fixtureOf(int frames)
{
    rqtest::DVFixture fixture;
    fixture.recordings = {{frames, QDateTime(QDate(2007, 6, 12), QTime(10, 11, 12), Qt::LocalTime),
                           rqtest::DVTimecodeValue{1, 0, 0, 0}}};
    return fixture;
}

struct Totals {
    int frames = 0;
    int dates = 0;
    int timecodes = 0;
};

Totals readAll(const RQDVMovieInfo& info)
{
    Totals totals;
    const int count = info.movieDurationInFrames();
    for (int n = 1; n <= count; ++n) {
        const auto frame = info.frameDVInfoAtFrameNumber(n);
        ++totals.frames;
        totals.dates += frame && frame->date;
        totals.timecodes += frame && frame->timecode;
    }
    return totals;
}

void BM_DateAndTimecodeOfEveryFrame(benchmark::State& state)
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("bench.dv"));
        fixtureOf(500).writeRaw(file);
        return file;
    }();
    const RQMoviePtr movie = RQMovie::open(path);
    if (!movie) {
        state.SkipWithError("cannot open the DV file");
        return;
    }
    const RQDVMovieInfo info(movie);
    for (auto _ : state) {
        const Totals totals = readAll(info);
        benchmark::DoNotOptimize(totals.dates + totals.timecodes);
    }
    state.SetItemsProcessed(state.iterations() * movie->sampleCount());
    state.SetBytesProcessed(state.iterations() * movie->sampleCount() * qint64(144000));
}
BENCHMARK(BM_DateAndTimecodeOfEveryFrame)->Unit(benchmark::kMillisecond);

int readAllCommand(const char* path)
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    const RQMoviePtr movie = RQMovie::open(QString::fromLocal8Bit(path), &error);
    if (!movie) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    const Totals totals = readAll(RQDVMovieInfo(movie));
    std::printf("%d frames, %d dates, %d timecodes in %.3f s\n", totals.frames, totals.dates,
                totals.timecodes, timer.nsecsElapsed() / 1e9);
    return totals.frames > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--make") == 0) {
        try {
            fixtureOf(std::atoi(argv[3])).writeRaw(QString::fromLocal8Bit(argv[2]));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--read-all") == 0)
        return readAllCommand(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Frame steps and seeks of the movie player on a raw DV movie and an H.264
// preview. The movies come from playback_vs_ffmpeg.sh (which also times
// ffmpeg decoding one frame after -ss), or from the paths given:
//   bench_playback DV_FILE PREVIEW_FILE [benchmark flags]
#include "media/RQMoviePlayer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

extern "C" {
#include <libavutil/log.h>
}

namespace {

QString g_paths[2];

// Steps through the movie `step` frames at a time, wrapping at its ends; each
// iteration is one step and the picture it shows.
void stepBy(benchmark::State& state, const QString& path, int step)
{
    RQMoviePlayer player;
    player.setMovie(RQMovie::open(path));
    const int frames = player.frameCount();
    if (frames == 0) {
        state.SkipWithError("no movie");
        return;
    }
    player.setCurrentFrame(step > 0 ? 0 : frames - 1);
    player.currentImage();
    for (auto _ : state) {
        int next = player.currentFrame() + step;
        if (next < 0 || next >= frames)
            next = step > 0 ? 0 : frames - 1;
        player.setCurrentFrame(next);
        benchmark::DoNotOptimize(player.currentImage());
    }
}

// A seek to a random frame, decoded; each on a player that has seen nothing
// of the movie yet, so no picture comes from its cache.
void seek(benchmark::State& state, const QString& path)
{
    std::mt19937 random(11);
    const int frames = RQMovie::open(path)->sampleCount();
    for (auto _ : state) {
        state.PauseTiming();
        RQMoviePlayer player;
        player.setMovie(RQMovie::open(path));
        player.currentImage(); // opened and read, as a viewer showing the movie is
        const int frame = std::uniform_int_distribution<int>(0, frames - 1)(random);
        state.ResumeTiming();
        player.setCurrentFrame(frame);
        benchmark::DoNotOptimize(player.currentImage());
    }
}

void BM_StepForwardDV(benchmark::State& state)
{
    stepBy(state, g_paths[0], 1);
}
void BM_StepBackwardDV(benchmark::State& state)
{
    stepBy(state, g_paths[0], -1);
}
void BM_StepForwardH264(benchmark::State& state)
{
    stepBy(state, g_paths[1], 1);
}
void BM_StepBackwardH264(benchmark::State& state)
{
    stepBy(state, g_paths[1], -1);
}
void BM_SeekDV(benchmark::State& state)
{
    seek(state, g_paths[0]);
}
void BM_SeekH264(benchmark::State& state)
{
    seek(state, g_paths[1]);
}

BENCHMARK(BM_StepForwardDV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepBackwardDV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepForwardH264)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepBackwardH264)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeekDV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeekH264)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DV_FILE PREVIEW_FILE [benchmark flags]\n", argv[0]);
        return 2;
    }
    g_paths[0] = QString::fromLocal8Bit(argv[1]);
    g_paths[1] = QString::fromLocal8Bit(argv[2]);
    argv[2] = argv[0];
    argc -= 2;
    argv += 2;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

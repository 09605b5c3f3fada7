// Saving a tape of 1,000 clips to its archive file and reading it back.
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/support/RQLogger.h"
#include "platform/KeyedArchiver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
constexpr int kClips = 1000;

std::shared_ptr<RQVideoTape> tapeWithClips(const QString& folder)
{
    auto tape = std::make_shared<RQVideoTape>();
    tape->setName(QStringLiteral("Benchmark Tape"));
    tape->setSourceDescription(QStringLiteral("A tape of many clips"));
    const QDateTime start(QDate(2008, 7, 1), QTime(9, 0));
    for (int i = 0; i < kClips; ++i) {
        auto clip = RQVideoClip::create();
        clip->setName(QStringLiteral("Clip %1").arg(i + 1));
        clip->setUniqueId(QStringLiteral("%1").arg(i + 1, 8, 10, QLatin1Char('0')));
        clip->setDateRecorded(start.addSecs(i * 90));
        clip->setDateImported(start.addDays(30));
        clip->setClipDescription(QStringLiteral("Description of clip %1").arg(i + 1));
        clip->setPathToOriginalClip(QStringLiteral("/media/capture/Clip %1.dv").arg(i + 1));
        clip->setDurationInSeconds(90);
        clip->setSizeInBytes(qint64(90) * 3600000);
        clip->setTimecodeIn(RQTimecode(0, i / 40, (i * 90) % 60, 0));
        clip->setTimecodeOut(RQTimecode(0, i / 40, (i * 90 + 89) % 60, 24));
        clip->setFilesystemName(clip->name());
        clip->addToKeywords(QStringLiteral("KEYWORD-%1").arg(i % 7));
        tape->addToClips(clip);
    }
    const QString tapeFolder = QDir(folder).filePath(tape->filesystemFriendlyName());
    QDir().mkpath(tapeFolder);
    tape->setVideoSourcePath(tapeFolder);
    return tape;
}

void BM_SaveTape(benchmark::State& state)
{
    QTemporaryDir dir;
    const auto tape = tapeWithClips(dir.path());
    for (auto _ : state) {
        if (!tape->save())
            state.SkipWithError("save failed");
    }
    state.counters["bytes"] = double(
        QFileInfo(QDir(tape->videoSourcePath()).filePath(RQVideoSource::archiveFilenameVersion2())).size());
}
BENCHMARK(BM_SaveTape)->Unit(benchmark::kMillisecond);

void BM_ArchiveTapeInMemory(benchmark::State& state)
{
    QTemporaryDir dir;
    const auto tape = tapeWithClips(dir.path());
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::KeyedArchiver::archivedData(tape));
}
BENCHMARK(BM_ArchiveTapeInMemory)->Unit(benchmark::kMillisecond);

void BM_ReadTape(benchmark::State& state)
{
    QTemporaryDir dir;
    const auto saved = tapeWithClips(dir.path());
    saved->save();
    const QString path = QDir(saved->videoSourcePath()).filePath(RQVideoSource::archiveFilenameVersion2());
    for (auto _ : state) {
        QString error;
        const auto tape = RQVideoTape::readFromFile(path, &error);
        if (!tape || tape->allClips().size() != size_t(kClips))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(tape);
    }
}
BENCHMARK(BM_ReadTape)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RQLogger::setLoggingEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

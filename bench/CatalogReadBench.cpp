// Reading a catalog folder of 1,000 tapes with 100 clips each (100,000
// clips) from disk, as at start-up: every tape archive, the tape groups and
// the catalog-wide groups. Reports the time per read and the heap the read
// catalog holds per clip, with and without the text data of its strings.
#include "catalog/model/RQNonTapeClipGroup.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "catalog/support/Prefs.h"
#include "catalog/support/RQLogger.h"
#include "platform/NotificationQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>

namespace {
// RQ_BENCH_TAPES reads a smaller catalog (for profiling).
int kTapes = 1000;
constexpr int kClipsPerTape = 100;

QString g_catalogFolder;

void buildCatalog(const QString& folder)
{
    Prefs::sharedPrefs().setCatalogLocation(folder);
    auto catalog = RQMasterCatalog::create();
    catalog->createAndSetupCatalog();
    catalog->readFromFilesystem();
    const QDateTime start(QDate(2008, 7, 1), QTime(9, 0));
    auto favourites = catalog->createNewNonTapeClipGroup();
    int number = 0;
    for (int t = 0; t < kTapes; ++t) {
        auto tape = RQVideoTape::create();
        catalog->setupNewVideoSource(tape, QStringLiteral("Tape %1").arg(t + 1, 4, 10, QLatin1Char('0')));
        tape->disableSaveOnDidChange();
        for (int i = 0; i < kClipsPerTape; ++i) {
            auto clip = RQVideoClip::create();
            clip->setUniqueId(QStringLiteral("%1").arg(++number, 8, 10, QLatin1Char('0')));
            clip->setName(QStringLiteral("Clip %1").arg(i + 1));
            clip->setFilesystemName(QStringLiteral("clip_%1").arg(number));
            clip->setDateRecorded(start.addSecs(qint64(number) * 90));
            clip->setClipDescription(QStringLiteral("Description of clip %1").arg(i + 1));
            clip->setPathToOriginalClip(
                QStringLiteral("/media/capture/Tape %1/Clip %2.dv").arg(t).arg(i + 1));
            clip->setDurationInSeconds(90);
            clip->setTimecodeIn(RQTimecode(0, i / 40, (i * 90) % 60, 0));
            clip->setTimecodeOut(RQTimecode(0, i / 40, (i * 90 + 89) % 60, 24));
            clip->addToKeywords(QStringLiteral("KEYWORD-%1").arg(i % 7));
            clip->globallyUniqueId();
            tape->addToClips(clip);
        }
        tape->globallyUniqueId();
        tape->save();
        catalog->ungroupedVideoSourceGroup()->addToVideoSources(tape);
        if (t % 10 == 0)
            favourites->addToClips(tape->allClips().front());
    }
    platform::NotificationQueue::defaultQueue().flush();
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

size_t stringBytes(const RQMasterCatalog& catalog)
{
    size_t bytes = 0;
    for (const auto& tape : catalog.videoSourceCache()) {
        for (const auto& clip : tape->allClips()) {
            for (const QString& text : {clip->name(), clip->clipDescription(), clip->pathToOriginalClip(),
                                        clip->uniqueId(), clip->globallyUniqueId(), clip->filesystemName()})
                bytes += size_t(text.size()) * sizeof(QChar);
            for (const QString& id : clip->keywordIds())
                bytes += size_t(id.size()) * sizeof(QChar);
        }
    }
    return bytes;
}

void BM_ReadCatalog(benchmark::State& state)
{
    Prefs::sharedPrefs().setCatalogLocation(g_catalogFolder);
    double perClip = 0;
    double perClipBeyondStrings = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const size_t before = heapInUse();
        state.ResumeTiming();
        auto catalog = RQMasterCatalog::create();
        catalog->createAndSetupCatalog();
        catalog->readFromFilesystem();
        state.PauseTiming();
        const size_t clips = size_t(kTapes) * kClipsPerTape;
        if (catalog->videoSources().size() != size_t(kTapes) ||
            catalog->nonTapeClipGroups().at(0)->allClips().size() != size_t(kTapes / 10))
            state.SkipWithError("the catalog did not read back whole");
        const double held = double(heapInUse() - before);
        perClip = held / double(clips);
        perClipBeyondStrings = (held - double(stringBytes(*catalog))) / double(clips);
        catalog.reset();
        platform::NotificationQueue::defaultQueue().flush();
        state.ResumeTiming();
    }
    state.counters["bytes_per_clip"] = perClip;
    state.counters["bytes_per_clip_beyond_strings"] = perClipBeyondStrings;
    state.counters["clips"] = double(kTapes) * kClipsPerTape;
}
BENCHMARK(BM_ReadCatalog)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    // Settings and folders of a throw-away home, never the user's.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/reelquill-bench-XXXXXX"));
    const QByteArray root = home.path().toLocal8Bit();
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/.local/share").constData(), 1);
    QStandardPaths::setTestModeEnabled(true);
    if (const int tapes = qEnvironmentVariableIntValue("RQ_BENCH_TAPES"); tapes >= 10)
        kTapes = tapes;
    QCoreApplication app(argc, argv);
    RQLogger::setLoggingEnabled(false);
    g_catalogFolder = home.filePath(QStringLiteral("Catalog"));
    buildCatalog(g_catalogFolder);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Importing a folder of DV files into a tape, without previews.
//
//   bench_clip_import [benchmark flags]          the benchmark: a folder of FILES files of
//                                                SECONDS each (RQ_BENCH_FILES, default 20;
//                                                RQ_BENCH_SECONDS, default 60), made once
//   bench_clip_import --make DIR FILES SECONDS   writes such a folder of raw PAL DV files
//   bench_clip_import --import DIR [--detect]    imports the folder once into a new tape of a
//                                                new catalog and prints what it made
//                                                (what import_vs_cat.sh times)
// Every run works in a temporary home, so no real catalog or setting is touched.
#include "catalog/files/RQClipFileService.h"
#include "media/RQClipImporter.h"
#include "tests/catalog/CatalogFixture.h"
#include "tests/support/dv/DVFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void makeFolder(const QString& folder, int files, int seconds)
{
    QDir().mkpath(folder);
    for (int i = 1; i <= files; ++i) {
        rqtest::DVFixture fixture;
        fixture.recordings = {{seconds * 25,
                               QDateTime(QDate(2007, 6, 12), QTime(9, 0), Qt::LocalTime).addSecs(i * 600),
                               rqtest::DVTimecodeValue{0, i, 0, 0}}};
        fixture.writeRaw(QDir(folder).filePath(QStringLiteral("Clip %1.dv").arg(i)));
    }
}

struct ImportResult {
    size_t clips = 0;
    qint64 bytes = 0;
};

// One run into a new tape of a new catalog in a fresh folder.
ImportResult importFolder(const QString& folder, bool detect)
{
    static int runs = 0;
    rqtest::CatalogFixture catalog;
    catalog.folder = QDir::home().filePath(QStringLiteral("Catalog %1").arg(++runs));
    Prefs::sharedPrefs().setCatalogLocation(catalog.folder);
    catalog.open();
    auto tape = RQVideoTape::create();
    catalog.catalog->setupNewVideoSource(tape, QStringLiteral("Bench"));
    RQClipImporter importer(tape);
    importer.setCreatesCompressedMoviesWhenImporting(false);
    importer.setDetectStartStopTimecodes(detect);
    importer.setFolderPath(folder);
    importer.importClips();
    rqtest::endPass();
    ImportResult result;
    for (const auto& clip : importer.importedClips()) {
        ++result.clips;
        result.bytes += clip->sizeInBytes();
    }
    QDir(catalog.folder).removeRecursively();
    return result;
}

QString benchFolder()
{
    static QTemporaryDir dir;
    static const QString folder = [] {
        const char* files = std::getenv("RQ_BENCH_FILES");
        const char* seconds = std::getenv("RQ_BENCH_SECONDS");
        const QString path = dir.filePath(QStringLiteral("footage"));
        makeFolder(path, files ? std::atoi(files) : 20, seconds ? std::atoi(seconds) : 60);
        return path;
    }();
    return folder;
}

void BM_ImportFolder(benchmark::State& state)
{
    const QString folder = benchFolder();
    ImportResult result;
    for (auto _ : state)
        result = importFolder(folder, state.range(0) != 0);
    state.counters["clips"] = double(result.clips);
    state.SetBytesProcessed(int64_t(state.iterations()) * result.bytes);
}
BENCHMARK(BM_ImportFolder)->Arg(0)->Arg(1)->ArgName("detect")->Unit(benchmark::kMillisecond)->UseRealTime();

// A temporary home with its own settings and data folders, as the tests have.
void useTemporaryHome(const QString& root)
{
    const QByteArray base = root.toLocal8Bit();
    setenv("HOME", base.constData(), 1);
    const char* xdg[][2] = {{"XDG_CONFIG_HOME", "/.config"},
                            {"XDG_DATA_HOME", "/.local/share"},
                            {"XDG_CACHE_HOME", "/.cache"},
                            {"XDG_STATE_HOME", "/.local/state"}};
    for (const auto& entry : xdg) {
        const QByteArray dir = base + entry[1];
        QDir().mkpath(QString::fromLocal8Bit(dir));
        setenv(entry[0], dir.constData(), 1);
    }
    QStandardPaths::setTestModeEnabled(true);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/reelquill-bench-XXXXXX"));
    useTemporaryHome(home.path());
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Reelquill"));
    RQClipFileService::install();

    if (argc == 5 && std::strcmp(argv[1], "--make") == 0) {
        makeFolder(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
        return 0;
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--import") == 0) {
        const bool detect = argc == 4 && std::strcmp(argv[3], "--detect") == 0;
        const ImportResult result = importFolder(QString::fromLocal8Bit(argv[2]), detect);
        std::printf("%zu clips, %lld bytes of footage\n", result.clips, static_cast<long long>(result.bytes));
        return result.clips > 0 ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

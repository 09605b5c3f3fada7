// Building the export texts of 10,000 clips: CSV with every column, the
// batch capture list and the Final Cut Pro XML document.
#include "catalog/display/RQVideoClipExporting.h"
#include "catalog/model/RQTapeCatalog.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/support/RQLogger.h"
#include "output/export/RQBCLExportController.h"
#include "output/export/RQCSVExportController.h"
#include "output/export/RQFCPXMLExportController.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kClips = 10000;

class BenchCatalog : public RQTapeCatalog {
public:
    QString nextVideoClipUniqueId() override { return QString::number(++m_counter); }
    QString catalogLocation() const override { return {}; }
    std::vector<std::shared_ptr<RQVideoSource>> allTapes() const override { return {}; }
    void addToFilesToRemoveWhenQuitting(const QString&) override {}
    void removeFromFilesToRemoveWhenQuitting(const QString&) override {}
    void removeVideoSource(const std::shared_ptr<RQVideoSource>&) override {}
    std::shared_ptr<RQClipKeywordSource> keywordSource() override { return nullptr; }

private:
    int m_counter = 0;
};

const RQVideoClipList& clips()
{
    static const RQVideoClipList list = [] {
        static const auto catalog = std::make_shared<BenchCatalog>();
        static const auto tape = RQVideoTape::create();
        tape->setMasterCatalog(catalog);
        tape->disableSaveOnDidChange();
        tape->setName(QStringLiteral("Summer, \"2009\""));
        const QDateTime start(QDate(2009, 6, 1), QTime(9, 0));
        for (int n = 0; n < kClips; ++n) {
            auto clip = RQVideoClip::create();
            clip->setName(n % 7 == 0 ? QStringLiteral("Beach") : QStringLiteral("Clip & %1").arg(n));
            clip->setClipDescription(QStringLiteral("Line one, of clip %1\nand \"line\" two").arg(n));
            clip->setDateRecorded(start.addSecs(qint64(n) * 60));
            clip->setClipType(n % 2 ? 1 : 2);
            clip->setTimecodeIn(RQTimecode(n / 3600 % 24, n / 60 % 60, n % 60, n % 25));
            clip->setDurationInFrames(250);
            tape->addToClips(clip);
        }
        return tape->allClips();
    }();
    return list;
}

void BM_CSVText(benchmark::State& state)
{
    const auto& keyPaths = RQVideoClipExporting::userReadableExportKeyPathsByKey();
    const QStringList titles = RQVideoClipExporting::userReadableExportKeys();
    for (auto _ : state) {
        QList<QStringList> rows;
        for (const auto& clip : clips()) {
            QStringList row;
            for (const QString& name : titles)
                row << RQVideoClipExporting::valueForKeyPath(*clip, keyPaths.value(name));
            rows << row;
        }
        benchmark::DoNotOptimize(RQCSVExportController::csvText(&titles, rows, state.range(0) != 0).size());
    }
    state.SetItemsProcessed(state.iterations() * kClips);
}
BENCHMARK(BM_CSVText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BatchListText(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            RQBCLExportController::bclText(clips(), RQVideoClipExporting::userReadableBCLExportKeys())
                .size());
    state.SetItemsProcessed(state.iterations() * kClips);
}
BENCHMARK(BM_BatchListText)->Unit(benchmark::kMillisecond);

void BM_FCPXMLDocument(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            RQFCPXMLExportController::xmlDocument(clips(), true, QStringLiteral("1.0")).size());
    state.SetItemsProcessed(state.iterations() * kClips);
}
BENCHMARK(BM_FCPXMLDocument)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RQLogger::setLoggingEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Laying out a tape of 5,000 clips in the clip matrix, painting one page of
// it and scrolling page by page. Offscreen; thumbnails in memory and file
// answers cached on the clips, so the figures are the matrix's own.
#include "app/cliparea/RQVideoClipMatrix.h"
#include "catalog/model/RQVideoClip.h"
#include "widgets/RQTitledVideoClipCell.h"
#include "widgets/RQVideoClipListModel.h"

#include <QApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kClips = 5000;
const QSizeF kCell(128, 108);
const QSize kPage(1000, 800);

RQVideoClipList makeClips()
{
    RQVideoClipList clips;
    for (int i = 0; i < kClips; ++i) {
        auto clip = RQVideoClip::create();
        clip->setName(QStringLiteral("Clip %1 at the beach").arg(i));
        QImage image(120, 90, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i % 360, 120, 200));
        clip->setClipImage(image);
        clip->setCachedFileFacts({i % 2 == 0, i % 3 == 0});
        clips.push_back(clip);
    }
    return clips;
}

const RQVideoClipList& clips()
{
    static const RQVideoClipList made = makeClips();
    return made;
}

struct Matrix {
    QScrollArea area;
    RQVideoClipMatrix* matrix = new RQVideoClipMatrix;

    Matrix()
    {
        area.setWidget(matrix);
        area.resize(kPage);
        area.show();
        matrix->setCellSize(kCell);
    }

    void load(const RQVideoClipList& list) { matrix->model()->setClips(list); }

    void paintPage(QImage& target, int top)
    {
        QPainter painter(&target);
        matrix->render(&painter, QPoint(), QRegion(0, top, kPage.width(), kPage.height()));
    }
};

void BM_LayOutAndLoad5000Clips(benchmark::State& state)
{
    Matrix m;
    for (auto _ : state) {
        m.matrix->renewRows(0, 0);
        m.load(clips());
        benchmark::DoNotOptimize(m.matrix->cellCount());
    }
}
BENCHMARK(BM_LayOutAndLoad5000Clips)->Unit(benchmark::kMillisecond);

// The same load as the section does it: the clip list model's reset re-lays
// the grid, and every clip is selected at once through the selection model.
void BM_LoadAndSelectThroughTheModel(benchmark::State& state)
{
    Matrix m;
    RQVideoClipListModel model;
    m.matrix->setModel(&model);
    for (auto _ : state) {
        model.setClips(clips());
        m.matrix->selectAll();
        benchmark::DoNotOptimize(m.matrix->selectionModel()->selectedIndexes().size());
    }
}
BENCHMARK(BM_LoadAndSelectThroughTheModel)->Unit(benchmark::kMillisecond);

// The main window handing its selection of every clip back to the matrix,
// as after a reload: the clips are selected one by one.
void BM_SelectEveryClipByList(benchmark::State& state)
{
    Matrix m;
    m.load(clips());
    for (auto _ : state) {
        m.matrix->selectVideoClips(clips());
        benchmark::DoNotOptimize(m.matrix->selectedCellIndexes().size());
        QCoreApplication::processEvents(); // the selection notices
    }
}
BENCHMARK(BM_SelectEveryClipByList)->Unit(benchmark::kMillisecond);

void BM_PaintFirstPage(benchmark::State& state)
{
    Matrix m;
    m.load(clips());
    QImage target(kPage, QImage::Format_ARGB32_Premultiplied);
    m.paintPage(target, 0); // thumbnails scaled once
    for (auto _ : state)
        m.paintPage(target, 0);
}
BENCHMARK(BM_PaintFirstPage)->Unit(benchmark::kMillisecond);

// Each iteration paints the next page down, as scrolling does; the first
// visit of a page scales its thumbnails.
void BM_ScrollOnePage(benchmark::State& state)
{
    Matrix m;
    m.load(clips());
    QImage target(kPage, QImage::Format_ARGB32_Premultiplied);
    const int pages = m.matrix->height() / kPage.height();
    int page = 0;
    for (auto _ : state) {
        m.paintPage(target, page * kPage.height());
        page = (page + 1) % pages;
    }
}
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", home.path().toLocal8Bit().constData(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "widgets/RQClipMatrixLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(ClipMatrixLayout, ColumnsAndRows)
{
    struct Case {
        qreal visibleWidth, cellWidth;
        int clips, columns, rows;
    };
    const Case cases[] = {
        {640, 128, 10, 5, 2}, // exact fit
        {767, 128, 10, 5, 2}, // less than one more cell: unchanged
        {768, 128, 10, 6, 2}, // a whole cell more: one more column
        {100, 128, 3, 1, 3},  // narrower than one cell: one column
        {0, 128, 0, 1, 0},    // nothing visible, no clips
        {1000, 128, 7, 7, 1}, // more room than clips: columns still by width
        {1000, 0, 4, 1, 4},   // no cell width
    };
    for (const Case& c : cases) {
        const int columns = RQClipMatrixLayout::columnsForWidth(c.visibleWidth, c.cellWidth);
        EXPECT_EQ(columns, c.columns) << c.visibleWidth << " / " << c.cellWidth;
        EXPECT_EQ(RQClipMatrixLayout::rowsForCount(c.clips, columns), c.rows) << c.clips << " clips";
    }
}

TEST(ClipMatrixLayout, HitTestingWithSpacing)
{
    // 3 × 2 cells of 100 × 50, 4 apart.
    const RQClipMatrixLayout layout(QSizeF(100, 50), QSizeF(4, 4), 2, 3);
    EXPECT_EQ(layout.matrixSize(), QSizeF(308, 104));
    struct Case {
        QPointF point;
        int index;
    };
    const Case cases[] = {
        {{0, 0}, 0},       {{99.9, 49.9}, 0}, {{100, 10}, -1},                  // spacing after column 0
        {{103.9, 10}, -1}, {{104, 10}, 1},    {{250, 30}, 2},  {{10, 52}, -1},  // spacing between rows
        {{10, 54}, 3},     {{307, 103}, 5},   {{308, 60}, -1}, {{10, 104}, -1}, // right of and below the grid
        {{-1, 10}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout.cellIndexAt(c.point), c.index) << c.point.x() << "," << c.point.y();
    EXPECT_EQ(layout.cellFrame(4), QRectF(104, 54, 100, 50));
    EXPECT_EQ(layout.cellIndexAt(QPointF(1, 1)), 0);
    EXPECT_EQ(RQClipMatrixLayout().cellIndexAt(QPointF(1, 1)), -1);
}

TEST(ClipMatrixLayout, RowsInAnExposedRectangle)
{
    const RQClipMatrixLayout layout(QSizeF(100, 50), QSizeF(0, 0), 100, 4);
    EXPECT_EQ(layout.rowRangeIn(QRectF(0, 0, 400, 120)), std::make_pair(0, 2));
    EXPECT_EQ(layout.rowRangeIn(QRectF(0, 4975, 400, 500)), std::make_pair(99, 99));
    const auto none = layout.rowRangeIn(QRectF(0, 6000, 400, 100));
    EXPECT_GT(none.first, none.second);
}

TEST(ClipMatrixLayout, DropSidesAndLine)
{
    const QRectF cell(100, 20, 128, 108);
    struct Case {
        qreal x;
        int side;
    };
    const Case cases[] = {{100, -1}, {131.9, -1}, {132, 0}, {195.9, 0}, {196, 1}, {227.9, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(RQClipMatrixLayout::dropSide(cell, QPointF(c.x, 50)), c.side) << c.x;
    EXPECT_EQ(RQClipMatrixLayout::dropLineRect(cell, -1), QRectF(98, 30, 3, 88));
    EXPECT_EQ(RQClipMatrixLayout::dropLineRect(cell, 1), QRectF(228, 30, 3, 88));
}

TEST(ClipMatrixLayout, PageBreaksFallBetweenCells)
{
    // Rows of 100 with 10 between them: row i spans 110 i .. 110 i + 100.
    const RQClipMatrixLayout layout(QSizeF(80, 100), QSizeF(10, 10), 10, 3);
    // A page end cutting row 2 (220..320) moves to the middle of the spacing before it.
    EXPECT_DOUBLE_EQ(layout.adjustPageEnd(Qt::Vertical, 300, 75), 215);
    // Inside the spacing no row is cut: the end stands.
    EXPECT_DOUBLE_EQ(layout.adjustPageEnd(Qt::Vertical, 215, 75), 215);
    // Moving back past the limit keeps the page's end.
    EXPECT_DOUBLE_EQ(layout.adjustPageEnd(Qt::Vertical, 300, 250), 300);
    // Across: columns of 80 with 10 between them.
    EXPECT_DOUBLE_EQ(layout.adjustPageEnd(Qt::Horizontal, 120, 60), 85);

    const std::vector<qreal> starts = layout.pageStarts(Qt::Vertical, 300, 0.75);
    EXPECT_EQ(starts, (std::vector<qreal>{0, 215, 435, 655, 875}));
    // A cell taller than the page is cut, and the next page starts at the next cell's edge.
    const RQClipMatrixLayout tall(QSizeF(80, 500), QSizeF(0, 0), 2, 1);
    EXPECT_EQ(tall.pageStarts(Qt::Vertical, 300, 0.75), (std::vector<qreal>{0, 300, 500, 800}));
}

} // namespace

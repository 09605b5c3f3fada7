/*
 * Works out the geometry of a grid of equal cells with gaps between them, without drawing
 * anything. Cells repeat at a pitch of cell size plus gap; cellFrame() goes from row and column to
 * a rectangle and cellIndexAt() goes back from a point. For printing, pageStarts() steps through
 * the grid page by page and lets adjustPageEnd() pull each break off the cell it would cut.
 */
#include "widgets/RQClipMatrixLayout.h"

#include <algorithm>
#include <cmath>

RQClipMatrixLayout::RQClipMatrixLayout(QSizeF cellSize, QSizeF spacing, int rows, int columns)
    : m_cellSize(cellSize), m_spacing(spacing), m_rows(std::max(0, rows)), m_columns(std::max(0, columns))
{
}

int RQClipMatrixLayout::columnsForWidth(qreal visibleWidth, qreal cellWidth)
{
    if (cellWidth <= 0 || !std::isfinite(visibleWidth))
        return 1;
    const qreal columns = std::trunc(visibleWidth / cellWidth);
    // At least one column, and a cap applied before the conversion so that a huge quotient cannot
    // overflow int. A width of 500 with cells of 120 gives 4.
    return columns < 1 ? 1 : int(std::min<qreal>(columns, 100000));
}

int RQClipMatrixLayout::rowsForCount(int count, int columns)
{
    if (count <= 0 || columns <= 0)
        return 0;
    // Rounds up, so a partly filled last row counts: 10 clips in 4 columns need 3 rows.
    return (count + columns - 1) / columns;
}

QSizeF RQClipMatrixLayout::matrixSize() const
{
    const auto extent = [](int n, qreal cell, qreal gap) { return n > 0 ? n * cell + (n - 1) * gap : 0.0; };
    return {extent(m_columns, m_cellSize.width(), m_spacing.width()),
            extent(m_rows, m_cellSize.height(), m_spacing.height())};
}

QRectF RQClipMatrixLayout::cellFrame(int row, int column) const
{
    return {column * (m_cellSize.width() + m_spacing.width()),
            row * (m_cellSize.height() + m_spacing.height()), m_cellSize.width(), m_cellSize.height()};
}

QRectF RQClipMatrixLayout::cellFrame(int index) const
{
    return cellFrame(rowOf(index), columnOf(index));
}

int RQClipMatrixLayout::cellIndexAt(QPointF point) const
{
    const qreal pitchX = m_cellSize.width() + m_spacing.width();
    const qreal pitchY = m_cellSize.height() + m_spacing.height();
    // Negative points are refused up front, since int() truncates toward zero and would put them
    // in the first row or column.
    if (m_rows <= 0 || m_columns <= 0 || pitchX <= 0 || pitchY <= 0 || point.x() < 0 || point.y() < 0)
        return -1;
    const int column = int(point.x() / pitchX);
    const int row = int(point.y() / pitchY);
    if (column >= m_columns || row >= m_rows)
        return -1;
    // Points in a gap hit nothing. With cells 100 wide and gaps of 10, x 105 falls in column 0 but
    // past its cell, and x 110 starts column 1.
    if (point.x() - column * pitchX >= m_cellSize.width() || point.y() - row * pitchY >= m_cellSize.height())
        return -1;
    return indexOf(row, column);
}

// Both ends are inclusive, and first greater than last means no rows, as for a rectangle wholly
// below the grid. A gap counts with the row above it.
std::pair<int, int> RQClipMatrixLayout::rowRangeIn(const QRectF& rect) const
{
    const qreal pitchY = m_cellSize.height() + m_spacing.height();
    if (m_rows <= 0 || m_columns <= 0 || pitchY <= 0 || rect.isEmpty())
        return {0, -1};
    const int first = std::max(0, int(std::floor(rect.top() / pitchY)));
    const int last = std::min(m_rows - 1, int(std::floor(rect.bottom() / pitchY)));
    return {first, last};
}

int RQClipMatrixLayout::dropSide(const QRectF& cellFrame, QPointF point)
{
    // For a cell from 0 to 100, x below 25 means before, 75 and up means after, and anything
    // between is on the cell.
    const qreal quarter = cellFrame.width() * 0.25;
    if (point.x() < cellFrame.left() + quarter)
        return -1;
    if (point.x() >= cellFrame.left() + cellFrame.width() * 0.75)
        return 1;
    return 0;
}

QRectF RQClipMatrixLayout::dropLineRect(const QRectF& cellFrame, int side)
{
    const qreal x = side < 0 ? cellFrame.left() - 2.0 : cellFrame.right();
    return {x, cellFrame.top() + 10.0, 3.0, cellFrame.height() - 20.0};
}

qreal RQClipMatrixLayout::adjustPageEnd(Qt::Orientation orientation, qreal proposedEnd, qreal limit) const
{
    const bool across = orientation == Qt::Horizontal;
    const int count = across ? m_columns : m_rows;
    const qreal gap = across ? m_spacing.width() : m_spacing.height();
    if (m_rows <= 0 || m_columns <= 0)
        return proposedEnd;
    for (int i = 0; i < count; ++i) {
        const QRectF frame = across ? cellFrame(0, i) : cellFrame(i, 0);
        const qreal start = across ? frame.left() : frame.top();
        const qreal end = across ? frame.right() : frame.bottom();
        if (start < proposedEnd && end > proposedEnd) {
            // The break moves to the middle of the gap before the cell. With rows 100 high and
            // gaps of 10, a break at 250 cuts the row from 220 to 320 and moves to 215. If the
            // limit were 230, it would stay at 250 and cut the row.
            const qreal moved = start - gap / 2.0;
            if (moved < limit)
                return std::min(end + gap / 2.0, proposedEnd);
            return moved;
        }
    }
    return proposedEnd;
}

std::vector<qreal> RQClipMatrixLayout::pageStarts(Qt::Orientation orientation, qreal pageLength,
                                                  qreal adjustLimit) const
{
    const QSizeF size = matrixSize();
    const qreal total = orientation == Qt::Horizontal ? size.width() : size.height();
    std::vector<qreal> starts;
    if (pageLength <= 0 || total <= 0)
        return {0.0};
    qreal start = 0;
    while (start < total) {
        starts.push_back(start);
        const qreal end = start + pageLength;
        // adjustLimit is the share of a page that a break may move back. Five such rows with pages
        // of 250 and a limit of 0.2 start pages at 0, 215 and 435.
        const qreal adjusted = adjustPageEnd(orientation, end, end - pageLength * adjustLimit);
        // A break always moves forward, so a cell longer than the page cannot stall it.
        start = adjusted > start ? adjusted : end;
    }
    return starts;
}

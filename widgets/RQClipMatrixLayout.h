#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

// The geometry of the clip matrix: a grid of equal cells, row by row, with
// intercell spacing between them and none around them. Cell indexes count
// row by row from 0. Pure values; the matrix widget asks, never the reverse.
class RQClipMatrixLayout {
public:
    RQClipMatrixLayout() = default;
    RQClipMatrixLayout(QSizeF cellSize, QSizeF spacing, int rows, int columns);

    // The columns that fit a visible width: the width divided by the cell
    // width, truncated, at least 1 (the spacing is not counted).
    static int columnsForWidth(qreal visibleWidth, qreal cellWidth);
    // The rows that hold count cells in that many columns, rounded up.
    static int rowsForCount(int count, int columns);

    QSizeF cellSize() const { return m_cellSize; }
    QSizeF spacing() const { return m_spacing; }
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    int cellCount() const { return m_rows * m_columns; }

    QSizeF matrixSize() const;
    QRectF cellFrame(int row, int column) const;
    QRectF cellFrame(int index) const;
    int indexOf(int row, int column) const { return row * m_columns + column; }
    int rowOf(int index) const { return m_columns > 0 ? index / m_columns : 0; }
    int columnOf(int index) const { return m_columns > 0 ? index % m_columns : 0; }
    // The cell under a point; -1 outside the cells or in the spacing.
    int cellIndexAt(QPointF point) const;
    // The first and last row that a rectangle touches (clamped); an empty
    // range (first > last) when it touches none.
    std::pair<int, int> rowRangeIn(const QRectF& rect) const;

    // Where in a cell a drop goes: -1 its left quarter (before the clip), 1
    // its right quarter (after it), 0 the middle half (no drop).
    static int dropSide(const QRectF& cellFrame, QPointF point);
    // The drop line, a bar 3 wide, 10 shorter than the cell at either end:
    // left of a cell from 2 before its left edge, right of it from its right edge.
    static QRectF dropLineRect(const QRectF& cellFrame, int side);

    // Page breaks for printing, along one axis (horizontal: columns measured
    // on row 0; vertical: rows measured on column 0). proposedEnd is the
    // page's end; limit the earliest end allowed. When the end cuts a cell,
    // the break moves back to the middle of the spacing before that cell,
    // unless that lies before the limit: then the page's end stands.
    qreal adjustPageEnd(Qt::Orientation orientation, qreal proposedEnd, qreal limit) const;
    // The page starts that cover the whole matrix along that axis with pages
    // of that length; adjustLimit is the fraction of a page a break may move
    // back (0.5 across, 0.75 down).
    std::vector<qreal> pageStarts(Qt::Orientation orientation, qreal pageLength, qreal adjustLimit) const;

    bool operator==(const RQClipMatrixLayout& other) const = default;

private:
    QSizeF m_cellSize{0, 0};
    QSizeF m_spacing{0, 0};
    int m_rows = 0;
    int m_columns = 0;
};

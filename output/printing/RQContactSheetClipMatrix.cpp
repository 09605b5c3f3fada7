/*
 * Lays clips out in a grid of cells and draws that grid either on screen or across printed pages.
 * Setting the clips rebuilds the cells, while setting the choices hands new pointers to the
 * existing ones; both then refit the widget. Cell size is worked out from the current choices at
 * each use, so a caller that changes them in place must call sizeToCells(). Painting and printing
 * share drawRows().
 */
#include "output/printing/RQContactSheetClipMatrix.h"

#include <QPainter>
#include <QPrinter>

#include <cmath>

RQContactSheetClipMatrix::RQContactSheetClipMatrix(QWidget* parent) : RQPrintView(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

RQContactSheetClipMatrix::~RQContactSheetClipMatrix() = default;

void RQContactSheetClipMatrix::setCellChoices(const RQContactSheetPrintingOptions* options,
                                              const QList<RQContactSheetField>* fields)
{
    m_options = options;
    m_fields = fields;
    for (auto& cell : m_cells) {
        cell->setPrintingOptions(options);
        cell->setCustomFieldInfo(fields);
    }
    sizeToCells();
}

void RQContactSheetClipMatrix::setVideoClips(const RQVideoClipList& clips)
{
    m_clips = clips;
    m_cells.clear();
    // Cells are made for whole rows, so five clips get six cells and the last one has no clip.
    // drawRows() indexes both columns of a row and depends on this.
    const int cells = numberOfRows() * numberOfColumns;
    for (int i = 0; i < cells; ++i) {
        auto cell = std::make_unique<RQCustomVideoClipCell>();
        cell->setPrintingOptions(m_options);
        cell->setCustomFieldInfo(m_fields);
        if (i < int(clips.size()))
            cell->setVideoClip(clips[size_t(i)]);
        m_cells.push_back(std::move(cell));
    }
    sizeToCells();
}

int RQContactSheetClipMatrix::numberOfRows() const
{
    // Adding one less than the column count rounds up: 5 clips give (5 + 1) / 2 = 3 rows, and no
    // clips give 0.
    return int((m_clips.size() + numberOfColumns - 1) / numberOfColumns);
}

QSizeF RQContactSheetClipMatrix::cellSize() const
{
    return RQCustomVideoClipCell::cellSize(RQCustomVideoClipCell::clipImageSize(), m_fields, m_options);
}

void RQContactSheetClipMatrix::sizeToCells()
{
    const QSizeF cell = cellSize();
    setFixedSize(int(std::ceil(cell.width() * numberOfColumns)),
                 int(std::ceil(cell.height() * numberOfRows())));
    // An unchanged size brings no repaint by itself, yet the cells' contents may differ.
    update();
}

const RQCustomVideoClipCell* RQContactSheetClipMatrix::cellAt(int row, int column) const
{
    const size_t index = size_t(row * numberOfColumns + column);
    return index < m_cells.size() ? m_cells[index].get() : nullptr;
}

void RQContactSheetClipMatrix::drawRows(QPainter& painter, int firstRow, int rowCount, const QPointF& origin)
{
    const QSizeF cell = cellSize();
    for (int row = firstRow; row < firstRow + rowCount && row < numberOfRows(); ++row) {
        for (int column = 0; column < numberOfColumns; ++column) {
            const QRectF frame(origin.x() + column * cell.width(),
                               origin.y() + (row - firstRow) * cell.height(), cell.width(), cell.height());
            m_cells[size_t(row * numberOfColumns + column)]->drawWithFrame(painter, frame, this);
        }
    }
}

void RQContactSheetClipMatrix::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawRows(painter, 0, numberOfRows(), QPointF(0, 0));
}

int RQContactSheetClipMatrix::rowsPerPage(double printableHeight, double cellHeight, double scale)
{
    if (cellHeight <= 0 || scale <= 0)
        return 1;
    // Cells 200 high at scale 0.76 take 152 points, so 802 points hold 5 rows. The minimum of 1
    // keeps the page loop in printTo() advancing even when a row is taller than the page.
    return std::max(1, int(std::floor(printableHeight / (cellHeight * scale))));
}

double RQContactSheetClipMatrix::scaleToWidth(double printableWidth, double cellWidth)
{
    if (cellWidth <= 0)
        return 1;
    return std::min(1.0, printableWidth / (cellWidth * numberOfColumns));
}

bool RQContactSheetClipMatrix::printTo(QPrinter& printer)
{
    m_lastPageCount = 0;
    // Full page mode puts the painter's origin at the paper's corner, from which the rectangles
    // below are measured.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF paper = printer.pageLayout().fullRect(QPageLayout::Point);
    const QRectF printable = paper.adjusted(pageMargin, pageMargin, -pageMargin, -pageMargin);
    const QSizeF cell = cellSize();
    const double scale = scaleToWidth(printable.width(), cell.width());
    const int perPage = rowsPerPage(printable.height(), cell.height(), scale);
    const double deviceScale = printer.resolution() / 72.0;
    const int rows = numberOfRows();
    // An empty sheet still goes round once and yields one page with no cells.
    for (int first = 0; first < std::max(rows, 1); first += perPage) {
        if (first > 0 && !printer.newPage())
            return false;
        painter.save();
        // Units become points first, then the margin is applied, then the fit to width. Scaling by
        // the fit before translating would shrink the margin too.
        painter.scale(deviceScale, deviceScale);
        painter.translate(printable.topLeft());
        painter.scale(scale, scale);
        drawRows(painter, first, perPage, QPointF(0, 0));
        painter.restore();
        ++m_lastPageCount;
    }
    return painter.end();
}

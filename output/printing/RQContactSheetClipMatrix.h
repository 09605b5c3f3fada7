#pragma once

#include "output/printing/RQCustomVideoClipCell.h"
#include "output/printing/RQPrintView.h"

#include <memory>
#include <vector>

// The contact sheet: the clips two to a row in equal cells, in order, left
// then right. It cannot be clicked or selected. Printing scales the sheet
// down to the page width where it is wider and breaks pages between rows,
// never through a cell.
class RQContactSheetClipMatrix : public RQPrintView {
    Q_OBJECT

public:
    static constexpr int numberOfColumns = 2;
    static constexpr double pageMargin = 20;

    explicit RQContactSheetClipMatrix(QWidget* parent = nullptr);
    ~RQContactSheetClipMatrix() override;

    // What every cell draws with; both must outlive the matrix's use of them.
    void setCellChoices(const RQContactSheetPrintingOptions* options,
                        const QList<RQContactSheetField>* fields);
    // Rows for the clips, then the clips placed in order.
    void setVideoClips(const RQVideoClipList& clips);
    const RQVideoClipList& videoClips() const { return m_clips; }
    int numberOfRows() const;
    QSizeF cellSize() const;
    // Fits the matrix to its cells (after a change of size or choices).
    void sizeToCells();
    const RQCustomVideoClipCell* cellAt(int row, int column) const;

    // Rows on each page of a page of the given printable height (points),
    // with the cells scaled by `scale`; at least one.
    static int rowsPerPage(double printableHeight, double cellHeight, double scale);
    // The scale that fits two cells into the printable width (never above 1).
    static double scaleToWidth(double printableWidth, double cellWidth);
    bool printTo(QPrinter& printer) override;
    // The page count the last printTo produced.
    int lastPageCount() const { return m_lastPageCount; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent*) override {}

private:
    void drawRows(QPainter& painter, int firstRow, int rowCount, const QPointF& origin);

    const RQContactSheetPrintingOptions* m_options = nullptr;
    const QList<RQContactSheetField>* m_fields = nullptr;
    RQVideoClipList m_clips;
    std::vector<std::unique_ptr<RQCustomVideoClipCell>> m_cells;
    int m_lastPageCount = 0;
};

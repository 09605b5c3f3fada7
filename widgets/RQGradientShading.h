#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPointF>

#include <array>
#include <vector>

// The selection gradient shared by the gradient views and the clip cells.
//
// The colour block is eight floats: red, green, blue, alpha of the start
// colour (t = 0), then of the end colour (t = 1). Evaluation interpolates each
// component linearly.
using RQShadingInfo = std::array<float, 8>;

std::array<float, 4> gradientShadingEvaluate(const RQShadingInfo& info, float t);

struct RQSelectionColors {
    QColor base;  // the top strip and the gradient's end (bottom)
    QColor light; // the gradient's start (top)
};

// The selection colours from the system's selection colour: the light colour
// keeps hue and alpha, loses 0.12 saturation (not below 0) and gains 0.3
// brightness (not above 1). An inactive view (not focused, or its window not
// active) uses the gray equivalent of the base colour and light gray.
RQSelectionColors selectionGradientColors(const QColor& systemSelectionColor, bool active);

class RQGradientShading {
public:
    RQGradientShading(const QColor& start, const QColor& end);

    const RQShadingInfo& info() const { return m_info; }
    QColor colorAt(float t) const;
    // An axial gradient from `from` (t = 0) to `to` (t = 1) that continues
    // the end colours past both ends; a shading that is not extended is this
    // gradient filled only inside the rectangle between the two points.
    QLinearGradient linearGradient(QPointF from, QPointF to) const;

private:
    RQShadingInfo m_info;
};

class QPainter;
class QRect;

// Paints the selection of a row view: the rectangles of the selected rows
// (full width, any order) are grouped into runs of adjacent rows; each run
// gets a 1-point strip of the base colour along its top edge and, below it, a
// gradient from the light colour (top) to the base colour (bottom), painted
// only inside the run.
void paintSelectionGradient(QPainter& painter, std::vector<QRect> selectedRowRects,
                            const RQSelectionColors& colors);

class QAbstractItemView;

// Makes the view's own highlight transparent in every colour group, so items
// and rows draw no highlight of their own over the gradient; answers the
// selection colour the view had.
QColor takeOverSelectionHighlight(QAbstractItemView& view);
// Whether a view's selection is drawn in colour: it has focus and its window is active.
bool isSelectionDrawnActive(const QAbstractItemView& view);

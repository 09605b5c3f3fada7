#pragma once

#include <QRectF>

#include <functional>
#include <vector>

class QPagedPaintDevice;
class QWidget;

// Prints a view over as many pages as it needs, top to bottom then left to
// right. The page breaks may be moved back by the view's own rule (the clip
// matrices break pages between cells): adjustBottom gets the proposed bottom
// edge, the page's top and the earliest bottom allowed, all in the view's
// coordinates, and answers the new bottom. Coordinates are points (1/72 inch).
class RQViewPrinting {
public:
    using Adjust = std::function<qreal(qreal proposedBottom, qreal top, qreal limit)>;

    // The page rectangles in the view's coordinates.
    static std::vector<QRectF> pages(const QSizeF& viewSize, const QSizeF& pageSize,
                                     const Adjust& adjustBottom, qreal heightAdjustLimit = 0.75);
    static void renderPages(QWidget* view, QPagedPaintDevice& device, const Adjust& adjustBottom = {});
    // Asks for a printer with the print dialog, then prints.
    static void print(QWidget* view, const Adjust& adjustBottom = {});
};

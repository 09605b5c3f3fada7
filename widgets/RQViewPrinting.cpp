/*
 * Cuts a widget into page-sized rectangles and paints each on its own sheet. print() asks for the
 * printer and hands over to renderPages(), which converts the printable area to points, gets the
 * rectangles from pages() and renders them in order.
 */
#include "widgets/RQViewPrinting.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

std::vector<QRectF> RQViewPrinting::pages(const QSizeF& viewSize, const QSizeF& pageSize,
                                          const Adjust& adjustBottom, qreal heightAdjustLimit)
{
    std::vector<QRectF> result;
    if (pageSize.isEmpty() || viewSize.isEmpty())
        return result;
    for (qreal top = 0; top < viewSize.height();) {
        const qreal proposed = top + pageSize.height();
        qreal bottom = proposed;
        // The last row of pages is not adjusted. With a page height of 700 and the default limit
        // of 0.75, the first page proposes 700 and names 175 as the earliest bottom.
        if (adjustBottom && proposed < viewSize.height())
            bottom = adjustBottom(proposed, top, proposed - pageSize.height() * heightAdjustLimit);
        // A bottom at or above the top would keep the loop from advancing, and one past the
        // proposed edge would not fit the paper.
        if (bottom <= top || bottom > proposed)
            bottom = proposed;
        for (qreal left = 0; left < viewSize.width(); left += pageSize.width())
            result.emplace_back(left, top, std::min(pageSize.width(), viewSize.width() - left),
                                std::min(bottom, viewSize.height()) - top);
        top = bottom;
    }
    return result;
}

void RQViewPrinting::renderPages(QWidget* view, QPagedPaintDevice& device, const Adjust& adjustBottom)
{
    if (!view)
        return;
    // At 300 dpi the scale is about 4.17, so 2550 printable pixels count as 612 points.
    const qreal scale = device.logicalDpiX() / 72.0;
    const QRectF paper = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const QSizeF pageSize(paper.width() / scale, paper.height() / scale);
    QPainter painter(&device);
    bool first = true;
    for (const QRectF& page : pages(view->size(), pageSize, adjustBottom)) {
        if (!first)
            device.newPage();
        first = false;
        painter.save();
        painter.scale(scale, scale);
        // render() puts the region's top left corner at the target offset, so each page starts at
        // the origin without a translation.
        view->render(&painter, QPoint(), QRegion(page.toAlignedRect()), QWidget::DrawChildren);
        painter.restore();
    }
}

void RQViewPrinting::print(QWidget* view, const Adjust& adjustBottom)
{
    if (!view)
        return;
    QPrinter printer;
    QPrintDialog dialog(&printer, view->window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    renderPages(view, printer, adjustBottom);
}

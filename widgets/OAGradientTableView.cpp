/*
 * Fills the selected rows' background first and then lets QTableView paint its cells on top, so
 * the base call has to come last. Selection, focus and window activation each change the colours
 * or the runs, so their handlers call the base class and then ask for a repaint of the viewport.
 */
#include "widgets/OAGradientTableView.h"

#include "widgets/RQGradientShading.h"

#include <QEvent>
#include <QPainter>

OAGradientTableView::OAGradientTableView(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(false);
    m_selectionColor = takeOverSelectionHighlight(*this);
}

void OAGradientTableView::paintEvent(QPaintEvent* event)
{
    if (selectionModel()) {
        std::vector<QRect> rects;
        for (const QModelIndex& index : selectionModel()->selectedRows()) {
            if (isRowHidden(index.row()))
                continue;
            rects.emplace_back(0, rowViewportPosition(index.row()), viewport()->width(),
                               rowHeight(index.row()));
        }
        // The painter lives only in this block: it must be finished before
        // QTableView::paintEvent() opens its own on the same viewport.
        QPainter painter(viewport());
        paintSelectionGradient(painter, std::move(rects),
                               selectionGradientColors(m_selectionColor, isSelectionDrawnActive(*this)));
    }
    QTableView::paintEvent(event);
}

void OAGradientTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    viewport()->update();
}

void OAGradientTableView::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
}

void OAGradientTableView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void OAGradientTableView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        viewport()->update();
}

/*
 * Draws a tree whose selected rows carry a gradient across the full width, painted beneath the
 * items. The gradient's colours depend on the selection colour kept by the constructor and on
 * whether the view counts as active. Changes of selection, focus and window activation therefore
 * each repaint the viewport.
 */
#include "widgets/OAGradientOutlineView.h"

#include "widgets/RQGradientShading.h"

#include <QMouseEvent>
#include <QPainter>

OAGradientOutlineView::OAGradientOutlineView(QWidget* parent) : QTreeView(parent)
{
    // selectedRows, used for painting, returns only rows selected in all columns, so whole rows
    // must be selected.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    m_selectionColor = takeOverSelectionHighlight(*this);
}

void OAGradientOutlineView::paintEvent(QPaintEvent* event)
{
    // There is no selection model until a model has been set. The block also ends the painter
    // before QTreeView opens its own on the same viewport.
    if (selectionModel()) {
        std::vector<QRect> rects;
        for (const QModelIndex& index : selectionModel()->selectedRows()) {
            // The rectangle is invalid for a row inside a collapsed parent. Otherwise only its top
            // and height are used, so the band also covers the indentation.
            const QRect r = visualRect(index);
            if (r.isValid())
                rects.emplace_back(0, r.top(), viewport()->width(), r.height());
        }
        QPainter painter(viewport());
        paintSelectionGradient(painter, std::move(rects),
                               selectionGradientColors(m_selectionColor, isSelectionDrawnActive(*this)));
    }
    QTreeView::paintEvent(event);
}

QItemSelectionModel::SelectionFlags OAGradientOutlineView::selectionCommand(const QModelIndex& index,
                                                                            const QEvent* event) const
{
    // Selecting the row that already is the selected row does nothing at all.
    if (event && index.isValid() && selectionModel()) {
        const bool mouse =
            event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
        // With a modifier held the click goes on to QTreeView, so Ctrl can still deselect the row.
        // Columns are not compared, so a click in another column counts as the same row.
        if (mouse && static_cast<const QMouseEvent*>(event)->modifiers() == Qt::NoModifier &&
            index.row() == currentIndex().row() && index.parent() == currentIndex().parent() &&
            selectionModel()->isRowSelected(index.row(), index.parent()))
            return QItemSelectionModel::NoUpdate;
    }
    return QTreeView::selectionCommand(index, event);
}

void OAGradientOutlineView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    viewport()->update();
}

void OAGradientOutlineView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    viewport()->update();
}

void OAGradientOutlineView::focusOutEvent(QFocusEvent* event)
{
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

void OAGradientOutlineView::changeEvent(QEvent* event)
{
    QTreeView::changeEvent(event);
    // The window can become active or inactive without a change of selection, and the colours must
    // follow.
    if (event->type() == QEvent::ActivationChange)
        viewport()->update();
}

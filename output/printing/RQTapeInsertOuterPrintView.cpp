/*
 * Sizes a white widget to the larger of its minimum and the visible area, side by side, and
 * re-centres its child on each resize.
 */
#include "output/printing/RQTapeInsertOuterPrintView.h"

#include "platform/Assert.h"

#include <QPainter>

RQTapeInsertOuterPrintView::RQTapeInsertOuterPrintView(QWidget* parent) : QWidget(parent) {}

// Hides QWidget's non-virtual method; a call through a QWidget pointer would not update the copy.
void RQTapeInsertOuterPrintView::setMinimumSize(const QSize& size)
{
    m_minimumSize = size;
    QWidget::setMinimumSize(size);
}

void RQTapeInsertOuterPrintView::resizeWithOldSuperviewSize(const QSize& visibleSize)
{
    RQ_ASSERT(!m_minimumSize.isEmpty(), "Have to set minimumSize..");
    resize(std::max(m_minimumSize.width(), visibleSize.width()),
           std::max(m_minimumSize.height(), visibleSize.height()));
    // resize() to an unchanged size sends no event, yet the child may have changed its own.
    centreChild();
}

void RQTapeInsertOuterPrintView::resizeEvent(QResizeEvent*)
{
    centreChild();
}

void RQTapeInsertOuterPrintView::centreChild()
{
    QWidget* child = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (!child)
        return;
    const int x = std::max(0, (width() - child->width()) / 2);
    const int y = std::max(0, (height() - child->height()) / 2);
    child->move(x, y);
}

void RQTapeInsertOuterPrintView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::white);
}

/*
 * Fills the part of the widget that needs repainting with blue.
 */
#include "panels/capture/CameraStatusView.h"

#include <QPaintEvent>
#include <QPainter>

void CameraStatusView::paintEvent(QPaintEvent* event)
{
    QPainter(this).fillRect(event->rect(), Qt::blue);
}

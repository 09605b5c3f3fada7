/*
 * Paints the preview either from a borrowed picture set through setGWorld or from a copy made by
 * cacheLastFrame. The copy has to be made while the picture is still attached, because
 * cacheLastFrame without one empties it.
 */
#include "panels/capture/KQGrabberView.h"

#include <QPaintEvent>
#include <QPainter>

KQGrabberView::KQGrabberView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 240);
}

QSize KQGrabberView::previewSize() const
{
    return size().expandedTo(QSize(1, 1));
}

void KQGrabberView::setGWorld(const QImage* gworld)
{
    // Not owned: paintEvent reads through this pointer, so the image must live until another
    // pointer or null is set.
    m_gworld = gworld;
    setNeedsDisplay();
}

void KQGrabberView::cacheLastFrame()
{
    // Scaled to the view now, so paintEvent can copy just the exposed part without scaling.
    m_image = m_gworld ? m_gworld->scaled(size()).convertToFormat(QImage::Format_RGBA8888) : QImage();
    setNeedsDisplay();
}

void KQGrabberView::setNeedsDisplay()
{
    m_needsDisplay = true;
    update();
}

void KQGrabberView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (m_gworld && !m_gworld->isNull())
        painter.drawImage(rect(), *m_gworld);
    else if (!m_image.isNull())
        painter.drawImage(event->rect(), m_image, event->rect());
    else
        painter.fillRect(event->rect(), Qt::blue);
    m_needsDisplay = false;
}

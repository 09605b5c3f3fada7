/*
 * Holds its container weakly; the base printTo draws nothing and reports success.
 */
#include "output/printing/RQPrintView.h"

RQPrintView::RQPrintView(QWidget* parent) : QWidget(parent) {}

void RQPrintView::setVideoClipContainer(const RQVideoClipContainerPtr& container)
{
    m_clipContainer = container;
}

bool RQPrintView::printTo(QPrinter&)
{
    return true;
}

/*
 * Prints by applying the page settings first and then letting the subclass's pages view print
 * itself.
 */
#include "output/printing/RQAbstractPrintingController.h"

#include "output/printing/RQPrintView.h"

#include <QPrinter>

RQAbstractPrintingController::RQAbstractPrintingController(QObject* parent) : QObject(parent) {}

void RQAbstractPrintingController::setVideoClipContainer(const RQVideoClipContainerPtr& container)
{
    m_clipContainer = container;
}

void RQAbstractPrintingController::setUpPrinter(QPrinter&) const {}

bool RQAbstractPrintingController::print(QPrinter& printer)
{
    setUpPrinter(printer);
    RQPrintView* view = pagesView();
    // Without a pages view nothing is printed and the result is false.
    return view ? view->printTo(printer) : false;
}

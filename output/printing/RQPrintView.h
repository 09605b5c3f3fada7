#pragma once

#include "catalog/model/RQVideoClipContainer.h"

#include <QWidget>

class QPrinter;

// Base of the print views: a widget that shows one container's print-out in
// the print window's preview and draws the same pages on a printer. Points
// are the view's pixels. The container is not owned.
class RQPrintView : public QWidget {
    Q_OBJECT

public:
    explicit RQPrintView(QWidget* parent = nullptr);

    RQVideoClipContainerPtr videoClipContainer() const { return m_clipContainer.lock(); }
    virtual void setVideoClipContainer(const RQVideoClipContainerPtr& container);
    virtual void sizeToFit() {}
    // Prints every page; false when the printer could not be started.
    virtual bool printTo(QPrinter& printer);

private:
    std::weak_ptr<RQVideoClipContainer> m_clipContainer;
};

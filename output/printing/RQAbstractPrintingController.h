#pragma once

#include "catalog/model/RQVideoClipContainer.h"

#include <QObject>
#include <QPageLayout>

class QPrinter;
class QScrollArea;
class QWidget;
class RQPrintView;

// Base of the print window's two print types (tape insert, contact sheet):
// each has an options panel, a print view shown in the preview, and prints
// that view with its own page settings. The container is not owned.
class RQAbstractPrintingController : public QObject {
    Q_OBJECT

public:
    explicit RQAbstractPrintingController(QObject* parent = nullptr);

    RQVideoClipContainerPtr videoClipContainer() const { return m_clipContainer.lock(); }
    virtual void setVideoClipContainer(const RQVideoClipContainerPtr& container);
    bool isSelectedController() const { return m_isSelectedController; }
    void setSelectedController(bool selected) { m_isSelectedController = selected; }

    virtual void controllerWillBecomeActive() {}
    virtual void controllerWillBecomeInactive() {}
    // The options panel (made on first use, owned by the caller's widget tree).
    virtual QWidget* optionsPanel() = 0;
    // What the preview shows; made on first use.
    virtual QWidget* printView() { return nullptr; }
    virtual void printViewNowInScrollView(QScrollArea*) {}

    // The paper, orientation and margins this print type prints with.
    virtual void setUpPrinter(QPrinter& printer) const;
    // Prints the view; false when the printer could not be started.
    virtual bool print(QPrinter& printer);

protected:
    virtual RQPrintView* pagesView() { return nullptr; }

private:
    std::weak_ptr<RQVideoClipContainer> m_clipContainer;
    bool m_isSelectedController = false;
};

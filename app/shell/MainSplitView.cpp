/*
 * Keeps a remembered width for the first pane of a horizontal splitter. A drag runs from the
 * handle's mouse move to dragDividerTo, which limits the position, applies it with setSizes and
 * then stores the resulting width in the user defaults. Resize and show events let the base class
 * lay out first, then adjustSubviews overrides that result from the stored width, giving the
 * second pane what is left.
 */
#include "app/shell/MainSplitView.h"

#include "platform/UserDefaults.h"

#include <QMouseEvent>

#include <algorithm>

namespace {

// The divider asks its split view for the position a drag ends at.
class MainSplitViewHandle : public QSplitterHandle {
public:
    MainSplitViewHandle(Qt::Orientation orientation, MainSplitView* parent)
        : QSplitterHandle(orientation, parent), m_view(parent)
    {
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_grabOffset = event->position().toPoint().x();
        QSplitterHandle::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        // Subtracting the grab offset makes this the divider's left edge, not the cursor: grabbed
        // 4 points in, with the cursor at 304, it proposes 300.
        const int proposed = m_view->mapFromGlobal(event->globalPosition().toPoint()).x() - m_grabOffset;
        m_view->dragDividerTo(proposed);
    }

private:
    MainSplitView* m_view;
    int m_grabOffset = 0;
};

} // namespace

MainSplitView::MainSplitView(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    setHandleWidth(kDividerThickness);
    setChildrenCollapsible(false);
    setOpaqueResize(true);
}

QSplitterHandle* MainSplitView::createHandle()
{
    return new MainSplitViewHandle(orientation(), this);
}

int MainSplitView::outlineWidth() const
{
    const QList<int> s = sizes();
    return s.isEmpty() ? 0 : s.first();
}

int MainSplitView::constrainSplitPosition(int proposed) const
{
    // The outer max wins when the view is too narrow for both limits. At width 1000 a proposed 600
    // becomes 480; at width 600 the upper limit is 80, so the result is 135.
    return std::max(kMinimumOutlineWidth, std::min(proposed, width() - kMinimumClipAreaWidth));
}

void MainSplitView::dragDividerTo(int proposed)
{
    if (count() < 2)
        return;
    const int position = constrainSplitPosition(proposed);
    // At width 1000 and position 300 the second pane gets 694, because the 6 points of the handle
    // belong to neither pane.
    setSizes({position, std::max(0, width() - position - handleWidth())});
    storeOutlineWidth();
}

void MainSplitView::storeOutlineWidth()
{
    platform::UserDefaults::standardUserDefaults().setFloat(float(outlineWidth()), kOutlineWidthKey);
}

void MainSplitView::adjustSubviews()
{
    if (count() < 2)
        return;
    const double stored = platform::UserDefaults::standardUserDefaults().doubleForKey(kOutlineWidthKey);
    const int outline = std::max(kMinimumOutlineWidth, int(stored));
    setSizes({outline, std::max(0, width() - outline - handleWidth())});
}

void MainSplitView::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    adjustSubviews();
}

void MainSplitView::showEvent(QShowEvent* event)
{
    QSplitter::showEvent(event);
    adjustSubviews();
}

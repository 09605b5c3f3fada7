/*
 * Stacks row widgets in a vertical layout whose last item is a stretch, which pushes the rows to
 * the top and is left out of rowCount.
 */
#include "panels/editors/MultiConditionView.h"

#include <QVBoxLayout>

MultiConditionView::MultiConditionView(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(5, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch();
}

void MultiConditionView::insertRowView(QWidget* row, int index)
{
    row->setParent(this);
    // The upper bound keeps a new row before the stretch.
    m_layout->insertWidget(std::clamp(index, 0, rowCount()), row);
    row->show();
}

void MultiConditionView::removeRowView(QWidget* row)
{
    m_layout->removeWidget(row);
    row->hide();
    // The row is not deleted; without a parent it belongs to the caller.
    row->setParent(nullptr);
}

int MultiConditionView::rowCount() const
{
    return m_layout->count() - 1; // the stretch at the end
}

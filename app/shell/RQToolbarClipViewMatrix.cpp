/*
 * Shows two adjoining toggle buttons of which at most one is highlighted. The button group uses
 * the tags as ids, and its toggles become activated() when the user picks a cell, whereas
 * selectCellWithTag() changes the highlight silently.
 */
#include "app/shell/RQToolbarClipViewMatrix.h"

#include "platform/Localization.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

RQToolbarClipViewMatrix::RQToolbarClipViewMatrix(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("clipDisplayToolbarMatrix"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_cells = new QButtonGroup(this);
    m_cells->setExclusive(true);
    const struct {
        const char* image;
        const char* tip;
    } cells[] = {{":/images/DisplayModeIcon.png", "Icon"}, {":/images/DisplayModeDetail.png", "Detail"}};
    for (int tag = 0; tag < 2; ++tag) {
        auto* cell = new QToolButton(this);
        cell->setIcon(QIcon(QString::fromLatin1(cells[tag].image)));
        cell->setToolTip(platform::tr(cells[tag].tip));
        cell->setCheckable(true);
        cell->setAutoRaise(false);
        cell->setFocusPolicy(Qt::NoFocus);
        m_cells->addButton(cell, tag);
        layout->addWidget(cell);
    }
    // An exclusive group keeps a pressed highlighted cell as it is and
    // reports only a cell that becomes highlighted.
    connect(m_cells, &QButtonGroup::idToggled, this, [this](int tag, bool checked) {
        // A switch toggles two cells, the old one off and the new one on; only the latter is
        // reported.
        if (checked && !signalsBlocked())
            emit activated(tag);
    });
    // Measured after the cells are added, so the hint includes them.
    setFixedSize(sizeHint());
}

int RQToolbarClipViewMatrix::selectedTag() const
{
    // Gives -1 while no cell is highlighted.
    return m_cells->checkedId();
}

void RQToolbarClipViewMatrix::selectCellWithTag(int tag)
{
    // Blocks this widget alone: the group still updates its cells, but activated() is not emitted.
    const QSignalBlocker blocker(this);
    if (QAbstractButton* cell = m_cells->button(tag)) {
        cell->setChecked(true);
    } else if (QAbstractButton* checked = m_cells->checkedButton()) {
        // An exclusive group will not let its checked button be unchecked, so exclusivity is
        // lifted briefly to clear the highlight for an unknown tag.
        m_cells->setExclusive(false);
        checked->setChecked(false);
        m_cells->setExclusive(true);
    }
}

QAbstractButton* RQToolbarClipViewMatrix::cellWithTag(int tag) const
{
    // Null for tags other than 0 and 1.
    return m_cells->button(tag);
}

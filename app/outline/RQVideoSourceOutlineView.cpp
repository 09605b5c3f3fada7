/*
 * Shows the source outline as a tree and adds row numbers, in-place editing rules, a context menu
 * and its own drag and drop. Row numbers are not stored: they are counted by walking the visible
 * indexes, so they hold only until a row opens, closes or moves. Clicks, keys and edit requests
 * are put to the delegate before the base view acts on them. During a drag each position becomes a
 * target and child index, the data source judges it, and the result is kept as the indicator
 * rectangle that painting draws; a drop is judged once more before it is carried out.
 */
#include "app/outline/RQVideoSourceOutlineView.h"

#include "app/outline/OutlineViewDataSource.h"
#include "platform/Localization.h"
#include "widgets/ImageAndTextCell.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QPainter>

#include <algorithm>

RQVideoSourceOutlineView::RQVideoSourceOutlineView(QWidget* parent) : OAGradientOutlineView(parent)
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // These triggers only propose an edit; the edit override below still asks the delegate whether
    // the name may change.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false); // drawn here, from the data source's judgement
    setDragDropMode(QAbstractItemView::DragDrop);
    setItemDelegate(new ImageAndTextCell(this));
    // Rows use the application's font, as the rest of the window does.
}

void RQVideoSourceOutlineView::setDataSource(OutlineViewDataSource* dataSource)
{
    m_dataSource = dataSource;
    setModel(dataSource);
    if (dataSource)
        dataSource->setOutlineView(this);
}

// --- Rows

int RQVideoSourceOutlineView::numberOfRows() const
{
    int rows = 0;
    // indexBelow steps through open branches only, so children of collapsed rows are not counted.
    for (QModelIndex index = model() ? model()->index(0, 0) : QModelIndex(); index.isValid();
         index = indexBelow(index))
        ++rows;
    return rows;
}

int RQVideoSourceOutlineView::rowForIndex(const QModelIndex& index) const
{
    if (!index.isValid() || !model())
        return -1;
    // One closed ancestor is enough to hide the index, which settles the answer without walking
    // the rows.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) {
        if (!isExpanded(up))
            return -1;
    }
    int row = 0;
    for (QModelIndex at = model()->index(0, 0); at.isValid(); at = indexBelow(at), ++row) {
        if (at == index)
            return row;
    }
    return -1;
}

QModelIndex RQVideoSourceOutlineView::indexAtRow(int row) const
{
    if (row < 0 || !model())
        return {};
    QModelIndex at = model()->index(0, 0);
    // Row 0 takes no step and row 2 takes two. A row past the end runs into an invalid index,
    // which is returned as it is.
    for (int i = 0; i < row && at.isValid(); ++i)
        at = indexBelow(at);
    return at;
}

std::vector<int> RQVideoSourceOutlineView::selectedRows() const
{
    std::vector<int> rows;
    if (!selectionModel())
        return rows;
    // The selection model does not list rows from top to bottom, hence the sort. Selected items
    // hidden under a collapsed parent have no row and are left out.
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        const int row = rowForIndex(index);
        if (row >= 0)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

int RQVideoSourceOutlineView::selectedRow() const
{
    if (!selectionModel())
        return -1;
    // The current index stands for the last row selected, but it can be unselected or hidden. The
    // lowest selected row then takes its place: with rows 1 and 4 selected and the current index
    // on unselected row 6, the answer is 4.
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isSelected(current)) {
        const int row = rowForIndex(current);
        if (row >= 0)
            return row;
    }
    const std::vector<int> rows = selectedRows();
    return rows.empty() ? -1 : rows.back();
}

void RQVideoSourceOutlineView::selectRow(int row, bool byExtendingSelection)
{
    const QModelIndex index = indexAtRow(row);
    if (!index.isValid() || !selectionModel())
        return;
    // The selected row again changes nothing, unless it should replace a
    // selection of several rows: then it ends up selected alone.
    if (row == selectedRow() && (byExtendingSelection || selectedRows().size() == 1))
        return;
    const auto command =
        byExtendingSelection ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
    // Setting the current index along with the selection is what makes selectedRow report this row
    // afterwards; selecting alone would leave the old current index in place.
    selectionModel()->setCurrentIndex(index, command | QItemSelectionModel::Rows);
    viewport()->update();
}

void RQVideoSourceOutlineView::deselectAll()
{
    // This keeps the current index, which is why selectedRow also checks that the current index is
    // selected.
    if (selectionModel())
        selectionModel()->clearSelection();
    viewport()->update();
}

// --- Menu, clicks, keys and editing

QMenu* RQVideoSourceOutlineView::defaultMenu()
{
    // The menu is built once and then reused, with the view as its parent.
    if (!m_defaultMenu) {
        // Each item is named by its command's action, whose rule enables it.
        m_defaultMenu = new QMenu(platform::tr("Clip"), this);
        QAction* editName = m_defaultMenu->addAction(platform::tr("Edit Name"));
        editName->setObjectName(QStringLiteral("editNameInOutlineView:"));
        connect(editName, &QAction::triggered, this, &RQVideoSourceOutlineView::editNameInOutlineView);
        m_defaultMenu->addSeparator();
        QAction* deleteDV =
            m_defaultMenu->addAction(platform::tr("Delete Original DV Clips (Direct captured clips only)"));
        deleteDV->setObjectName(QStringLiteral("deleteOriginalCapturedClips:"));
        connect(deleteDV, &QAction::triggered, this, [this] {
            // The delegate is looked up when the action fires, not when the menu is built, because
            // it can be cleared while the menu lives on.
            if (m_delegate)
                m_delegate->deleteOriginalCapturedClips();
        });
    }
    return m_defaultMenu;
}

QMenu* RQVideoSourceOutlineView::menuForEvent(const QPoint& viewportPosition)
{
    const QModelIndex index = indexAt(viewportPosition);
    // A right click outside the selection selects that row alone, so the commands act on what was
    // clicked. Inside the selection it keeps all the selected rows.
    if (index.isValid() && selectionModel() && !selectionModel()->isSelected(index))
        selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return defaultMenu();
}

void RQVideoSourceOutlineView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = menuForEvent(viewport()->mapFrom(this, event->pos()));
    menu->exec(event->globalPos());
}

void RQVideoSourceOutlineView::editNameInOutlineView()
{
    // The three-argument edit of this class hides the base's one-argument version, so the call has
    // to name the base.
    if (selectedRows().size() == 1)
        OAGradientOutlineView::edit(indexAtRow(selectedRows().front()));
}

void RQVideoSourceOutlineView::mousePressEvent(QMouseEvent* event)
{
    // The test comes before the base class handles the press. Afterwards a first click would
    // already have selected its row and would pass for a click on the selected one.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && m_delegate && index.isValid() && selectedRows().size() == 1 &&
        selectionModel()->isSelected(index) && m_dataSource)
        m_delegate->didClickOnSelectedItem(*this, m_dataSource->itemForIndex(index));
    OAGradientOutlineView::mousePressEvent(event);
}

void RQVideoSourceOutlineView::keyPressEvent(QKeyEvent* event)
{
    if (m_delegate && m_delegate->handleKeyDownEvent(*this, event)) {
        event->accept();
        return;
    }
    OAGradientOutlineView::keyPressEvent(event);
}

bool RQVideoSourceOutlineView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Qt also calls edit when the current row merely changes. Those calls go straight to the base
    // class, so the delegate is asked only about real attempts to edit, and not again while an
    // editor is open.
    const bool editing = trigger != NoEditTriggers && trigger != CurrentChanged;
    if (editing && index.isValid() && m_delegate && m_dataSource && !(state() == EditingState)) {
        if (!(model()->flags(index) & Qt::ItemIsEditable) ||
            !m_delegate->shouldEditTableColumn(*this, m_dataSource->itemForIndex(index), event))
            return false;
    }
    return OAGradientOutlineView::edit(index, trigger, event);
}

void RQVideoSourceOutlineView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Return and Tab end the editing where it is.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::NoHint;
    OAGradientOutlineView::closeEditor(editor, hint);
}

// --- Drag and drop

void RQVideoSourceOutlineView::startDrag(Qt::DropActions)
{
    if (!m_dataSource || !selectionModel())
        return;
    // The data source may have nothing to drag for these rows; then no drag starts. Otherwise the
    // drag object takes over the data.
    QMimeData* data = m_dataSource->mimeData(selectionModel()->selectedRows());
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Only a move is offered, which is the action the drop rules grant to tapes, tape groups and
    // clip groups.
    drag->exec(Qt::MoveAction);
}

RQVideoSourceOutlineView::DropProposal RQVideoSourceOutlineView::dropProposalAt(const QPoint& position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return {};
    const QRect rect = visualRect(index);
    // The upper and lower quarter of a row, kept between 2 and 12 pixels, mean a drop between
    // rows. In a row 20 pixels high the margin is 5: offsets 0 to 4 drop before it, 15 to 19 after
    // it, and 5 to 14 onto it.
    const int margin = std::clamp(rect.height() / 4, 2, 12);
    if (position.y() - rect.top() < margin)
        return {index.parent(), index.row()};
    if (rect.bottom() - position.y() < margin) {
        // The gap under an open row lies above its first child, so the drop goes in there as child
        // 0 rather than after the row in its parent.
        if (isExpanded(index) && model()->rowCount(index) > 0)
            return {index, 0};
        return {index.parent(), index.row() + 1};
    }
    return {index, -1};
}

// The proposal is filled in even when the drop is refused, while the event's drop action is set
// only when it is granted.
bool RQVideoSourceOutlineView::judgeDrop(QDropEvent* event, DropProposal* proposal)
{
    *proposal = dropProposalAt(event->position().toPoint());
    if (!m_dataSource)
        return false;
    const Qt::DropAction action =
        m_dataSource->validateDrop(event->mimeData(), event->possibleActions(),
                                   m_dataSource->itemForIndex(proposal->target), proposal->childIndex);
    if (action == Qt::IgnoreAction)
        return false;
    // The data source's choice replaces the action Qt proposed, so the cursor and the source see
    // what will really happen.
    event->setDropAction(action);
    return true;
}

void RQVideoSourceOutlineView::setDropIndicator(const DropProposal& proposal, bool shown)
{
    m_dropIndicator = QRect();
    if (shown) {
        const QModelIndex target = proposal.target;
        if (proposal.childIndex < 0) {
            const QRect r = visualRect(target);
            m_dropIndicator = QRect(r.left(), r.top(), viewport()->width() - r.left(), r.height());
            m_dropIndicatorIsLine = false;
        } else {
            const int count = model()->rowCount(target);
            const QModelIndex below = model()->index(proposal.childIndex, 0, target);
            // With three children, index 1 draws the line at the top of child 1. Index 3 has no
            // child, so the line goes to the bottom of child 2. For a target without children,
            // index 0 falls back to the bottom of the target's own row.
            const QModelIndex above =
                proposal.childIndex > 0 ? model()->index(proposal.childIndex - 1, 0, target) : target;
            const QRect r =
                below.isValid() && proposal.childIndex < count ? visualRect(below) : visualRect(above);
            const int y = below.isValid() ? r.top() : r.bottom();
            m_dropIndicator = QRect(r.left(), y, viewport()->width() - r.left(), 1);
            m_dropIndicatorIsLine = true;
        }
    }
    viewport()->update();
}

void RQVideoSourceOutlineView::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
    // Entering is accepted for any data the outline knows, so moves keep coming.
    if (!event->isAccepted() && m_dataSource) {
        const QStringList types = m_dataSource->mimeTypes();
        if (std::any_of(types.begin(), types.end(),
                        [&](const QString& t) { return event->mimeData()->hasFormat(t); }))
            event->accept();
    }
}

void RQVideoSourceOutlineView::dragMoveEvent(QDragMoveEvent* event)
{
    DropProposal proposal;
    const bool ok = judgeDrop(event, &proposal);
    setDropIndicator(proposal, ok);
    if (ok)
        event->accept();
    else
        event->ignore();
    // The base class's move handler, which would start the scrolling near an edge, is not called,
    // so it is started here.
    if (hasAutoScroll())
        startAutoScroll();
}

void RQVideoSourceOutlineView::dragLeaveEvent(QDragLeaveEvent* event)
{
    OAGradientOutlineView::dragLeaveEvent(event);
    setDropIndicator({}, false);
    if (m_dataSource)
        m_dataSource->removeNewTapeAtEndIfNeeded(nullptr);
}

void RQVideoSourceOutlineView::dropEvent(QDropEvent* event)
{
    // The base class's drop handler is not called either, so the indicator, the scrolling and the
    // dragging state are ended by hand, even for a drop that is then refused.
    setDropIndicator({}, false);
    stopAutoScroll();
    setState(NoState);
    DropProposal proposal;
    // The position is judged afresh instead of trusting the last move. judgeDrop also fails
    // without a data source, so acceptDrop is reached only when there is one.
    if (!judgeDrop(event, &proposal) ||
        !m_dataSource->acceptDrop(event->mimeData(), m_dataSource->itemForIndex(proposal.target),
                                  proposal.childIndex)) {
        event->ignore();
        return;
    }
    event->accept();
}

void RQVideoSourceOutlineView::paintEvent(QPaintEvent* event)
{
    // The rows are painted first, so the indicator lies on top of them.
    OAGradientOutlineView::paintEvent(event);
    if (m_dropIndicator.isNull())
        return;
    QPainter painter(viewport());
    // The pen is 2 pixels wide, so the frame below is drawn 1 pixel inside the row to keep its
    // edges from being cut off.
    QPen pen(selectionColor(), 2);
    painter.setPen(pen);
    if (m_dropIndicatorIsLine)
        painter.drawLine(m_dropIndicator.topLeft(), m_dropIndicator.topRight());
    else
        painter.drawRoundedRect(m_dropIndicator.adjusted(1, 1, -1, -1), 3, 3);
}

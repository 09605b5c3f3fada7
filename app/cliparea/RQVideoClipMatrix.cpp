#include "app/cliparea/RQVideoClipMatrix.h"

#include "app/cliparea/RQVideoClipMatrixDelegate.h"
#include "catalog/support/Prefs.h"
#include "platform/NotificationCenter.h"
#include "widgets/RQTitledVideoClipCell.h"
#include "widgets/RQVideoClipListModel.h"

#include <QAbstractScrollArea>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

RQVideoClipMatrix::RQVideoClipMatrix(QWidget* parent)
    : QWidget(parent), m_noticeSender(std::make_shared<platform::Object>()),
      m_prototype(std::make_unique<RQTitledVideoClipCell>())
{
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    registerLive(this, true);
    m_ownModel = new RQVideoClipListModel(this);
    setModel(m_ownModel);
}

RQVideoClipMatrix::~RQVideoClipMatrix()
{
    registerLive(this, false);
}

void RQVideoClipMatrix::setPrototype(std::unique_ptr<RQVideoClipCell> prototype)
{
    if (prototype)
        m_prototype = std::move(prototype);
}

// --- The clips shown

void RQVideoClipMatrix::setModel(RQVideoClipListModel* model)
{
    if (!model)
        model = m_ownModel;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    delete m_selection;
    m_model = model;
    m_selection = new QItemSelectionModel(model, this);
    connect(m_selection, &QItemSelectionModel::selectionChanged, this,
            &RQVideoClipMatrix::selectionModelChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &RQVideoClipMatrix::loadFromModel);
    connect(
        model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex& from, const QModelIndex& to) { modelRowsChanged(from.row(), to.row()); });
    loadFromModel();
}

void RQVideoClipMatrix::loadFromModel()
{
    if (!m_model)
        return;
    deselectAllCellsNoNotification();
    const int kept = cellCount();
    const int columns = RQClipMatrixLayout::columnsForWidth(visibleWidth(), cellSize().width());
    renewRows(RQClipMatrixLayout::rowsForCount(m_model->rowCount(), columns), columns);
    fillCells(0, kept); // the new cells were filled as they were made
    sizeToCells();
    update();
}

void RQVideoClipMatrix::fillCells(int from, int to)
{
    const bool anySelected = m_selection->hasSelection();
    for (int i = std::max(0, from); i < std::min(to, cellCount()); ++i) {
        RQVideoClipCell& each = *m_cells[size_t(i)];
        each.setVideoClip(m_model ? m_model->clipAt(i) : nullptr);
        each.setHighlighted(anySelected && isCellSelected(i));
    }
}

void RQVideoClipMatrix::modelRowsChanged(int first, int last)
{
    for (int row = std::max(0, first); row <= last; ++row) {
        if (RQVideoClipCell* c = cell(row))
            c->setVideoClip(c->videoClip()); // takes the new name and thumbnail
    }
    update();
}

int RQVideoClipMatrix::shownCount() const
{
    return m_model ? std::min(cellCount(), m_model->rowCount()) : 0;
}

bool RQVideoClipMatrix::isCellSelected(int index) const
{
    return index >= 0 && index < shownCount() && m_selection->isSelected(m_model->index(index));
}

int RQVideoClipMatrix::selectedCellIndex() const
{
    const QModelIndex current = m_selection->currentIndex();
    return current.isValid() && current.row() < cellCount() ? current.row() : -1;
}

void RQVideoClipMatrix::setAnchor(int index)
{
    if (index >= 0 && index < shownCount())
        m_selection->setCurrentIndex(m_model->index(index), QItemSelectionModel::NoUpdate);
    else
        m_selection->clearCurrentIndex();
}

void RQVideoClipMatrix::selectRange(int from, int to, bool on)
{
    if (from > to)
        std::swap(from, to);
    from = std::max(0, from);
    to = std::min(to, shownCount() - 1);
    if (from > to)
        return;
    m_selection->select(QItemSelection(m_model->index(from), m_model->index(to)),
                        on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void RQVideoClipMatrix::selectionModelChanged(const QItemSelection& selected,
                                              const QItemSelection& deselected)
{
    // The cells show their rows' state; one repaint per range of rows.
    const auto mark = [this](const QItemSelection& ranges, bool on) {
        for (const QItemSelectionRange& range : ranges) {
            const int top = std::max(0, range.top()), bottom = std::min(range.bottom(), cellCount() - 1);
            for (int row = top; row <= bottom; ++row)
                m_cells[size_t(row)]->setHighlighted(on);
            if (top <= bottom)
                update(m_layout.cellFrame(m_layout.rowOf(top), 0)
                           .united(m_layout.cellFrame(m_layout.rowOf(bottom), numberOfColumns() - 1))
                           .toAlignedRect());
        }
    };
    mark(deselected, false);
    mark(selected, true);
}

// --- Grid

void RQVideoClipMatrix::setCellSize(QSizeF size)
{
    m_layout = RQClipMatrixLayout(size, m_layout.spacing(), m_layout.rows(), m_layout.columns());
}

void RQVideoClipMatrix::setIntercellSpacing(QSizeF spacing)
{
    m_layout = RQClipMatrixLayout(m_layout.cellSize(), spacing, m_layout.rows(), m_layout.columns());
}

RQVideoClipCell* RQVideoClipMatrix::cell(int index) const
{
    return index >= 0 && index < cellCount() ? m_cells[size_t(index)].get() : nullptr;
}

RQVideoClipCell* RQVideoClipMatrix::cellAt(int row, int column) const
{
    if (row < 0 || column < 0 || row >= numberOfRows() || column >= numberOfColumns())
        return nullptr;
    return cell(m_layout.indexOf(row, column));
}

void RQVideoClipMatrix::renewRows(int rows, int columns)
{
    rows = std::max(0, rows);
    columns = std::max(0, columns);
    const size_t count = size_t(rows) * size_t(columns);
    if (m_cells.size() > count)
        m_cells.resize(count);
    const int kept = cellCount();
    while (m_cells.size() < count) {
        m_cells.push_back(m_prototype->copy());
        if (m_displayType >= 0)
            m_cells.back()->setDisplayType(m_displayType);
    }
    m_layout = RQClipMatrixLayout(m_layout.cellSize(), m_layout.spacing(), rows, columns);
    // The cells kept go on showing their rows; new ones show theirs.
    fillCells(kept, cellCount());
    if (m_droppedOnCell >= cellCount())
        m_droppedOnCell = -1;
}

void RQVideoClipMatrix::sizeToCells()
{
    const QSizeF size = m_layout.matrixSize();
    resize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void RQVideoClipMatrix::replaceAllCells()
{
    deselectAllCellsNoNotification();
    for (auto& each : m_cells)
        each = m_prototype->copy();
    fillCells(0, cellCount());
}

qreal RQVideoClipMatrix::visibleWidth() const
{
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(ancestor))
            return area->viewport()->width();
    }
    return width();
}

void RQVideoClipMatrix::setDisplayTypeOfAllCells(int type)
{
    m_displayType = type;
    for (auto& each : m_cells)
        each->setDisplayType(type);
}

void RQVideoClipMatrix::possiblyResizeMatrixUsingClips(const RQVideoClipList& clips, bool preserveSelection)
{
    const int columns = RQClipMatrixLayout::columnsForWidth(visibleWidth(), cellSize().width());
    if (columns == numberOfColumns())
        return;
    // The selection is by row, so it outlives the new shape.
    renewRows(RQClipMatrixLayout::rowsForCount(int(clips.size()), columns), columns);
    const bool detail = Prefs::sharedPrefs().clipDisplayMode() == QLatin1String("Detail");
    setDisplayTypeOfAllCells(detail ? RQTitledVideoClipCell::DetailType : RQTitledVideoClipCell::IconType);
    sizeToCells();
    if (preserveSelection)
        delayedSelectionChangedNotification();
    update();
}

void RQVideoClipMatrix::setFrame(const QRectF& frame)
{
    QRectF placed = frame;
    if (placed.y() < 0)
        placed.moveTop(0);
    const int oldWidth = width();
    setGeometry(placed.toRect());
    if (width() != oldWidth)
        possiblyResizeMatrixUsingClips(videoClips(), true);
    sizeToCells();
}

// --- Clips and selection

RQVideoClipList RQVideoClipMatrix::videoClips() const
{
    RQVideoClipList clips;
    for (const auto& each : m_cells) {
        if (each->videoClip())
            clips.push_back(each->videoClip());
    }
    return clips;
}

std::vector<int> RQVideoClipMatrix::selectedCellIndexes() const
{
    std::vector<int> indexes;
    const int shown = shownCount();
    for (const QModelIndex& index : m_selection->selectedIndexes()) {
        if (index.row() < shown)
            indexes.push_back(index.row());
    }
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

RQVideoClipList RQVideoClipMatrix::selectedVideoClips() const
{
    RQVideoClipList clips;
    for (int index : selectedCellIndexes()) {
        if (const auto& clip = m_cells[size_t(index)]->videoClip())
            clips.push_back(clip);
    }
    return clips;
}

int RQVideoClipMatrix::cellIndexForVideoClip(const RQVideoClipPtr& clip) const
{
    const int row = m_model ? m_model->rowOf(clip) : -1;
    return row < shownCount() ? row : -1;
}

void RQVideoClipMatrix::selectVideoClips(const RQVideoClipList& clips)
{
    deselectAllCells();
    std::vector<int> indexes;
    for (const auto& clip : clips) {
        const int index = cellIndexForVideoClip(clip);
        if (index >= 0)
            indexes.push_back(index);
    }
    if (indexes.empty())
        return;
    const int anchor = indexes.back();
    highlightCellsNoNotification(indexes);
    setAnchor(anchor);
    // One notice for each clip, as when they are selected one at a time.
    for (size_t i = 0; i < indexes.size(); ++i)
        delayedSelectionChangedNotification();
}

void RQVideoClipMatrix::highlightCellsNoNotification(std::vector<int> indexes)
{
    // One selection of the runs of neighbouring rows: selecting thousands of
    // rows one by one would cost the selection model a pass over its ranges each.
    std::sort(indexes.begin(), indexes.end());
    const int shown = shownCount();
    QItemSelection selection;
    for (size_t i = 0; i < indexes.size();) {
        size_t j = i;
        while (j + 1 < indexes.size() && indexes[j + 1] <= indexes[j] + 1)
            ++j;
        const int from = std::max(0, indexes[i]), to = std::min(indexes[j], shown - 1);
        if (from <= to)
            selection.select(m_model->index(from), m_model->index(to));
        i = j + 1;
    }
    if (!selection.isEmpty())
        m_selection->select(selection, QItemSelectionModel::Select);
}

void RQVideoClipMatrix::highlight(int index, bool on)
{
    // Each change costs the selection model a pass over its ranges: a cell
    // already as asked is left alone.
    if (isCellSelected(index) != on)
        selectRange(index, index, on);
}

void RQVideoClipMatrix::selectCellAtRow(int row, int column)
{
    if (!cellAt(row, column))
        return;
    const int index = m_layout.indexOf(row, column);
    highlight(index, true);
    setAnchor(index);
    delayedSelectionChangedNotification();
}

void RQVideoClipMatrix::highlightCellNoNotification(int index)
{
    highlight(index, true);
}

void RQVideoClipMatrix::deselectAllCellsNoNotification()
{
    if (m_selection->hasSelection())
        m_selection->clearSelection();
    m_selection->clearCurrentIndex();
}

void RQVideoClipMatrix::deselectAllCells()
{
    deselectAllCellsNoNotification();
    delayedSelectionChangedNotification();
}

void RQVideoClipMatrix::deselectSelectedCell()
{
    highlight(selectedCellIndex(), false);
    setAnchor(-1);
    delayedSelectionChangedNotification();
}

void RQVideoClipMatrix::selectAll()
{
    selectRange(0, shownCount() - 1, true);
    delayedSelectionChangedNotification();
}

void RQVideoClipMatrix::setSelectionFrom(int from, int to, int anchor, bool on)
{
    selectRange(from, to, on);
    if (cell(anchor))
        setAnchor(anchor);
    delayedSelectionChangedNotification();
}

void RQVideoClipMatrix::selectOnly(int index)
{
    deselectAllCellsNoNotification();
    if (cell(index)) {
        highlight(index, true);
        setAnchor(index);
    }
}

void RQVideoClipMatrix::deleteSelection()
{
    if (m_delegate)
        m_delegate->handleDeleteAction(this);
}

void RQVideoClipMatrix::delayedSelectionChangedNotification()
{
    // One notice per call, on the next pass of the event loop.
    QTimer::singleShot(0, this, &RQVideoClipMatrix::sendSelectionChangeNotification);
}

void RQVideoClipMatrix::sendSelectionChangeNotification()
{
    platform::NotificationCenter::defaultCenter().post(selectionDidChangeNotification(), m_noticeSender);
}

void RQVideoClipMatrix::selectCellAfterDelay(int index)
{
    const RQVideoClipCell* target = cell(index);
    QTimer::singleShot(100, this, [this, index, target] {
        // The grid may have been renewed meanwhile: only the same cell counts.
        if (cell(index) == target)
            delayedSelectCell(index);
        else
            m_doubleActionPerformed = false;
    });
}

void RQVideoClipMatrix::delayedSelectCell(int index)
{
    if (!m_doubleActionPerformed) {
        if (index >= 0)
            selectOnly(index);
        else
            deselectAllCellsNoNotification();
        sendSelectionChangeNotification();
        emit action();
    }
    m_doubleActionPerformed = false;
}

// --- Painting

void RQVideoClipMatrix::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRectF exposed = event->rect();
    const auto [firstRow, lastRow] = m_layout.rowRangeIn(exposed);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < numberOfColumns(); ++column) {
            const QRectF frame = m_layout.cellFrame(row, column);
            if (frame.intersects(exposed))
                cellAt(row, column)->drawWithFrame(painter, frame, this);
        }
    }
    if (m_dragSide != 0 && m_droppedOnCell >= 0)
        painter.fillRect(m_lastDropLineRect, Qt::black);
}

// --- Keyboard

void RQVideoClipMatrix::keyPressEvent(QKeyEvent* event)
{
    const int selected = selectedCellIndex();
    const int row = m_layout.rowOf(selected), column = m_layout.columnOf(selected);
    const int lastColumn = numberOfColumns() - 1;
    if (selected >= 0 && event->key() == Qt::Key_Left && column == 0 && row > 0) {
        selectOnly(m_layout.indexOf(row - 1, lastColumn));
        delayedSelectionChangedNotification();
        return;
    }
    if (selected >= 0 && event->key() == Qt::Key_Right && column == lastColumn && row < numberOfRows() - 1) {
        const int next = m_layout.indexOf(row + 1, 0);
        if (cell(next) && cell(next)->videoClip()) {
            selectOnly(next);
            delayedSelectionChangedNotification();
        }
        return;
    }
    if (m_delegate && m_delegate->keyDownInMatrix(event, this))
        return;
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    int target = -1;
    if (selected >= 0) {
        switch (event->key()) {
        case Qt::Key_Left:
            target = column > 0 ? selected - 1 : -1;
            break;
        case Qt::Key_Right:
            target = column < lastColumn ? selected + 1 : -1;
            break;
        case Qt::Key_Up:
            target = row > 0 ? selected - numberOfColumns() : -1;
            break;
        case Qt::Key_Down:
            target = row < numberOfRows() - 1 ? selected + numberOfColumns() : -1;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
        }
    } else if (event->key() >= Qt::Key_Left && event->key() <= Qt::Key_Down) {
        target = 0;
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    if (cell(target) && cell(target)->videoClip()) {
        selectOnly(target);
        delayedSelectionChangedNotification();
    }
}

// --- Mouse

void RQVideoClipMatrix::beginPress(QMouseEvent* event, int clickCount)
{
    m_press = Press();
    m_press.point = event->position();
    m_press.cell = m_layout.cellIndexAt(m_press.point);
    m_press.clip = cell(m_press.cell) ? cell(m_press.cell)->videoClip() : nullptr;
    m_press.shift = event->modifiers() & Qt::ShiftModifier;
    m_press.command = event->modifiers() & Qt::ControlModifier;
    m_press.clickCount = clickCount;
    m_press.tracking = true;
    m_doubleActionPerformed = false;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
}

void RQVideoClipMatrix::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    beginPress(event, 1);
}

void RQVideoClipMatrix::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    beginPress(event, 2);
}

void RQVideoClipMatrix::mouseMoveEvent(QMouseEvent* event)
{
    if (m_press.tracking && (event->buttons() & Qt::LeftButton))
        trackDragged(event);
}

void RQVideoClipMatrix::trackDragged(QMouseEvent* event)
{
    RQVideoClipCell* pressed = cell(m_press.cell);
    if (!isCellSelected(m_press.cell)) {
        const std::vector<int> before = selectedCellIndexes();
        if (!m_press.shift && !m_press.command)
            deselectAllCellsNoNotification();
        if (pressed) {
            highlight(m_press.cell, true);
            setAnchor(m_press.cell);
        }
        // The drop's receiver reads the main window's selection, which this notice updates.
        if (selectedCellIndexes() != before)
            delayedSelectionChangedNotification();
    }
    const QPointF moved = event->position() - m_press.point;
    const bool far = std::trunc(std::abs(moved.x())) > 10.0 || std::trunc(std::abs(moved.y())) > 10.0;
    if (far && !selectedVideoClips().empty() && m_press.clip && !m_press.shift && !m_press.command) {
        m_press.tracking = false;
        startDrag();
        if (m_press.clickCount == 1)
            emit action();
        else
            finishClick(event->position());
    }
}

void RQVideoClipMatrix::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_press.tracking) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_press.tracking = false;
    finishClick(event->position());
    if (m_press.clickCount == 1)
        emit action();
}

void RQVideoClipMatrix::finishClick(QPointF releasePoint)
{
    if (m_press.clickCount == 2) {
        if (!isCellSelected(m_press.cell))
            delayedSelectCell(m_press.clip ? m_press.cell : -1);
        emit doubleAction();
        m_doubleActionPerformed = true;
        return;
    }
    if (m_press.clickCount != 1)
        return;
    const int released = m_layout.cellIndexAt(releasePoint);
    if (!m_press.clip) {
        if (cell(released) && cell(released)->videoClip())
            return;
        if (!m_press.shift && !m_press.command)
            deselectAllCells();
        return;
    }
    if (released != m_press.cell)
        return;
    if (m_press.command) {
        highlight(m_press.cell, !isCellSelected(m_press.cell));
        setAnchor(m_press.cell);
        delayedSelectionChangedNotification();
    } else if (m_press.shift) {
        const int anchor = selectedCellIndex();
        if (isCellSelected(anchor))
            setSelectionFrom(anchor, m_press.cell, m_press.cell, true);
        else
            selectCellAtRow(m_layout.rowOf(m_press.cell), m_layout.columnOf(m_press.cell));
    } else {
        selectCellAfterDelay(m_press.cell);
    }
}

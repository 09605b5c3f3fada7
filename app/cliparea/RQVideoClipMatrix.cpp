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
#include <set>

RQVideoClipMatrix::RQVideoClipMatrix(QWidget* parent)
    : QWidget(parent), m_noticeSender(std::make_shared<platform::Object>()),
      m_prototype(std::make_unique<RQTitledVideoClipCell>())
{
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    registerLive(this, true);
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
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    delete m_selection;
    m_selection = nullptr;
    m_model = model;
    if (!model)
        return;
    m_selection = new QItemSelectionModel(model, this);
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
    const RQVideoClipList& clips = m_model->clips();
    deselectAllCellsNoNotification();
    const int columns = RQClipMatrixLayout::columnsForWidth(visibleWidth(), cellSize().width());
    renewRows(RQClipMatrixLayout::rowsForCount(int(clips.size()), columns), columns);
    for (int i = 0; i < cellCount(); ++i)
        m_cells[size_t(i)]->setVideoClip(size_t(i) < clips.size() ? clips[size_t(i)] : nullptr);
    sizeToCells();
    update();
}

void RQVideoClipMatrix::modelRowsChanged(int first, int last)
{
    for (int row = std::max(0, first); row <= last && m_model; ++row) {
        const int index = cellIndexForVideoClip(m_model->clipAt(row));
        if (RQVideoClipCell* c = cell(index))
            c->setVideoClip(c->videoClip()); // takes the new name and thumbnail
    }
    update();
}

void RQVideoClipMatrix::mirrorSelection(int)
{
    // Mirrored in one step when read or announced: selecting thousands of
    // cells one by one stays linear.
    m_selectionDirty = true;
}

QItemSelectionModel* RQVideoClipMatrix::selectionModel() const
{
    const_cast<RQVideoClipMatrix*>(this)->syncSelectionModel();
    return m_selection;
}

void RQVideoClipMatrix::syncSelectionModel()
{
    if (!m_selectionDirty || !m_selection || !m_model)
        return;
    m_selectionDirty = false;
    std::vector<int> rows;
    for (const auto& each : m_cells) {
        if (each->isHighlighted() && each->videoClip()) {
            const int row = m_model->rowOf(each->videoClip());
            if (row >= 0)
                rows.push_back(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        selection.select(m_model->index(rows[i]), m_model->index(rows[j]));
        i = j + 1;
    }
    m_selection->select(selection, QItemSelectionModel::ClearAndSelect);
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
    while (m_cells.size() < count) {
        m_cells.push_back(m_prototype->copy());
        if (m_displayType >= 0)
            m_cells.back()->setDisplayType(m_displayType);
    }
    m_layout = RQClipMatrixLayout(m_layout.cellSize(), m_layout.spacing(), rows, columns);
    if (m_selectedCell >= cellCount())
        m_selectedCell = -1;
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
    for (auto& each : m_cells)
        each = m_prototype->copy();
    m_selectedCell = -1;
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
    const int rows = RQClipMatrixLayout::rowsForCount(int(clips.size()), columns);
    std::vector<RQVideoClipCell*> remembered;
    if (preserveSelection) {
        for (int index : selectedCellIndexes())
            remembered.push_back(cell(index));
    }
    renewRows(rows, columns);
    const bool detail = Prefs::sharedPrefs().clipDisplayMode() == QLatin1String("Detail");
    setDisplayTypeOfAllCells(detail ? RQTitledVideoClipCell::DetailType : RQTitledVideoClipCell::IconType);
    sizeToCells();
    if (preserveSelection) {
        // The same cell objects stay; surplus ones are gone and stay unselected.
        for (int i = 0; i < cellCount(); ++i) {
            RQVideoClipCell* each = m_cells[size_t(i)].get();
            const bool keep = std::find(remembered.begin(), remembered.end(), each) != remembered.end();
            each->setHighlighted(keep && each->videoClip());
            mirrorSelection(i);
        }
        delayedSelectionChangedNotification();
    }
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
    for (int i = 0; i < cellCount(); ++i) {
        if (m_cells[size_t(i)]->isHighlighted())
            indexes.push_back(i);
    }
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
    if (!clip)
        return -1;
    for (int i = 0; i < cellCount(); ++i) {
        if (m_cells[size_t(i)]->videoClip() == clip)
            return i;
    }
    return -1;
}

void RQVideoClipMatrix::selectVideoClips(const RQVideoClipList& clips)
{
    deselectAllCells();
    for (const auto& clip : clips) {
        const int index = cellIndexForVideoClip(clip);
        if (index >= 0)
            selectCellAtRow(m_layout.rowOf(index), m_layout.columnOf(index));
    }
}

void RQVideoClipMatrix::highlight(int index, bool on)
{
    if (RQVideoClipCell* c = cell(index)) {
        c->setHighlighted(on);
        mirrorSelection(index);
        update(m_layout.cellFrame(index).toAlignedRect());
    }
}

void RQVideoClipMatrix::selectCellAtRow(int row, int column)
{
    if (!cellAt(row, column))
        return;
    const int index = m_layout.indexOf(row, column);
    highlight(index, true);
    m_selectedCell = index;
    delayedSelectionChangedNotification();
}

void RQVideoClipMatrix::highlightCellNoNotification(int index)
{
    highlight(index, true);
}

void RQVideoClipMatrix::deselectAllCellsNoNotification()
{
    for (int index : selectedCellIndexes())
        highlight(index, false);
    m_selectedCell = -1;
}

void RQVideoClipMatrix::deselectAllCells()
{
    deselectAllCellsNoNotification();
    delayedSelectionChangedNotification();
}

void RQVideoClipMatrix::deselectSelectedCell()
{
    if (m_selectedCell >= 0)
        highlight(m_selectedCell, false);
    m_selectedCell = -1;
    delayedSelectionChangedNotification();
}

void RQVideoClipMatrix::selectAll()
{
    for (int i = 0; i < cellCount(); ++i) {
        if (m_cells[size_t(i)]->videoClip())
            highlight(i, true);
    }
    delayedSelectionChangedNotification();
}

void RQVideoClipMatrix::setSelectionFrom(int from, int to, int anchor, bool on)
{
    if (from > to)
        std::swap(from, to);
    for (int i = std::max(0, from); i <= std::min(to, cellCount() - 1); ++i) {
        if (m_cells[size_t(i)]->isHighlighted() != on && (!on || m_cells[size_t(i)]->videoClip()))
            highlight(i, on);
    }
    if (cell(anchor))
        m_selectedCell = anchor;
    delayedSelectionChangedNotification();
}

void RQVideoClipMatrix::selectOnly(int index)
{
    deselectAllCellsNoNotification();
    if (cell(index)) {
        highlight(index, true);
        m_selectedCell = index;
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
    syncSelectionModel();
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
    const int selected = m_selectedCell;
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
    if (!pressed || !pressed->isHighlighted()) {
        const std::vector<int> before = selectedCellIndexes();
        if (!m_press.shift && !m_press.command)
            deselectAllCellsNoNotification();
        if (pressed) {
            highlight(m_press.cell, true);
            m_selectedCell = m_press.cell;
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
        RQVideoClipCell* pressed = cell(m_press.cell);
        if (!pressed || !pressed->isHighlighted())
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
        const bool on = !cell(m_press.cell)->isHighlighted();
        highlight(m_press.cell, on);
        m_selectedCell = m_press.cell;
        delayedSelectionChangedNotification();
    } else if (m_press.shift) {
        if (cell(m_selectedCell) && cell(m_selectedCell)->isHighlighted())
            setSelectionFrom(m_selectedCell, m_press.cell, m_press.cell, true);
        else
            selectCellAtRow(m_layout.rowOf(m_press.cell), m_layout.columnOf(m_press.cell));
    } else {
        selectCellAfterDelay(m_press.cell);
    }
}

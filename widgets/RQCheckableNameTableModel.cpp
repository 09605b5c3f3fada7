/*
 * Presents the list to Qt without copying it: row counts, names and ticks are asked of the list on
 * each call. A drag starts in mimeData(), which notes the rows and the data object;
 * canDropMimeData() compares against that note, and dropMimeData() hands the rows to the list and
 * clears it. Those two members are mutable because Qt declares mimeData() const.
 */
#include "widgets/RQCheckableNameTableModel.h"

#include "catalog/support/Prefs.h"
#include "platform/Localization.h"
#include "widgets/RQCheckableNameList.h"
#include "widgets/RQPrivateDragData.h"
#include "widgets/RQWhiteHighlightTextFieldCell.h"

#include <QHeaderView>
#include <QTableView>

RQCheckableNameTableModel::RQCheckableNameTableModel(QString dragType, QObject* parent)
    : QAbstractTableModel(parent), m_dragType(std::move(dragType))
{
}

void RQCheckableNameTableModel::setList(RQCheckableNameList* list)
{
    beginResetModel();
    m_list = list;
    // The noted rows are positions in the old list, so a drag still under way must not be dropped
    // into the new one.
    m_draggedRows.clear();
    m_dragData = nullptr;
    endResetModel();
}

void RQCheckableNameTableModel::reload()
{
    // An empty reset is enough, since nothing is cached here: views discard what they know and ask
    // again.
    beginResetModel();
    endResetModel();
}

int RQCheckableNameTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent has no children. Without a list there are no rows,
    // which the range checks in data() and setData() rely on.
    return parent.isValid() || !m_list ? 0 : int(m_list->checkableNames().size());
}

int RQCheckableNameTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant RQCheckableNameTableModel::data(const QModelIndex& index, int role) const
{
    if (!m_list || !index.isValid() || index.row() >= rowCount())
        return {};
    const QString name = m_list->checkableNames().at(index.row());
    if (index.column() == CheckColumn && role == Qt::CheckStateRole)
        return m_list->isNameChecked(name) ? Qt::Checked : Qt::Unchecked;
    if (index.column() == NameColumn && role == Qt::DisplayRole)
        return name;
    return {};
}

bool RQCheckableNameTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_list || !index.isValid() || index.column() != CheckColumn || role != Qt::CheckStateRole ||
        index.row() >= rowCount())
        return false;
    // Only Qt::Checked ticks the name; every other value, a partial check included, clears it.
    m_list->setNameChecked(m_list->checkableNames().at(index.row()), value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit namesChanged();
    return true;
}

Qt::ItemFlags RQCheckableNameTableModel::flags(const QModelIndex& index) const
{
    // Only the table itself takes drops, so a drop onto a row lands beside it.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (index.column() == CheckColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant RQCheckableNameTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == NameColumn ? platform::tr("Field") : QString();
}

QMimeData* RQCheckableNameTableModel::mimeData(const QModelIndexList& indexes) const
{
    // The view passes one index per selected cell, so a fully selected row comes twice. Selecting
    // rows 2 and 4 gives four indexes but notes just the two rows, in the order they first appear.
    m_draggedRows.clear();
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && !m_draggedRows.contains(index.row()))
            m_draggedRows << index.row();
    }
    auto* data =
        new RQPrivateDragData(m_dragType, QByteArrayLiteral("I am Reelquill. I am here to help you."));
    // Kept to recognise the drag by its address; it is not read through this pointer.
    m_dragData = data;
    return data;
}

bool RQCheckableNameTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                                const QModelIndex& parent) const
{
    // Between rows only (a drop onto a row comes with a valid parent), and
    // only the drag this table started.
    return m_list && data && data == m_dragData && data->hasFormat(m_dragType) && !m_draggedRows.isEmpty() &&
           !parent.isValid() && row >= -1;
}

bool RQCheckableNameTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                             int column, const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // Qt gives row -1 for a drop that is not between rows. In a table of 5 rows that becomes 5,
    // the end, while a drop between rows 1 and 2 stays 2.
    const int dropRow = row < 0 ? rowCount() : row;
    // The dragged rows may have gaps between them, while beginMoveRows() describes one unbroken
    // range, so the move is announced as a full reset.
    beginResetModel();
    m_list->moveNameRows(m_draggedRows, dropRow);
    m_draggedRows.clear();
    m_dragData = nullptr;
    endResetModel();
    emit namesChanged();
    return true;
}

QTableView* RQCheckableNameTableModel::makeTableView(RQCheckableNameTableModel* model, QWidget* parent)
{
    auto* table = new QTableView(parent);
    // The model comes before the column width below, because the header ignores a width for a
    // column it does not have yet.
    table->setModel(model);
    table->setItemDelegate(new RQWhiteHighlightTextFieldCell(table));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setDragEnabled(true);
    table->setAcceptDrops(true);
    table->setDropIndicatorShown(true);
    table->setDragDropOverwriteMode(false);
    // InternalMove would demand a move action, which supportedDragActions() does not offer.
    // canDropMimeData() is what keeps foreign drags out.
    table->setDragDropMode(QAbstractItemView::DragDrop);
    // The model moves the rows itself in its drop; a move action would make
    // the view remove the dragged rows once more afterwards.
    table->setDefaultDropAction(Qt::CopyAction);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(CheckColumn, 28);
    table->setShowGrid(false);
    QPalette palette = table->palette();
    // The colour is read once, when the table is made.
    palette.setColor(QPalette::Base, Prefs::sharedPrefs().tableViewBackgroundColor());
    table->setPalette(palette);
    return table;
}

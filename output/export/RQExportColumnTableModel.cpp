#include "output/export/RQExportColumnTableModel.h"

#include "catalog/support/Prefs.h"
#include "output/export/RQExportColumnChoices.h"
#include "platform/Localization.h"
#include "widgets/RQPrivateDragData.h"
#include "widgets/RQWhiteHighlightTextFieldCell.h"

#include <QHeaderView>
#include <QTableView>

namespace {

const QByteArray DragMarker = QByteArrayLiteral("I am Reelquill. I am here to help you.");

} // namespace

RQExportColumnTableModel::RQExportColumnTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void RQExportColumnTableModel::setChoices(RQExportColumnChoices* choices)
{
    beginResetModel();
    m_choices = choices;
    m_draggedItems.clear();
    endResetModel();
}

void RQExportColumnTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

int RQExportColumnTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_choices ? 0 : int(m_choices->orderedNames().size());
}

int RQExportColumnTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant RQExportColumnTableModel::data(const QModelIndex& index, int role) const
{
    if (!m_choices || !index.isValid() || index.row() >= rowCount())
        return {};
    const QString& name = m_choices->orderedNames().at(index.row());
    if (index.column() == CheckColumn && role == Qt::CheckStateRole)
        return m_choices->isSelected(name) ? Qt::Checked : Qt::Unchecked;
    if (index.column() == NameColumn && role == Qt::DisplayRole)
        return name;
    return {};
}

bool RQExportColumnTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_choices || index.column() != CheckColumn || role != Qt::CheckStateRole ||
        index.row() >= rowCount())
        return false;
    const QString name = m_choices->orderedNames().at(index.row());
    m_choices->setSelected(name, value.toInt() == Qt::Checked);
    m_choices->save();
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags RQExportColumnTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (index.column() == CheckColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant RQExportColumnTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == NameColumn ? platform::tr("Field") : QString();
}

QMimeData* RQExportColumnTableModel::mimeData(const QModelIndexList& indexes) const
{
    m_draggedItems.clear();
    for (const QModelIndex& index : indexes)
        if (index.isValid() && !m_draggedItems.contains(index.row()))
            m_draggedItems << index.row();
    return new RQPrivateDragData(dragType(), DragMarker);
}

bool RQExportColumnTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                               const QModelIndex& parent) const
{
    // Between rows only (a drop onto a row comes with a valid parent), and
    // only a drag of this table's own rows.
    const RQPrivateDragData* own = RQPrivateDragData::fromThisProcess(data);
    return m_choices && own && own->hasFormat(dragType()) && !parent.isValid() && !m_draggedItems.isEmpty() &&
           row >= -1;
}

bool RQExportColumnTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                            const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const int dropRow = row < 0 ? rowCount() : row;
    beginResetModel();
    m_choices->moveRows(m_draggedItems, dropRow);
    m_draggedItems.clear();
    endResetModel();
    m_choices->save();
    return true;
}

QTableView* RQExportColumnTableModel::makeTableView(RQExportColumnTableModel* model, QWidget* parent)
{
    auto* table = new QTableView(parent);
    table->setModel(model);
    table->setItemDelegate(new RQWhiteHighlightTextFieldCell(table));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setDragEnabled(true);
    table->setAcceptDrops(true);
    table->setDropIndicatorShown(true);
    table->setDragDropOverwriteMode(false);
    table->setDragDropMode(QAbstractItemView::DragDrop);
    // The model moves the rows itself in its drop; a move action would make
    // the view remove the dragged rows once more afterwards.
    table->setDefaultDropAction(Qt::CopyAction);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(CheckColumn, 28);
    table->setShowGrid(false);
    QPalette palette = table->palette();
    palette.setColor(QPalette::Base, Prefs::sharedPrefs().tableViewBackgroundColor());
    table->setPalette(palette);
    return table;
}

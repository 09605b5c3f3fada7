/*
 * Presents the controller's clips as a table of three text columns, the last of them editable. It
 * holds no row data of its own: reads and edits are passed to the controller by column key and
 * row. After an edit the controller calls reload(), which tells the views to fetch the cells
 * again.
 */
#include "panels/RQDateChangeTableModel.h"

#include "panels/RQDateChangeController.h"
#include "platform/Localization.h"

// Keys and titles are matched by position, so a new column needs an entry at the same place in
// both lists.
RQDateChangeTableModel::RQDateChangeTableModel(RQDateChangeController& controller, QObject* parent)
    : QAbstractTableModel(parent),
      m_controller(controller), m_keys{QStringLiteral("name"), QStringLiteral("dateRecorded"),
                                       RQDateChangeController::proposedDateRecordedKey()},
      m_titles{platform::tr("Clip"), platform::tr("Date Recorded"), platform::tr("New Date Recorded")}
{
}

void RQDateChangeTableModel::reset()
{
    beginResetModel();
    endResetModel();
}

// The guard matters because an empty table has no last row to form a valid index from.
void RQDateChangeTableModel::reload()
{
    // No reset: an edit in progress in the table may be what triggered this.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// A table has no child rows, so a valid parent yields 0.
int RQDateChangeTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_controller.numberOfRowsInTableView();
}

int RQDateChangeTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

QVariant RQDateChangeTableModel::data(const QModelIndex& index, int role) const
{
    // Display and edit roles share one text, so an editor opens with what the cell shows, a
    // rejected entry included.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_controller.objectValue(columnKey(index.column()), index.row());
}

bool RQDateChangeTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // No dataChanged is emitted here, since the controller's own reload covers the whole table.
    m_controller.setObjectValue(value, columnKey(index.column()), index.row());
    return true;
}

Qt::ItemFlags RQDateChangeTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (columnKey(index.column()) == RQDateChangeController::proposedDateRecordedKey())
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant RQDateChangeTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and the other roles keep Qt's defaults.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_titles.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

/*
 * Presents the shared printing options as a table for a Qt view: reads come straight from the
 * options, and ticks and row moves are written straight back, so no second copy of the field list
 * is kept. A drag runs through mimeData(), canDropMimeData() and dropMimeData(); the dragged names
 * stay in the model between these calls, and the mime data serves only to recognise the drag.
 * After a tick or a move the view is told first, then the callback runs if one was given.
 */
#include "output/printing/RQContactSheetFieldTableModel.h"

#include "output/printing/RQContactSheetPrintingOptions.h"
#include "platform/Localization.h"

#include <QMimeData>

RQContactSheetFieldTableModel::RQContactSheetFieldTableModel(
    std::shared_ptr<RQContactSheetPrintingOptions> options, std::function<void()> changed, QObject* parent)
    : QAbstractTableModel(parent), m_options(std::move(options)), m_changed(std::move(changed))
{
}

int RQContactSheetFieldTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_options->displayableClipKeys().size());
}

int RQContactSheetFieldTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant RQContactSheetFieldTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QString& name = m_options->displayableClipKeys()[index.row()];
    if (index.column() == CheckColumn && role == Qt::CheckStateRole)
        return m_options->isClipKeySelected(name) ? Qt::Checked : Qt::Unchecked;
    if (index.column() == NameColumn && role == Qt::DisplayRole)
        return name;
    return {};
}

bool RQContactSheetFieldTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != CheckColumn || role != Qt::CheckStateRole)
        return false;
    const QString name = m_options->displayableClipKeys()[index.row()];
    // Any state other than Checked unticks the field, a partial one included.
    if (value.toInt() == Qt::Checked)
        m_options->addToSelectedDisiplayableClipKeys(name);
    else
        m_options->removeFromSelectedDisplayableClipKeys(name);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    if (m_changed)
        m_changed();
    return true;
}

Qt::ItemFlags RQContactSheetFieldTableModel::flags(const QModelIndex& index) const
{
    // The invalid index gets the drop flag too, because a drop between rows has the root as its
    // parent. Drops onto a row are then turned away by canDropMimeData().
    Qt::ItemFlags flags = QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
    if (index.isValid())
        flags |= Qt::ItemIsDragEnabled;
    if (index.column() == CheckColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant RQContactSheetFieldTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == CheckColumn ? QString() : platform::tr("Field");
}

QMimeData* RQContactSheetFieldTableModel::mimeData(const QModelIndexList& indexes) const
{
    m_draggedNames.clear();
    for (const QModelIndex& index : indexes) {
        const QString name = m_options->displayableClipKeys().value(index.row());
        // A selected row can arrive as one index per column; its name is kept once.
        if (!m_draggedNames.contains(name))
            m_draggedNames << name;
    }
    auto* data = new QMimeData;
    // The bytes are not read back here. The format and the object's address identify the drag, and
    // the names wait in m_draggedNames.
    data->setData(dragType(), QByteArrayLiteral("I am Reelquill. I am here to help you."));
    m_dragData = data;
    return data;
}

bool RQContactSheetFieldTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                                    const QModelIndex& parent) const
{
    // Only a drag this table started, dropped between rows.
    return data && data == m_dragData && data->hasFormat(dragType()) && !m_draggedNames.isEmpty() &&
           row >= 0 && !parent.isValid();
}

bool RQContactSheetFieldTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                                 int column, const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // A move can shift many rows at once, so the view is made to reread the whole table instead of
    // following single rows.
    beginResetModel();
    m_options->moveDisplayableClipKeys(m_draggedNames, row);
    endResetModel();
    // Forgetting the drag makes a second drop of the same data fail canDropMimeData().
    m_draggedNames.clear();
    m_dragData = nullptr;
    if (m_changed)
        m_changed();
    // Drags are copies to the view, so it removes no rows after this move.
    return true;
}

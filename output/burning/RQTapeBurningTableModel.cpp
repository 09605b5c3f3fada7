/*
 * Shows the handler's tapes as a table with tick boxes and passes the ticks back to it. The model
 * keeps no copy: rows, ticks and sizes are read from the handler at each call, so reload() has to
 * follow a change of the tape list or of the DV switch. A tick reaches the handler through
 * setData() first, and then the signals tell the views and other listeners.
 */
#include "output/burning/RQTapeBurningTableModel.h"

#include "catalog/display/RQUserDisplayValues.h"
#include "catalog/model/RQVideoTape.h"
#include "output/burning/RQTapeBurningHandler.h"
#include "platform/Localization.h"

RQTapeBurningTableModel::RQTapeBurningTableModel(std::shared_ptr<RQTapeBurningHandler> handler,
                                                 QObject* parent)
    : QAbstractTableModel(parent), m_handler(std::move(handler))
{
}

int RQTapeBurningTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_handler->allVideoTapes().size());
}

int RQTapeBurningTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RQTapeBurningTableModel::data(const QModelIndex& index, int role) const
{
    // An index may be older than the handler's list; a row past its end gives an empty value
    // instead of a read outside the vector.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto& tape = m_handler->allVideoTapes()[size_t(index.row())];
    switch (index.column()) {
    case IncludeInBurnColumn:
        if (role == Qt::CheckStateRole)
            return m_handler->isSelectedToBurn(tape) ? Qt::Checked : Qt::Unchecked;
        // No text for this column, so the cell shows its check box alone.
        return {};
    case DiskSizeColumn:
        if (role == Qt::DisplayRole)
            return RQUserDisplayValues::userReadableStringForSizeInBytes(
                tape->tapeSizeOnDiskExcludingDVFiles(m_handler->excludesDVClips()));
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        if (role == Qt::DisplayRole)
            return tape->name();
        return {};
    }
}

bool RQTapeBurningTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != IncludeInBurnColumn || role != Qt::CheckStateRole)
        return false;
    const auto& tape = m_handler->allVideoTapes()[size_t(index.row())];
    if (value.toInt() == Qt::Checked)
        m_handler->addToSelectedTapesToBurn(tape);
    else
        m_handler->removeFromSelectedTapesToBurn(tape);
    // Emitted after the handler has changed, so a slot that asks it for the ticked tapes or their
    // size gets the new state.
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit tickedTapesChanged();
    return true;
}

Qt::ItemFlags RQTapeBurningTableModel::flags(const QModelIndex& index) const
{
    // Qt's item delegate turns a click on the box into a setData() call only when the cell is
    // flagged as checkable.
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == IncludeInBurnColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant RQTapeBurningTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case IncludeInBurnColumn:
        return platform::tr("Burn");
    case NameColumn:
        return platform::tr("Tape");
    case DiskSizeColumn:
        return platform::tr("Size");
    }
    return {};
}

void RQTapeBurningTableModel::reload()
{
    // A full reset, as the number of rows may have changed; attached views drop their selection
    // and current index with it.
    beginResetModel();
    endResetModel();
}

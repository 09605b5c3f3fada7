/*
 * Presents the tapes as a flat, read-only table for the events window. Tapes and reasons are
 * replaced together by setTapes(), and a tape's reason then decides its colour, tool tip and
 * whether its row can be selected. The generation columns are not stored here but asked of the
 * generator whenever the view wants them.
 */
#include "output/imovie/iMovieTapeTableModel.h"

#include "catalog/model/RQVideoTape.h"
#include "output/imovie/iMovieEventGenerator.h"
#include "platform/Localization.h"

#include <QColor>

iMovieTapeTableModel::iMovieTapeTableModel(iMovieEventGenerator& generator, QObject* parent)
    : QAbstractTableModel(parent), m_generator(generator)
{
}

void iMovieTapeTableModel::setTapes(const std::vector<std::shared_ptr<RQVideoTape>>& tapes,
                                    const QMap<QString, QString>& reasons)
{
    // Both members change inside one reset, so the view never pairs new tapes with old reasons; a
    // reset also clears the view's selection.
    beginResetModel();
    m_tapes = tapes;
    m_reasons = reasons;
    endResetModel();
}

QString iMovieTapeTableModel::reasonForRow(int row) const
{
    if (row < 0 || row >= int(m_tapes.size()))
        return {};
    // Reasons are keyed by the tape's unique id, not by row. A tape without an entry gives an
    // empty string, which means it can be generated.
    return m_reasons.value(m_tapes[row]->globallyUniqueId());
}

int iMovieTapeTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a table.
    return parent.isValid() ? 0 : int(m_tapes.size());
}

int iMovieTapeTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant iMovieTapeTableModel::data(const QModelIndex& index, int role) const
{
    // The row is checked before the tape is dereferenced below.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    RQVideoTape& tape = *m_tapes[index.row()];
    const QString reason = reasonForRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return tape.name();
        case OriginalClipsCountColumn:
            return tape.numberOfOriginalClipsString();
        case LastGeneratedColumn:
            return m_generator.lastGeneratedStringForTape(tape);
        case NumberEventsGeneratedColumn:
            return m_generator.numberOfEventsGeneratedForTape(tape);
        default:
            return {};
        }
    case Qt::ForegroundRole:
        return reason.isEmpty() ? QColor(Qt::black) : QColor(Qt::gray);
    case Qt::ToolTipRole:
        // An empty string shows no tool tip, so tapes that can be generated need no case of their
        // own.
        return reason;
    default:
        return {};
    }
}

QVariant iMovieTapeTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return platform::tr("Tape");
    case OriginalClipsCountColumn:
        return platform::tr("Original Clips");
    case LastGeneratedColumn:
        return platform::tr("Last Generated");
    case NumberEventsGeneratedColumn:
        return platform::tr("Events");
    default:
        return {};
    }
}

Qt::ItemFlags iMovieTapeTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Tapes that cannot be generated stay readable but cannot be selected.
    return reasonForRow(index.row()).isEmpty() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

/*
 * Presents a vector of clips that belongs to someone else as an editable table. The model holds a
 * reference to the vector, which therefore must outlive it, and code that adds or removes clips
 * has to call reload afterwards. The column number ties columnKeys, from which data fetches its
 * values, to the titles in headerData, so both lists must keep the same order.
 */
#include "panels/capture/RQCapturedClipsModel.h"

#include "catalog/display/RQVideoClipExporting.h"
#include "catalog/model/RQVideoClip.h"
#include "platform/Localization.h"

RQCapturedClipsModel::RQCapturedClipsModel(const std::vector<std::shared_ptr<RQVideoClip>>& clips,
                                           QObject* parent)
    : QAbstractTableModel(parent), m_clips(clips)
{
}

const QStringList& RQCapturedClipsModel::columnKeys()
{
    static const QStringList keys{QStringLiteral("name"), QStringLiteral("timecodeInString"),
                                  QStringLiteral("timecodeOutString"), QStringLiteral("durationString"),
                                  QStringLiteral("dateRecordedString")};
    return keys;
}

void RQCapturedClipsModel::reload()
{
    // The rows have already changed in the shared vector; the empty reset makes the views ask for
    // everything again. Selections and persistent indexes do not survive it.
    beginResetModel();
    endResetModel();
}

int RQCapturedClipsModel::rowCount(const QModelIndex& parent) const
{
    // Clips have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_clips.size());
}

int RQCapturedClipsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columnKeys().size());
}

QVariant RQCapturedClipsModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the vector's present size, as an index may be older than its last
    // change. The edit role gets the same value as the display role, so an editor opens with the
    // current text.
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return RQVideoClipExporting::valueForKeyPath(*m_clips[index.row()], columnKeys()[index.column()]);
}

bool RQCapturedClipsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::EditRole || index.row() >= rowCount())
        return false;
    m_clips[index.row()]->setName(value.toString());
    emit dataChanged(index, index);
    return true;
}

QVariant RQCapturedClipsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles{platform::tr("Name"), platform::tr("Timecode In"),
                                    platform::tr("Timecode Out"), platform::tr("Duration"),
                                    platform::tr("Date Recorded")};
    // value() gives an empty string for a section beyond the list.
    return titles.value(section);
}

Qt::ItemFlags RQCapturedClipsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == 0)
        f |= Qt::ItemIsEditable;
    return f;
}

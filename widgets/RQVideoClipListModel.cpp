/*
 * Presents a list of clips as rows by keeping two structures in step: the ordered list and a map
 * from clip address to row. setContainer(), setClips() and reload() go through load(), which
 * replaces both inside a model reset and then observes change notices. A notice is turned back
 * into rows through the map and goes out as dataChanged followed by clipsChanged. Views read
 * through data(), which turns a column into its role and leaves the value to roleData().
 */
#include "widgets/RQVideoClipListModel.h"

#include "catalog/display/RQVideoClipExporting.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQVideoClip.h"

#include <QImage>

#include <algorithm>

RQVideoClipListModel::RQVideoClipListModel(QObject* parent) : QAbstractListModel(parent) {}

RQVideoClipListModel::~RQVideoClipListModel() = default;

void RQVideoClipListModel::setContainer(const RQVideoClipContainerPtr& container)
{
    m_container = container;
    load(container ? container->displayClips() : RQVideoClipList());
}

void RQVideoClipListModel::setClips(const RQVideoClipList& clips)
{
    // Without a container a later reload() does nothing, so it cannot replace the list given here.
    m_container.reset();
    load(clips);
}

void RQVideoClipListModel::reload()
{
    if (m_container)
        load(m_container->displayClips());
}

void RQVideoClipListModel::load(const RQVideoClipList& clips)
{
    beginResetModel();
    m_clips = clips;
    m_rows.clear();
    // The keys are plain addresses used for comparison only, and must be rebuilt whenever m_clips
    // is. emplace() keeps the first entry: for the clips A, B, A, rowOf(A) is 0.
    for (size_t i = 0; i < m_clips.size(); ++i)
        m_rows.emplace(m_clips[i].get(), int(i));
    endResetModel();
    // One observer for every clip: notices are coalesced by name, so the
    // posting objects tell which of ours changed.
    m_clipObserver.reset();
    if (!m_clips.empty())
        m_clipObserver = platform::NotificationCenter::defaultCenter().addObserver(
            RQNotice::VideoClipDidChange,
            [this](const platform::Notification& notice) { clipDidChange(notice); });
}

void RQVideoClipListModel::clipDidChange(const platform::Notification& notice)
{
    // The range starts out empty, with first past the end and last at -1, so last is still
    // negative when the notice concerns none of the shown clips.
    int first = int(m_clips.size());
    int last = -1;
    const auto note = [&](const platform::ObjectPtr& object) {
        const auto it = m_rows.find(object.get());
        if (it == m_rows.end())
            return;
        first = std::min(first, it->second);
        last = std::max(last, it->second);
    };
    note(notice.object);
    for (const platform::ObjectPtr& object : notice.postingObjects)
        note(object);
    if (last < 0)
        return;
    // One range spans the lowest to the highest changed row: changes in rows 2 and 7 announce rows
    // 2 to 7, unchanged ones included, with a single signal.
    emit dataChanged(index(first), index(last, columnCount() - 1));
    emit clipsChanged();
}

RQVideoClipPtr RQVideoClipListModel::clipAt(int row) const
{
    return row >= 0 && row < int(m_clips.size()) ? m_clips[size_t(row)] : nullptr;
}

int RQVideoClipListModel::rowOf(const RQVideoClipPtr& clip) const
{
    const auto it = m_rows.find(clip.get());
    return it == m_rows.end() ? -1 : it->second;
}

RQVideoClipPtr RQVideoClipListModel::clipOf(const QModelIndex& index)
{
    // Asks the index's own model for ClipRole rather than using the row number, so an index from a
    // sorting or filtering proxy still gives the right clip. An invalid index gives null.
    return index.data(ClipRole).value<RQVideoClipPtr>();
}

void RQVideoClipListModel::setColumns(std::vector<Column> columns)
{
    // The number of columns may change, which dataChanged cannot express, so the views are made to
    // start over.
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

int RQVideoClipListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a clip, and clips have no children.
    return parent.isValid() ? 0 : int(m_clips.size());
}

int RQVideoClipListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max<int>(1, int(m_columns.size()));
}

QVariant RQVideoClipListModel::data(const QModelIndex& index, int role) const
{
    const RQVideoClipPtr clip = index.isValid() ? clipAt(index.row()) : nullptr;
    if (!clip)
        return {};
    // A column's text is its role's value; the other roles are the clip's.
    if (index.column() < int(m_columns.size()) && (role == Qt::DisplayRole || role == Qt::EditRole))
        role = m_columns[size_t(index.column())].role;
    // By now a DisplayRole request on a DurationRole column has become DurationRole, while a
    // DecorationRole request still gets the thumbnail in whichever column it is made.
    return roleData(clip, role);
}

bool RQVideoClipListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const RQVideoClipPtr clip = index.isValid() ? clipAt(index.row()) : nullptr;
    // Without columns nothing can be edited, as no column carries editsName. flags() offers
    // editing by the same test, so the two must change together.
    if (!clip || role != Qt::EditRole || index.column() >= int(m_columns.size()) ||
        !m_columns[size_t(index.column())].editsName)
        return false;
    clip->setName(value.toString());
    // Announces the whole row, not just the edited cell. The "this->" is needed because the
    // parameter hides the index() method.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

QVariant RQVideoClipListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < int(m_columns.size()))
        return m_columns[size_t(section)].title;
    return QAbstractListModel::headerData(section, orientation, role);
}

QVariant RQVideoClipListModel::roleData(const RQVideoClipPtr& clip, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return clip->name();
    case ClipRole:
        return QVariant::fromValue(clip);
    case RecordingDateRole:
        return RQVideoClipExporting::dateRecordedString(*clip);
    case DurationRole:
        return RQVideoClipExporting::durationString(*clip);
    case TimecodeInRole:
        return RQVideoClipExporting::timecodeInString(*clip);
    case TimecodeOutRole:
        return RQVideoClipExporting::timecodeOutString(*clip);
    case KeywordsRole:
        return clip->keywordsForDisplay();
    case DescriptionRole:
        return clip->clipDescriptionNewlinesRemoved();
    case ClipTypeRole:
        return clip->clipType();
    case ThumbnailRole:
    case Qt::DecorationRole:
        return clip->clipImage();
    default:
        return {};
    }
}

Qt::ItemFlags RQVideoClipListModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the view's root, so drops are taken between or below the rows
    // but not onto a clip, whose own flags lack drop.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (index.column() < int(m_columns.size()) && m_columns[size_t(index.column())].editsName)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QHash<int, QByteArray> RQVideoClipListModel::roleNames() const
{
    // Starting from the base names keeps the standard roles, such as "display", available by name.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ClipRole, "clip");
    names.insert(RecordingDateRole, "dateRecorded");
    names.insert(DurationRole, "duration");
    names.insert(TimecodeInRole, "timecodeIn");
    names.insert(TimecodeOutRole, "timecodeOut");
    names.insert(KeywordsRole, "keywords");
    names.insert(DescriptionRole, "clipDescription");
    names.insert(ClipTypeRole, "clipType");
    names.insert(ThumbnailRole, "thumbnail");
    return names;
}

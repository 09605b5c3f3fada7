#include "widgets/RQVideoClipListModel.h"

#include "catalog/display/RQVideoClipExporting.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQVideoClip.h"

#include <QImage>

RQVideoClipListModel::RQVideoClipListModel(QObject* parent) : QAbstractListModel(parent) {}

RQVideoClipListModel::~RQVideoClipListModel() = default;

void RQVideoClipListModel::setContainer(const RQVideoClipContainerPtr& container)
{
    m_container = container;
    load(container ? container->displayClips() : RQVideoClipList());
}

void RQVideoClipListModel::setClips(const RQVideoClipList& clips)
{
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
    emit dataChanged(index(first), index(last));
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
    return index.data(ClipRole).value<RQVideoClipPtr>();
}

int RQVideoClipListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_clips.size());
}

QVariant RQVideoClipListModel::data(const QModelIndex& index, int role) const
{
    const RQVideoClipPtr clip = index.isValid() ? clipAt(index.row()) : nullptr;
    if (!clip)
        return {};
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
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QHash<int, QByteArray> RQVideoClipListModel::roleNames() const
{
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

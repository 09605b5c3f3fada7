#include "app/cliparea/RQClipContainerTableModel.h"

#include <functional>
#include <map>

RQClipContainerTableModel::RQClipContainerTableModel(std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void RQClipContainerTableModel::setContainers(const RQVideoClipContainerList& containers)
{
    beginResetModel();
    m_containers = containers;
    endResetModel();
}

void RQClipContainerTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

QString RQClipContainerTableModel::valueForKey(const RQVideoClipContainerPtr& container, const QString& key)
{
    using Getter = std::function<QString(RQVideoClipContainer&)>;
    static const std::map<QString, Getter> getters{
        {QStringLiteral("name"), [](RQVideoClipContainer& c) { return c.name(); }},
        {QStringLiteral("containerDescription"),
         [](RQVideoClipContainer& c) { return c.containerDescription(); }},
        {QStringLiteral("numberOfClipsString"),
         [](RQVideoClipContainer& c) { return c.numberOfClipsString(); }},
        {QStringLiteral("totalLengthOfAllClipsString"),
         [](RQVideoClipContainer& c) { return c.totalLengthOfAllClipsString(); }},
        {QStringLiteral("numberOfCompressedClipsString"),
         [](RQVideoClipContainer& c) { return c.numberOfCompressedClipsString(); }},
        {QStringLiteral("numberOfOriginalClipsString"),
         [](RQVideoClipContainer& c) { return c.numberOfOriginalClipsString(); }},
    };
    const auto it = getters.find(key);
    return container && it != getters.end() ? it->second(*container) : QString();
}

int RQClipContainerTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_containers.size());
}

int RQClipContainerTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RQClipContainerTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return valueForKey(m_containers[size_t(index.row())], m_columns[size_t(index.column())].key);
}

bool RQClipContainerTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount() || index.column() != 0)
        return false;
    // Whatever the column's key, the edit is the container's name, so its
    // rename rules and undo apply.
    m_containers[size_t(index.row())]->setName(value.toString());
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

Qt::ItemFlags RQClipContainerTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant RQClipContainerTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return m_columns[size_t(section)].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

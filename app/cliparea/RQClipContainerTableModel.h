#pragma once

#include "catalog/model/RQVideoClipContainer.h"

#include <QAbstractTableModel>
#include <QStringList>

// The rows of the tape table and the group table: one container per row, one
// of its properties per column, by the column's key. Only the first column is
// editable, and an edit of it sets the name through the container's undoable
// setter.
class RQClipContainerTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Column {
        QString key;   // the property shown: "name", "numberOfClipsString", ...
        QString title; // the header, localized
    };

    explicit RQClipContainerTableModel(std::vector<Column> columns, QObject* parent = nullptr);

    const RQVideoClipContainerList& containers() const { return m_containers; }
    void setContainers(const RQVideoClipContainerList& containers);
    const std::vector<Column>& columns() const { return m_columns; }
    // The property of the container by key; empty for an unknown key.
    static QString valueForKey(const RQVideoClipContainerPtr& container, const QString& key);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Rereads every row.
    void reload();

private:
    std::vector<Column> m_columns;
    RQVideoClipContainerList m_containers;
};

#pragma once

#include <QAbstractTableModel>
#include <QList>

class QMimeData;
class QTableView;
class RQCheckableNameList;

// A table over an RQCheckableNameList: column 0 ("cb") the check box, column 1
// the name ("Field"). Rows are dragged within this table only, under the
// private type the table is made with (its payload the fixed text "I am
// Reelquill. I am here to help you."), and dropped between rows (below the
// last row: to the end); the dragged rows land as one block in front of the
// drop row. namesChanged follows every tick and every move. The list must
// outlive the model (or be switched with setList). Main thread only.
class RQCheckableNameTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { CheckColumn = 0, NameColumn = 1 };

    explicit RQCheckableNameTableModel(QString dragType, QObject* parent = nullptr);

    void setList(RQCheckableNameList* list);
    RQCheckableNameList* list() const { return m_list; }
    // Reloads after the list changed underneath.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    QStringList mimeTypes() const override { return {m_dragType}; }
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // A table view set up for the model: check boxes, row drags, white highlight.
    static QTableView* makeTableView(RQCheckableNameTableModel* model, QWidget* parent);

signals:
    void namesChanged();

private:
    QString m_dragType;
    RQCheckableNameList* m_list = nullptr;
    mutable QList<int> m_draggedRows;
    // The data of the drag this table started: no other is taken.
    mutable const QMimeData* m_dragData = nullptr;
};

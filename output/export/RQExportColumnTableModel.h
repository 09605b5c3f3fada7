#pragma once

#include <QAbstractTableModel>
#include <QList>

#include <functional>

class QTableView;
class RQExportColumnChoices;

// The column chooser's table over one RQExportColumnChoices: column 0 ("cb")
// the check box, column 1 the field name. Rows are dragged within the table
// with the private type "RQPrivateExportItemsPboardType" and dropped between
// rows only; an accepted drop follows the move rule. Every check and every
// accepted drop saves the choice file at once. The choices must outlive the
// model (or be switched with setChoices). Main thread only.
class RQExportColumnTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static QString dragType() { return QStringLiteral("RQPrivateExportItemsPboardType"); }
    enum Column { CheckColumn = 0, NameColumn = 1 };

    explicit RQExportColumnTableModel(QObject* parent = nullptr);

    // Shows another list (the CSV chooser switches between clips and tapes).
    void setChoices(RQExportColumnChoices* choices);
    RQExportColumnChoices* choices() const { return m_choices; }
    // Reloads after the choices changed underneath.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    QStringList mimeTypes() const override { return {dragType()}; }
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // A table view set up for this model: check boxes, row drags, white highlight.
    static QTableView* makeTableView(RQExportColumnTableModel* model, QWidget* parent);

private:
    RQExportColumnChoices* m_choices = nullptr;
    mutable QList<int> m_draggedItems;
};

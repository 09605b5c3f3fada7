#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <memory>

class RQContactSheetPrintingOptions;

// The contact sheet's field table: column 0 ("cb") ticks a field, column 1
// names it, rows in the options' display order. Rows are dragged within this
// table only (the private type "RQPrivateContactSheetItemsPboardType") and
// dropped between rows; the dragged fields land as one block in front of the
// drop row. `changed` runs after every tick and every move.
class RQContactSheetFieldTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static QString dragType() { return QStringLiteral("RQPrivateContactSheetItemsPboardType"); }
    enum Column { CheckColumn = 0, NameColumn = 1 };

    RQContactSheetFieldTableModel(std::shared_ptr<RQContactSheetPrintingOptions> options,
                                  std::function<void()> changed, QObject* parent = nullptr);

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

private:
    std::shared_ptr<RQContactSheetPrintingOptions> m_options;
    std::function<void()> m_changed;
    mutable QStringList m_draggedNames;
    mutable const QMimeData* m_dragData = nullptr;
};

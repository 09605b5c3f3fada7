#pragma once

#include "catalog/keywords/RQKeyword.h"

#include <QAbstractItemModel>

class RQKeywordController;

// The keyword pane's tree: column 0 the check box for the selected clips,
// column 1 the keyword's name (editable). Keywords are dragged inside the
// tree with the private keyword type; a drop moves the keyword in the model
// itself, so the view is never asked to remove the dragged rows.
class RQKeywordOutlineModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Column { CheckboxColumn = 0, NameColumn = 1 };

    explicit RQKeywordOutlineModel(RQKeywordController& controller, QObject* parent = nullptr);

    RQKeyword::Ptr keywordForIndex(const QModelIndex& index) const;
    QModelIndex indexForKeyword(const RQKeyword::Ptr& keyword, int column = NameColumn) const;
    // The tree changed: rebuilt from the keyword store.
    void reload();
    // The check boxes changed: redrawn.
    void checkboxesChanged();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    // The drop has already moved the keyword: removing the source rows as a
    // view does after a move would lose it, so nothing is removed.
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

private:
    const RQKeyword::List& childrenOf(const RQKeyword* keyword) const;
    // The dragged keyword when the drag is ours and still names it.
    RQKeyword::Ptr draggedKeywordOf(const QMimeData* data) const;
    void emitCheckboxesChanged(const QModelIndex& parent);

    RQKeywordController& m_controller;
};

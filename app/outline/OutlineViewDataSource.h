#pragma once

#include "app/outline/RQOutlineDropRules.h"
#include "app/outline/RQVideoSourceOutlineView.h"
#include "catalog/model/RQVideoClipContainer.h"
#include "platform/Object.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QMimeData;
class RQMasterCatalog;
class RQVideoTape;

// The source outline's tree over the open catalog: the two top-level items
// "Tapes" (the tape groups, their tapes, the tapes' clip groups) and "Groups"
// (the catalog-wide and smart groups with their child groups); the texts,
// renaming, the texts under which expanded items are remembered, and every
// drag and drop of the outline.
//
// The model mirrors the catalog's tree in nodes that hold their items
// strongly. A reload compares each node's children with the catalog's lists
// and reports removals, moves and insertions row by row (never a reset), so
// the view keeps its expanded items and its selection across reloads.
//
// Drags started here carry marker data only; the dragged objects stay in
// dragItems(). Drops are judged by RQOutlineDropRules over facts gathered
// here; private drag types are honoured only from this process.
//
// The "New Tape" placeholder offered during a file drag is a tape this data
// source made and shows at the end of the Ungrouped group without adding it
// to the catalog: until files are dropped onto it, it has no folder, no file
// and no place in any group, so taking it away again leaves nothing behind.
// A drop onto it makes it a real tape of the catalog. A tape of the user's
// that happens to be empty and named "New Tape" is never touched.
//
// Main thread only.
class OutlineViewDataSource : public QAbstractItemModel {
    Q_OBJECT

public:
    using ObjectPtr = platform::ObjectPtr;
    // Starts an import of files into a tape (the import sheet).
    using ImportStarter =
        std::function<bool(const std::shared_ptr<RQVideoTape>& tape, const QStringList& paths)>;
    using ClipsProvider = std::function<RQVideoClipList()>;
    using IconProvider = std::function<QIcon(const ObjectPtr& item)>;

    explicit OutlineViewDataSource(QObject* parent = nullptr);
    ~OutlineViewDataSource() override;

    std::shared_ptr<RQMasterCatalog> masterCatalog() const { return m_masterCatalog; }
    void setMasterCatalog(const std::shared_ptr<RQMasterCatalog>& catalog);

    static ObjectPtr topLevelTapesItem();
    static ObjectPtr topLevelGroupsItem();
    static QString localizedNameForTopLevelTapesItem();
    static QString localizedNameForTopLevelGroupsItem();

    // The view whose selection drops read and restore.
    void setOutlineView(RQVideoSourceOutlineView* view) { m_view = view; }
    // The main window's selected clips, which a clip drop adds.
    void setSelectedVideoClipsProvider(ClipsProvider provider) { m_selectedClips = std::move(provider); }
    void setImportStarter(ImportStarter starter) { m_importStarter = std::move(starter); }
    void setIconProvider(IconProvider provider) { m_iconProvider = std::move(provider); }

    // --- Items (null is the root)
    ObjectPtr itemForIndex(const QModelIndex& index) const;
    QModelIndex indexForItem(const ObjectPtr& item) const;
    // The item's children as the catalog has them now.
    std::vector<ObjectPtr> childrenOfItem(const ObjectPtr& item) const;
    ObjectPtr childOfItem(const ObjectPtr& item, int index) const;
    bool isItemExpandable(const ObjectPtr& item) const;
    QString objectValueForItem(const ObjectPtr& item) const;
    // Renames the item when it has a name and the text differs from it.
    void setObjectValueForItem(const ObjectPtr& item, const QString& value);
    // Empty: none.
    QString persistentObjectForItem(const ObjectPtr& item) const;
    ObjectPtr itemForPersistentObject(const QVariant& object) const;

    void reloadData();
    // The item's row and everything below it.
    void reloadItem(const ObjectPtr& item);

    // --- Drag and drop
    const std::vector<ObjectPtr>& dragItems() const { return m_dragItems; }
    void setDragItems(std::vector<ObjectPtr> items) { m_dragItems = std::move(items); }
    // Starts an outline drag of items in row order; null when refused.
    QMimeData* writeItems(const std::vector<ObjectPtr>& items);
    Qt::DropAction validateDrop(const QMimeData* data, Qt::DropActions offered, const ObjectPtr& target,
                                int childIndex);
    bool acceptDrop(const QMimeData* data, const ObjectPtr& target, int childIndex);

    // The placeholder tape of a file drag.
    void createNewTapeAtEndIfNeeded();
    void removeNewTapeAtEndIfNeeded(const ObjectPtr& droppedOnItem);
    const std::shared_ptr<RQVideoTape>& placeholderTape() const { return m_placeholderTape; }

    // --- QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }

private:
    struct Node {
        ObjectPtr item;
        Node* parent = nullptr;
        int row = 0; // its place among its parent's children, kept current on every change
        std::vector<std::unique_ptr<Node>> children;
    };
    static void renumber(Node* node);

    QModelIndex indexForNode(const Node* node) const;
    Node* nodeForIndex(const QModelIndex& index) const;
    void sync(Node* node);
    void forget(Node* node);

    RQOutlineDropRules::Drag dragKind(const QMimeData* data) const;
    RQOutlineDropRules::Facts dropFacts(const QMimeData* data, Qt::DropActions offered,
                                        const ObjectPtr& target, int childIndex) const;
    bool acceptTapes(const ObjectPtr& target, int childIndex);
    bool acceptClipGroup(const ObjectPtr& target, int childIndex);
    bool acceptFiles(const QMimeData* data, const ObjectPtr& target);
    ObjectPtr selectedOutlineItem() const;
    std::vector<ObjectPtr> selectedDraggedItems() const;
    void selectItems(const std::vector<ObjectPtr>& items);
    void removePlaceholder();
    // Adds the placeholder to the catalog for good.
    void makePlaceholderReal();

    std::shared_ptr<RQMasterCatalog> m_masterCatalog;
    std::vector<ObjectPtr> m_dragItems;
    std::shared_ptr<RQVideoTape> m_placeholderTape;
    std::unique_ptr<Node> m_root;
    QHash<const platform::Object*, Node*> m_nodes;
    QPointer<RQVideoSourceOutlineView> m_view;
    ClipsProvider m_selectedClips;
    ImportStarter m_importStarter;
    IconProvider m_iconProvider;
};

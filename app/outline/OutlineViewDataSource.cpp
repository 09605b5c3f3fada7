// The outline's tree: items, texts, renaming, persistent texts and reloads.
#include "app/outline/OutlineViewDataSource.h"

#include "app/outline/RQOutline.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "platform/Localization.h"
#include "widgets/RQPrivateDragData.h"

#include <QDebug>
#include <QRegularExpression>

#include <unordered_set>

using platform::as;
using platform::ObjectPtr;

namespace {

// Container lists hold interface pointers, so a checked cast across to platform::Object is needed;
// null, or a container that is no platform::Object, comes back as null.
ObjectPtr asObject(const RQVideoClipContainerPtr& container)
{
    return std::dynamic_pointer_cast<platform::Object>(container);
}

bool isTapes(const ObjectPtr& item)
{
    return RQOutlineTopLevelItem::isRoot(item, RQOutlineTopLevelItem::Root::Tapes);
}

bool isGroups(const ObjectPtr& item)
{
    return RQOutlineTopLevelItem::isRoot(item, RQOutlineTopLevelItem::Root::Groups);
}

void console(const char* text)
{
    qWarning().noquote() << QString::fromUtf8(text);
}

// The whole decimal number after `prefixLength` characters; nothing for any other text.
std::optional<int> indexAfter(const QString& text, int prefixLength)
{
    // At most nine digits, so the largest match, 999999999, still fits an int. A sign is let
    // through: "-1" parses here and is turned down by the range check in entryAt.
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]{1,9}$"));
    const QString rest = text.mid(prefixLength);
    if (!number.match(rest).hasMatch())
        return std::nullopt;
    return rest.toInt();
}

template <class List> ObjectPtr entryAt(const List& list, std::optional<int> index)
{
    // The index comes from remembered text, so an absent, negative or too large one gives null
    // instead of reading outside the list. With three entries, 2 is the last that passes.
    if (!index || *index < 0 || *index >= int(list.size()))
        return nullptr;
    if constexpr (std::is_same_v<typename List::value_type, RQVideoClipContainerPtr>)
        return asObject(list[size_t(*index)]);
    else
        return list[size_t(*index)];
}

} // namespace

OutlineViewDataSource::OutlineViewDataSource(QObject* parent) : QAbstractItemModel(parent), m_root(new Node)
{
    // The root node has no item, and a null item stands for the root, so this first sync creates
    // the Tapes and Groups rows even without a catalog.
    reloadData();
}

OutlineViewDataSource::~OutlineViewDataSource() = default;

void OutlineViewDataSource::setMasterCatalog(const std::shared_ptr<RQMasterCatalog>& catalog)
{
    m_masterCatalog = catalog;
    reloadData();
}

ObjectPtr OutlineViewDataSource::topLevelTapesItem()
{
    return RQOutlineTopLevelItem::tapes();
}

ObjectPtr OutlineViewDataSource::topLevelGroupsItem()
{
    return RQOutlineTopLevelItem::groups();
}

QString OutlineViewDataSource::localizedNameForTopLevelTapesItem()
{
    return platform::tr("Tapes");
}

QString OutlineViewDataSource::localizedNameForTopLevelGroupsItem()
{
    return platform::tr("Groups");
}

// --- The tree as the catalog has it

std::vector<ObjectPtr> OutlineViewDataSource::childrenOfItem(const ObjectPtr& item) const
{
    std::vector<ObjectPtr> children;
    // The two top-level items exist without a catalog; everything below them needs one. The list
    // is built afresh on each call, and sync compares it with the nodes.
    if (!item)
        return {topLevelTapesItem(), topLevelGroupsItem()};
    if (!m_masterCatalog)
        return children;
    if (isTapes(item)) {
        for (const auto& group : m_masterCatalog->videoSourceGroups())
            children.push_back(group);
    } else if (isGroups(item)) {
        for (const auto& group : m_masterCatalog->nonTapeClipGroups())
            children.push_back(asObject(group));
    } else if (auto tapeGroup = as<RQVideoSourceGroup>(item)) {
        for (const auto& tape : tapeGroup->videoSources())
            children.push_back(tape);
        // The placeholder is no member of the group, so it is appended here and drops out of the
        // list as soon as m_placeholderTape is cleared.
        if (m_placeholderTape && m_masterCatalog->ungroupedVideoSourceGroup() == tapeGroup)
            children.push_back(m_placeholderTape);
    } else if (auto container = as<RQVideoClipContainer>(item)) {
        // Tapes have no branch of their own: the clip groups they have are listed here, as for
        // nested groups.
        for (const auto& child : container->clipContainers())
            children.push_back(asObject(child));
    }
    return children;
}

ObjectPtr OutlineViewDataSource::childOfItem(const ObjectPtr& item, int index) const
{
    // Tells an item of a foreign type, which is logged, from a known item that merely has no child
    // at this index; both give null.
    if (item && !isTapes(item) && !isGroups(item) && !as<RQVideoSourceGroup>(item) &&
        !as<RQVideoClipContainer>(item)) {
        console("outline datasource: item does not conform to RQVideoClipContainer..");
        return nullptr;
    }
    const std::vector<ObjectPtr> children = childrenOfItem(item);
    return index >= 0 && index < int(children.size()) ? children[size_t(index)] : nullptr;
}

bool OutlineViewDataSource::isItemExpandable(const ObjectPtr& item) const
{
    if (!item || isTapes(item) || isGroups(item) || as<RQVideoSourceGroup>(item))
        return true;
    if (auto container = as<RQVideoClipContainer>(item))
        return container->hasClipContainers();
    return false;
}

QString OutlineViewDataSource::objectValueForItem(const ObjectPtr& item) const
{
    if (auto container = as<RQVideoClipContainer>(item))
        return container->name();
    if (isTapes(item))
        return localizedNameForTopLevelTapesItem();
    if (isGroups(item))
        return localizedNameForTopLevelGroupsItem();
    if (auto group = as<RQVideoSourceGroup>(item))
        return group->name();
    return QStringLiteral("??");
}

void OutlineViewDataSource::setObjectValueForItem(const ObjectPtr& item, const QString& value)
{
    // Clearing the name keeps the old one, as the new tape and new group
    // sheets keep their default name: a row without a name cannot be found
    // again, and a tape's folder is named after it.
    if (value.trimmed().isEmpty())
        return;
    // The text is stored as typed; trimming served only to detect a blank one. Closing the editor
    // without a change does not call setName.
    if (auto container = as<RQVideoClipContainer>(item)) {
        if (value != container->name())
            container->setName(value);
    } else if (auto group = as<RQVideoSourceGroup>(item)) {
        if (value != group->name())
            group->setName(value);
    }
}

QString OutlineViewDataSource::persistentObjectForItem(const ObjectPtr& item) const
{
    if (isTapes(item))
        return RQOutlineTopLevelItem::tapesText();
    if (isGroups(item))
        return RQOutlineTopLevelItem::groupsText();
    if (auto container = as<RQVideoClipContainer>(item)) {
        const bool catalogWide = container->isNonTapeGroup() ||
                                 container->draggingPasteboardType() == RQPrivateDragData::SmartClipGroupType;
        if (!catalogWide)
            return container->persistentStringDescription();
        // Catalog-wide and smart groups are remembered by their place in the catalog's list.
        const auto& groups =
            m_masterCatalog ? m_masterCatalog->nonTapeClipGroups() : RQVideoClipContainerList{};
        // The text names a place, not a group: the second group gives "nonTapeClipGroup:1", and
        // once moved to the top it gives "nonTapeClipGroup:0". A group that is not in the list, or
        // no catalog at all, gives an empty text.
        const auto it = std::find(groups.begin(), groups.end(), container);
        return it == groups.end() ? QString()
                                  : QStringLiteral("nonTapeClipGroup:%1").arg(it - groups.begin());
    }
    if (auto group = as<RQVideoSourceGroup>(item))
        return group->persistentStringDescription();
    console("did not handle item in outline view!!");
    return {};
}

ObjectPtr OutlineViewDataSource::itemForPersistentObject(const QVariant& object) const
{
    if (object.typeId() != QMetaType::QString) {
        console("did not handle converting from persistent to item in outline view!!");
        return nullptr;
    }
    const QString text = object.toString();
    // The top-level texts are resolved before the catalog is needed, because these two items exist
    // without one.
    if (text == RQOutlineTopLevelItem::tapesText())
        return topLevelTapesItem();
    if (text == RQOutlineTopLevelItem::groupsText())
        return topLevelGroupsItem();
    if (!m_masterCatalog)
        return nullptr;
    // The comma decides: without one the text is a tape, looked up by what follows the five prefix
    // characters; with one it is a clip group, looked up by the whole text.
    if (text.startsWith(QLatin1String("tape:"))) {
        if (!text.contains(QLatin1Char(',')))
            return m_masterCatalog->videoSourceForUniqueId(text.mid(5));
        return asObject(m_masterCatalog->clipGroupForPersistentStringDescription(text));
    }
    // 17 skips "nonTapeClipGroup" and its separator: "nonTapeClipGroup:2" leaves "2", the third
    // entry. A text that ends earlier leaves nothing to parse and gives null.
    if (text.startsWith(QLatin1String("nonTapeClipGroup")))
        return entryAt(m_masterCatalog->nonTapeClipGroups(), indexAfter(text, 17));
    if (text.startsWith(QLatin1String("tapeGroup")))
        return entryAt(m_masterCatalog->videoSourceGroups(), indexAfter(text, 10));
    return nullptr;
}

// --- The mirror

OutlineViewDataSource::Node* OutlineViewDataSource::nodeForIndex(const QModelIndex& index) const
{
    // Valid indexes carry their Node pointer, put there by createIndex, so only indexes of this
    // model may be passed in; the invalid index stands for the hidden root.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

QModelIndex OutlineViewDataSource::indexForNode(const Node* node) const
{
    if (!node || node == m_root.get() || !node->parent)
        return {};
    return createIndex(node->row, 0, const_cast<Node*>(node));
}

ObjectPtr OutlineViewDataSource::itemForIndex(const QModelIndex& index) const
{
    return index.isValid() ? nodeForIndex(index)->item : nullptr;
}

QModelIndex OutlineViewDataSource::indexForItem(const ObjectPtr& item) const
{
    if (!item)
        return {};
    // The top-level items are matched by which root they are, not by address as the lookup in
    // m_nodes does for other items.
    if (isTapes(item) || isGroups(item)) {
        for (const auto& child : m_root->children) {
            if (isTapes(item) ? isTapes(child->item) : isGroups(child->item))
                return indexForNode(child.get());
        }
    }
    return indexForNode(m_nodes.value(item.get()));
}

void OutlineViewDataSource::renumber(Node* node)
{
    // Needed after each change to the vector and before the matching end call, because views ask
    // for indexes and parents as soon as that signal arrives, and parent() answers from the stored
    // row.
    for (size_t row = 0; row < node->children.size(); ++row)
        node->children[row]->row = int(row);
}

void OutlineViewDataSource::reloadData()
{
    sync(m_root.get());
}

void OutlineViewDataSource::reloadItem(const ObjectPtr& item)
{
    // The root's null item is not in m_nodes, so a null item does nothing here; reloadData covers
    // the whole tree.
    Node* node = m_nodes.value(item.get());
    if (!node)
        return;
    // The item's own text (a rename, or its undo) as well as its children.
    const QModelIndex own = indexForNode(node);
    if (own.isValid())
        emit dataChanged(own, own);
    sync(node);
}

void OutlineViewDataSource::forget(Node* node)
{
    // Must run before the nodes are destroyed, as m_nodes holds bare pointers. An entry is dropped
    // only while it still points to this node: a tape that moved to a group synced earlier already
    // maps to its new node there, and that entry must survive.
    for (const auto& child : node->children)
        forget(child.get());
    if (m_nodes.value(node->item.get()) == node)
        m_nodes.remove(node->item.get());
}

// Brings a node's children in line with the catalog: removals, then moves
// and insertions in order, then the same below each child.
void OutlineViewDataSource::sync(Node* node)
{
    // Example: rows A, B, C against the catalog's C, A, D. B is removed, C moves from row 1 to row
    // 0, A is in place, and D is inserted at row 2.
    std::vector<ObjectPtr> wanted;
    std::unordered_set<const platform::Object*> seen;
    for (ObjectPtr& item : childrenOfItem(node->item)) {
        // An object shown twice would have two rows for one item.
        if (item && seen.insert(item.get()).second)
            wanted.push_back(std::move(item));
    }
    const QModelIndex parentIndex = indexForNode(node);
    auto& children = node->children;
    // From the last row up, so a removal does not shift the rows still to be checked.
    for (int row = int(children.size()) - 1; row >= 0; --row) {
        if (!seen.count(children[size_t(row)]->item.get())) {
            beginRemoveRows(parentIndex, row, row);
            forget(children[size_t(row)].get());
            children.erase(children.begin() + row);
            renumber(node);
            endRemoveRows();
        }
    }
    for (int row = 0; row < int(wanted.size()); ++row) {
        const ObjectPtr& item = wanted[size_t(row)];
        if (row < int(children.size()) && children[size_t(row)]->item == item)
            continue;
        // Rows before this one are settled, so a hit lies further down. That keeps the move within
        // what beginMoveRows accepts: it refuses a destination of from or from + 1 under the same
        // parent.
        auto found =
            std::find_if(children.begin() + row, children.end(),
                         [&item](const std::unique_ptr<Node>& child) { return child->item == item; });
        if (found != children.end()) {
            const int from = int(found - children.begin());
            beginMoveRows(parentIndex, from, from, parentIndex, row);
            // The same Node object is put back, so indexes that carry its pointer, and the rows
            // below it, survive the move.
            std::unique_ptr<Node> moved = std::move(*found);
            children.erase(found);
            children.insert(children.begin() + row, std::move(moved));
            renumber(node);
            endMoveRows();
        } else {
            beginInsertRows(parentIndex, row, row);
            auto child = std::make_unique<Node>();
            child->item = item;
            child->parent = node;
            m_nodes.insert(item.get(), child.get());
            children.insert(children.begin() + row, std::move(child));
            renumber(node);
            endInsertRows();
        }
    }
    // Rows that stayed may have a new name or icon, so the whole range is reported as changed;
    // without children there is no first or last index to name.
    if (!children.empty())
        emit dataChanged(index(0, 0, parentIndex), index(int(children.size()) - 1, 0, parentIndex));
    for (const auto& child : children)
        sync(child.get());
}

// --- QAbstractItemModel

QModelIndex OutlineViewDataSource::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = nodeForIndex(parent);
    if (column != 0 || row < 0 || row >= int(node->children.size()))
        return {};
    return createIndex(row, 0, node->children[size_t(row)].get());
}

QModelIndex OutlineViewDataSource::parent(const QModelIndex& child) const
{
    return child.isValid() ? indexForNode(nodeForIndex(child)->parent) : QModelIndex();
}

int OutlineViewDataSource::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children; the root's invalid index has column -1 and
    // passes.
    if (parent.column() > 0)
        return 0;
    return int(nodeForIndex(parent)->children.size());
}

int OutlineViewDataSource::columnCount(const QModelIndex&) const
{
    return 1;
}

bool OutlineViewDataSource::hasChildren(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return false;
    const Node* node = nodeForIndex(parent);
    // An item may report children while it has no rows, as an empty tape group does. The root
    // answers by its real rows alone, since isItemExpandable is true for null.
    return !node->children.empty() || (parent.isValid() && isItemExpandable(node->item));
}

QVariant OutlineViewDataSource::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const ObjectPtr& item = nodeForIndex(index)->item;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return objectValueForItem(item);
    case Qt::DecorationRole:
        return m_iconProvider ? QVariant(m_iconProvider(item)) : QVariant();
    default:
        return {};
    }
}

bool OutlineViewDataSource::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || value.typeId() != QMetaType::QString)
        return false;
    setObjectValueForItem(nodeForIndex(index)->item, value.toString());
    // Sent even when a blank or unchanged text was ignored, so the view asks again and shows the
    // name the item has.
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags OutlineViewDataSource::flags(const QModelIndex& index) const
{
    // The invalid index is the outline's empty area: drops are allowed there, with the root as
    // their target.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    const ObjectPtr& item = nodeForIndex(index)->item;
    if (!isTapes(item) && !isGroups(item))
        flags |= Qt::ItemIsDragEnabled | Qt::ItemIsEditable;
    return flags;
}

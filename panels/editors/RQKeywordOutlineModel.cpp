/*
 * Shows the keyword store's tree to Qt without keeping nodes of its own. An index stores a raw
 * pointer to the parent keyword, and its row picks the child from that parent's list, so every
 * lookup goes through childrenOf to the live store. Check box states are asked from the controller
 * and ticks are passed back to it, while names are written straight to the keyword. For a drag,
 * mimeData leaves the keyword with the controller and the drop methods fetch it back through
 * draggedKeywordOf. After a change to the tree's structure, reload must run before older indexes
 * are used again.
 */
#include "panels/editors/RQKeywordOutlineModel.h"

#include "catalog/keywords/RQKeywordHandler.h"
#include "panels/editors/RQKeywordController.h"
#include "platform/Localization.h"
#include "widgets/RQPrivateDragData.h"

#include <QTextStream>

namespace {

// A list that outlives the call, so that childrenOf can return a reference even when there is no
// keyword store.
const RQKeyword::List& noKeywords()
{
    static const RQKeyword::List none;
    return none;
}

// Searches by identity, not by name. Callers turn the -1 for a keyword that is not in the list
// into an invalid index.
int rowIn(const RQKeyword::List& list, const RQKeyword* keyword)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == keyword)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

RQKeywordOutlineModel::RQKeywordOutlineModel(RQKeywordController& controller, QObject* parent)
    : QAbstractItemModel(parent), m_controller(controller)
{
}

// A null keyword stands for the invisible root, so the roots and the children of a keyword are
// reached by the same call. Without a store the root level is empty.
const RQKeyword::List& RQKeywordOutlineModel::childrenOf(const RQKeyword* keyword) const
{
    if (keyword)
        return keyword->childKeywords();
    const auto handler = m_controller.keywordHandler();
    return handler ? handler->rootKeywords() : noKeywords();
}

// Resolves by position: an index with a null pointer and row 2 is the third root. An index kept
// across a move can therefore name another keyword.
RQKeyword::Ptr RQKeywordOutlineModel::keywordForIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    const auto* parentKeyword = static_cast<const RQKeyword*>(index.internalPointer());
    const RQKeyword::List& siblings = childrenOf(parentKeyword);
    // The list may have shrunk since the index was made; such an index gives null instead of
    // reading past the end.
    return index.row() < static_cast<int>(siblings.size()) ? siblings[index.row()] : nullptr;
}

// The reverse of keywordForIndex: the row is found by scanning the siblings. The index is invalid
// when the keyword is null or no longer in its parent's list.
QModelIndex RQKeywordOutlineModel::indexForKeyword(const RQKeyword::Ptr& keyword, int column) const
{
    if (!keyword)
        return {};
    const RQKeyword::Ptr parentKeyword = keyword->parent();
    const int row = rowIn(childrenOf(parentKeyword.get()), keyword.get());
    return row < 0 ? QModelIndex() : createIndex(row, column, parentKeyword.get());
}

QModelIndex RQKeywordOutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column > NameColumn)
        return {};
    // Each index carries its parent keyword (null for the roots).
    const RQKeyword::Ptr parentKeyword = keywordForIndex(parent);
    // A valid parent that no longer resolves must not pass for the root level, or the roots would
    // appear again beneath it.
    if (parent.isValid() && !parentKeyword)
        return {};
    if (row >= static_cast<int>(childrenOf(parentKeyword.get()).size()))
        return {};
    return createIndex(row, column, parentKeyword.get());
}

QModelIndex RQKeywordOutlineModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || !child.internalPointer())
        return {};
    // The child's index names the parent keyword, but the parent's own index needs the grandparent
    // and the parent's row. With roots X and A, a child of A carries A; A has no parent and is at
    // row 1, so the answer is row 1 with a null pointer.
    const auto* parentKeyword = static_cast<const RQKeyword*>(child.internalPointer());
    const RQKeyword::Ptr grandParent = parentKeyword->parent();
    const int row = rowIn(childrenOf(grandParent.get()), parentKeyword);
    return row < 0 ? QModelIndex() : createIndex(row, 0, grandParent.get());
}

int RQKeywordOutlineModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children, which is also why parent answers column 0.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const RQKeyword::Ptr keyword = keywordForIndex(parent);
    if (parent.isValid() && !keyword)
        return 0;
    return static_cast<int>(childrenOf(keyword.get()).size());
}

int RQKeywordOutlineModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant RQKeywordOutlineModel::data(const QModelIndex& index, int role) const
{
    const RQKeyword::Ptr keyword = keywordForIndex(index);
    if (!keyword)
        return {};
    if (index.column() == CheckboxColumn && role == Qt::CheckStateRole) {
        switch (m_controller.checkboxValueForKeyword(*keyword)) {
        case RQKeywordController::Checkbox::On:
            return Qt::Checked;
        case RQKeywordController::Checkbox::Mixed:
            return Qt::PartiallyChecked;
        case RQKeywordController::Checkbox::Off:
            return Qt::Unchecked;
        }
    }
    if (index.column() == NameColumn && (role == Qt::DisplayRole || role == Qt::EditRole))
        return keyword->name();
    return {};
}

bool RQKeywordOutlineModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const RQKeyword::Ptr keyword = keywordForIndex(index);
    if (!keyword)
        return false;
    // No dataChanged is sent here: a tick reaches the descendants too, so a signal for this one
    // index would not cover it.
    if (index.column() == CheckboxColumn && role == Qt::CheckStateRole) {
        // Off is false; on and mixed are true.
        m_controller.setKeywordToChecked(keyword, value.toInt() != Qt::Unchecked);
        return true;
    }
    if (index.column() == NameColumn && role == Qt::EditRole) {
        keyword->setName(value.toString());
        emit dataChanged(index, index);
        return true;
    }
    return false;
}

Qt::ItemFlags RQKeywordOutlineModel::flags(const QModelIndex& index) const
{
    // The invalid index is the root level; accepting drops there lets a keyword be dropped between
    // the roots.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    // Qt's standard delegate steps a user tristate box from unchecked to partial to checked and
    // round again. As setData counts partial as true, a click on an off or mixed box means on, and
    // a click on a checked one means off.
    if (index.column() == CheckboxColumn)
        flags |= Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate;
    else
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant RQKeywordOutlineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == NameColumn ? platform::tr("Keyword") : QString();
}

// The store has already changed, so nothing stands between the two calls. Views drop their
// indexes, selection and expanded rows on a reset; a caller that wants the selection back must set
// it again.
void RQKeywordOutlineModel::reload()
{
    beginResetModel();
    endResetModel();
}

void RQKeywordOutlineModel::checkboxesChanged()
{
    emitCheckboxesChanged({});
}

// One dataChanged can only span rows under the same parent, so each level sends its own and then
// recurses. An empty level has no last row to name and ends the recursion.
void RQKeywordOutlineModel::emitCheckboxesChanged(const QModelIndex& parent)
{
    const int rows = rowCount(parent);
    if (rows == 0)
        return;
    emit dataChanged(index(0, CheckboxColumn, parent), index(rows - 1, CheckboxColumn, parent),
                     {Qt::CheckStateRole});
    for (int row = 0; row < rows; ++row)
        emitCheckboxesChanged(index(row, 0, parent));
}

QStringList RQKeywordOutlineModel::mimeTypes() const
{
    return {RQPrivateDragData::KeywordType};
}

QMimeData* RQKeywordOutlineModel::mimeData(const QModelIndexList& indexes) const
{
    RQKeyword::List dragged;
    // A selected row can arrive as one index per column; without the duplicate test a single
    // keyword would count as two and the drag would be refused.
    for (const QModelIndex& index : indexes) {
        const RQKeyword::Ptr keyword = keywordForIndex(index);
        if (keyword && std::find(dragged.begin(), dragged.end(), keyword) == dragged.end())
            dragged.push_back(keyword);
    }
    // Returning null keeps Qt from starting a drag.
    if (dragged.size() != 1) {
        if (dragged.size() > 1)
            QTextStream(stderr) << "too many selected items to start dragging..\n";
        return nullptr;
    }
    // The data names the keyword, so a drop can tell a stale drag from this one.
    m_controller.setDraggedKeyword(dragged.front());
    return new RQPrivateDragData(RQPrivateDragData::KeywordType,
                                 dragged.front()->globallyUniqueId().toUtf8());
}

// The keyword itself comes from the controller; the id in the data only confirms it. Null when the
// data is not ours, no drag is recorded or there is no store.
RQKeyword::Ptr RQKeywordOutlineModel::draggedKeywordOf(const QMimeData* data) const
{
    const RQPrivateDragData* ours = RQPrivateDragData::fromThisProcess(data);
    const RQKeyword::Ptr dragged = m_controller.draggedKeyword();
    const auto handler = m_controller.keywordHandler();
    if (!ours || !dragged || !handler || !ours->hasFormat(RQPrivateDragData::KeywordType))
        return nullptr;
    const QString id = QString::fromUtf8(ours->data(RQPrivateDragData::KeywordType));
    // The keyword must still be in this pane's tree.
    if (id != dragged->globallyUniqueId() || handler->findKeywordForUniqueId(id) != dragged)
        return nullptr;
    return dragged;
}

bool RQKeywordOutlineModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                            const QModelIndex& parent) const
{
    if (action != Qt::MoveAction || row < 0) // onto a row rather than between rows
        return false;
    const RQKeyword::Ptr dragged = draggedKeywordOf(data);
    if (!dragged)
        return false;
    // A null target is the root level only when the parent index is invalid too.
    const RQKeyword::Ptr target = keywordForIndex(parent);
    if (parent.isValid() && !target)
        return false;
    // Not into itself or its own subtree.
    for (RQKeyword::Ptr ancestor = target; ancestor; ancestor = ancestor->parent()) {
        // Dropping A on its grandchild C walks C, B, A and stops here; otherwise the subtree would
        // hang below itself, cut off from the roots.
        if (ancestor == dragged)
            return false;
    }
    return true;
}

bool RQKeywordOutlineModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                         const QModelIndex& parent)
{
    // Passing this check also guarantees that the dragged keyword and the store used below are
    // there.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const RQKeyword::Ptr dragged = draggedKeywordOf(data);
    const RQKeyword::Ptr target = keywordForIndex(parent);
    const RQKeyword::Ptr oldParent = dragged->parent();
    const auto handler = m_controller.keywordHandler();
    // Qt counts the row with the dragged keyword still in its old place: in A, B, C, dropping A
    // between B and C gives row 2, which is passed on unchanged.
    if (oldParent == target) {
        if (target)
            target->moveChildKeyword(dragged, row);
        else
            handler->moveKeyword(dragged, row);
    } else {
        // The local pointer keeps the keyword alive between leaving one list and entering the
        // other. As the lists differ, the removal does not shift the target row.
        if (oldParent)
            oldParent->removeFromChildKeywords(dragged);
        else
            handler->removeFromKeywords(dragged);
        if (target)
            target->insertChildKeyword(dragged, row);
        else
            handler->insertKeyword(dragged, row);
    }
    // Cleared so that the same drag data cannot be dropped a second time.
    m_controller.setDraggedKeyword(nullptr);
    reload();
    return true;
}

bool RQKeywordOutlineModel::removeRows(int, int, const QModelIndex&)
{
    return false;
}

// The outline's drags and drops and the placeholder tape of a file drag.
#include "app/outline/OutlineViewDataSource.h"

#include "app/outline/RQOutline.h"
#include "app/outline/RQVideoSourceOutlineView.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "platform/Localization.h"
#include "platform/UndoManager.h"
#include "widgets/RQPrivateDragData.h"

#include <QDebug>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QUrl>

#include <typeinfo>

using platform::as;
using platform::ObjectPtr;
using Drag = RQOutlineDropRules::Drag;
using Target = RQOutlineDropRules::Target;

namespace {

bool isTopLevel(const ObjectPtr& item)
{
    return RQOutlineTopLevelItem::isTopLevelItem(item);
}

// The order of the tests decides: an item that is both a tape and a clip container is a Tape,
// because that is asked first. A null item is the root, as in the rest of the model.
Target targetKind(const ObjectPtr& item)
{
    if (!item)
        return Target::Root;
    if (RQOutlineTopLevelItem::isRoot(item, RQOutlineTopLevelItem::Root::Tapes))
        return Target::TopLevelTapes;
    if (RQOutlineTopLevelItem::isRoot(item, RQOutlineTopLevelItem::Root::Groups))
        return Target::TopLevelGroups;
    // Only the tape group class itself takes tapes.
    if (item && typeid(*item) == typeid(RQVideoSourceGroup))
        return Target::TapeGroup;
    if (as<RQVideoTape>(item))
        return Target::Tape;
    if (as<RQVideoClipContainer>(item))
        return Target::ClipContainer;
    return Target::Other;
}

QStringList localFiles(const QMimeData* data)
{
    QStringList paths;
    // Web addresses are skipped: one file and one web link give one path, and links alone give an
    // empty list, which dragKind does not count as a file drag.
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

// Keeps the placeholder's coming and going off the undo stack: it is no edit of the user's.
class UndoPause {
public:
    // Registration is switched back on in the destructor, so the two calls stay paired however the
    // scope is left. Without a manager both do nothing.
    explicit UndoPause(std::shared_ptr<platform::UndoManager> manager) : m_manager(std::move(manager))
    {
        if (m_manager)
            m_manager->disableUndoRegistration();
    }
    ~UndoPause()
    {
        if (m_manager)
            m_manager->enableUndoRegistration();
    }

private:
    std::shared_ptr<platform::UndoManager> m_manager;
};

// What a drop of this kind is to the user, as its undo step is titled; null:
// the model's own name for the step stands.
const char* undoTitleOfDrop(Drag kind)
{
    switch (kind) {
    case Drag::Clips:
        return "Add Clips to Group";
    case Drag::Tapes:
        return "Move Tape";
    case Drag::ClipGroup:
    case Drag::CatalogGroup:
    case Drag::TapeGroup:
        return "Move Group";
    case Drag::Files:
    case Drag::Other:
        break;
    }
    return nullptr;
}

} // namespace

QStringList OutlineViewDataSource::mimeTypes() const
{
    return RQPrivateDragData::outlineTypes() << RQPrivateDragData::FileNamesType;
}

QMimeData* OutlineViewDataSource::mimeData(const QModelIndexList& indexes) const
{
    QModelIndexList sorted = indexes;
    // The indexes need not arrive in row order, but acceptTapes relies on that order to keep
    // dragged tapes in sequence, so they are sorted by their rows in the view. Without a view they
    // stay as given.
    if (m_view) {
        std::sort(sorted.begin(), sorted.end(), [this](const QModelIndex& a, const QModelIndex& b) {
            return m_view->rowForIndex(a) < m_view->rowForIndex(b);
        });
    }
    std::vector<ObjectPtr> items;
    for (const QModelIndex& index : sorted) {
        if (index.column() == 0)
            items.push_back(itemForIndex(index));
    }
    return const_cast<OutlineViewDataSource*>(this)->writeItems(items);
}

QMimeData* OutlineViewDataSource::writeItems(const std::vector<ObjectPtr>& items)
{
    // Cleared before the checks, so a refused drag cannot leave the items of an earlier one
    // behind.
    m_dragItems.clear();
    // Several items may travel together only when all are video sources, since a drop of a group
    // takes just the first entry of m_dragItems.
    if (items.size() > 1 && !std::all_of(items.begin(), items.end(),
                                         [](const ObjectPtr& item) { return as<RQVideoSource>(item); })) {
        qWarning().noquote() << QStringLiteral("too many selected items to start dragging..");
        return nullptr;
    }
    const ObjectPtr first = items.empty() ? nullptr : items.front();
    if (!first || isTopLevel(first))
        return nullptr;
    QString type;
    if (auto group = as<RQVideoSourceGroup>(first)) {
        if (group->isOnRemovableMedia())
            return nullptr;
        type = group->draggingPasteboardType();
    } else if (auto tape = as<RQVideoSource>(first)) {
        if (!tape->isEditable())
            return nullptr;
        type = tape->draggingPasteboardType();
    } else if (auto container = as<RQVideoClipContainer>(first)) {
        // A group without a parent (a catalog-wide or smart group) is its own root.
        const auto root = container->rootVideoClipContainer();
        // Editability is asked of the top of the container's tree, so a nested group follows its
        // root.
        if (!(root ? root : container)->isEditable())
            return nullptr;
        type = container->draggingPasteboardType();
    }
    // Empty for an item of none of the three kinds, or one that names no drag type: no drag
    // starts. m_dragItems is set only after this last refusal.
    if (type.isEmpty())
        return nullptr;
    m_dragItems = items;
    return new RQPrivateDragData(type, QByteArrayLiteral("blah"));
}

// The first private type on the data decides; private types count only from this process.
Drag OutlineViewDataSource::dragKind(const QMimeData* data) const
{
    if (!data)
        return Drag::Other;
    // Private types from another process are passed over, because the objects they stand for would
    // have to be in this process's m_dragItems; such data can still count as files below.
    if (RQPrivateDragData::fromThisProcess(data)) {
        const struct {
            QString type;
            Drag kind;
        } order[] = {{RQPrivateDragData::VideoClipType, Drag::Clips},
                     {RQPrivateDragData::VideoSourceType, Drag::Tapes},
                     {RQPrivateDragData::ClipGroupType, Drag::ClipGroup},
                     {RQPrivateDragData::SmartClipGroupType, Drag::CatalogGroup},
                     {RQPrivateDragData::NonTapeClipGroupType, Drag::CatalogGroup},
                     {RQPrivateDragData::VideoSourceGroupType, Drag::TapeGroup}};
        for (const auto& entry : order) {
            if (data->hasFormat(entry.type))
                return entry.kind;
        }
    }
    if (data->hasUrls() && !localFiles(data).isEmpty())
        return Drag::Files;
    return Drag::Other;
}

RQOutlineDropRules::Facts OutlineViewDataSource::dropFacts(const QMimeData* data, Qt::DropActions offered,
                                                           const ObjectPtr& target, int childIndex) const
{
    // Facts start at their defaults, and only those that matter for the kind of drag are filled
    // in. An outline drag whose dragged objects are gone is turned into Other instead of being
    // judged without them.
    RQOutlineDropRules::Facts f;
    f.drag = dragKind(data);
    f.target = targetKind(target);
    f.childIndex = childIndex;
    f.sourceOffersCopy = offered.testFlag(Qt::CopyAction);
    f.sourceOffersMove = offered.testFlag(Qt::MoveAction);
    const auto targetContainer = as<RQVideoClipContainer>(target);
    const ObjectPtr firstDragged = m_dragItems.empty() ? nullptr : m_dragItems.front();

    switch (f.drag) {
    case Drag::Clips:
        if (targetContainer) {
            const auto* ours = RQPrivateDragData::fromThisProcess(data);
            f.targetIsClipSource = ours && ours->clipSourceContainer() == targetContainer;
            const ObjectPtr selected = selectedOutlineItem();
            f.outlineHasSelectedItem = selected != nullptr;
            f.targetNeedsSameSource = targetContainer->doesSourceClipContainerNeedToBeFromSameSource();
            // The comparison is with the container selected in the outline, not with the clips
            // themselves; when the selection is no container, the fact keeps its default.
            if (auto selectedContainer = as<RQVideoClipContainer>(selected))
                f.targetIsFromSameSource = targetContainer->isClipContainerFromSameSource(selectedContainer);
            f.targetAllowsMove = targetContainer->allowsDraggedClipsToBeMovedFromSource();
        }
        break;
    case Drag::Tapes:
        if (m_dragItems.empty())
            f.drag = Drag::Other;
        if (auto group = as<RQVideoSourceGroup>(target))
            f.targetOnRemovableMedia = group->isOnRemovableMedia();
        break;
    case Drag::ClipGroup: {
        const auto dragged = as<RQVideoClipContainer>(firstDragged);
        if (!dragged) {
            f.drag = Drag::Other;
            break;
        }
        const auto parent = dragged->parentVideoClipContainer();
        f.targetIsDraggedParent = parent && targetContainer && parent == targetContainer;
        if (f.targetIsDraggedParent)
            f.draggedIndexInParent = parent->indexOfClipContainer(dragged);
        f.targetHasRoot = targetContainer != nullptr;
        if (targetContainer) {
            // A null root is ruled out, or two containers without a root would compare equal. The
            // second comparison covers a target that is itself the top of the dragged group's
            // tree.
            const auto root = dragged->rootVideoClipContainer();
            f.sameRoot =
                root && (root == targetContainer->rootVideoClipContainer() || root == targetContainer);
            // Climbs from the target to the top, beginning with the target itself: with A dragged
            // over its grandchild C, the walk is C, B, A and ends with the fact set. Such a drop
            // would hang a group below itself.
            for (auto up = targetContainer; up; up = up->parentVideoClipContainer()) {
                if (up == dragged) {
                    f.targetInDraggedSubtree = true;
                    break;
                }
            }
        }
        break;
    }
    case Drag::CatalogGroup:
    case Drag::TapeGroup:
        if (!firstDragged)
            f.drag = Drag::Other;
        break;
    case Drag::Files:
        if (auto tape = as<RQVideoSource>(target)) {
            f.targetAllClipsImported = tape->allClipsImported();
            f.targetEditable = tape->isEditable();
        }
        break;
    case Drag::Other:
        break;
    }
    return f;
}

Qt::DropAction OutlineViewDataSource::validateDrop(const QMimeData* data, Qt::DropActions offered,
                                                   const ObjectPtr& target, int childIndex)
{
    // The placeholder has to be in the tree during the drag for the user to aim at it. Validation
    // runs repeatedly, and later calls find it already there. The target is an item, not an index,
    // so inserting the row does not disturb it.
    if (dragKind(data) == Drag::Files)
        createNewTapeAtEndIfNeeded();
    return RQOutlineDropRules::validate(dropFacts(data, offered, target, childIndex));
}

// Expects a target and index that validateDrop has allowed: the drop rules are not asked again
// here, and the branches check only that the objects they need are present and of the right type.
bool OutlineViewDataSource::acceptDrop(const QMimeData* data, const ObjectPtr& target, int childIndex)
{
    bool accepted = false;
    const Drag kind = dragKind(data);
    switch (kind) {
    case Drag::Clips:
        if (auto container = as<RQVideoClipContainer>(target)) {
            container->addVideoClipsToClips(m_selectedClips ? m_selectedClips() : RQVideoClipList{});
            accepted = true;
        }
        break;
    case Drag::Tapes:
        accepted = acceptTapes(target, childIndex);
        break;
    case Drag::ClipGroup:
        accepted = acceptClipGroup(target, childIndex);
        break;
    case Drag::Files:
        accepted = acceptFiles(data, target);
        break;
    case Drag::CatalogGroup:
    case Drag::TapeGroup:
        if (!m_dragItems.empty() && m_masterCatalog) {
            const ObjectPtr dragged = m_dragItems.front();
            const std::vector<ObjectPtr> remembered = selectedDraggedItems();
            if (auto group = as<RQVideoSourceGroup>(dragged))
                m_masterCatalog->moveVideoSourceGroup(group, childIndex);
            else if (auto container = as<RQVideoClipContainer>(dragged))
                m_masterCatalog->moveNonTapeClipContainer(container, childIndex);
            reloadData();
            selectItems(remembered);
            accepted = true;
        }
        break;
    case Drag::Other:
        break;
    }
    // Cleared after the branches, which read it, and whether or not the drop was accepted, so the
    // next drag starts without old items.
    m_dragItems.clear();
    // The drop is one undo step, titled by what the user did; a drop that
    // recorded nothing leaves the last step's title alone.
    const auto undo = m_masterCatalog ? m_masterCatalog->undoManager() : nullptr;
    if (accepted && undo && undoTitleOfDrop(kind) && undo->groupingLevel() > 0)
        undo->setActionName(platform::tr(undoTitleOfDrop(kind)));
    return accepted;
}

// Tapes land in their dragged order: each is put at the drop index, the last first.
bool OutlineViewDataSource::acceptTapes(const ObjectPtr& target, int childIndex)
{
    const auto targetGroup = as<RQVideoSourceGroup>(target);
    if (!targetGroup || !m_masterCatalog)
        return false;
    // Noted before the tapes move: a tape that changes groups gets a new node and row, and the
    // view's selection does not follow it.
    const std::vector<ObjectPtr> remembered = selectedDraggedItems();
    int dropIndex = childIndex;
    for (auto it = m_dragItems.rbegin(); it != m_dragItems.rend(); ++it) {
        const auto tape = as<RQVideoSource>(*it);
        if (!tape)
            continue;
        const auto group = m_masterCatalog->videoSourceGroupContainingVideoSource(tape);
        if (group == targetGroup) {
            const int noted = group->indexOfVideoSource(tape);
            group->moveVideoSource(tape, dropIndex);
            // The tape left a place above the drop point, which slides up by one. With A and B of
            // A, B, C, D dropped at 4, B moves from 1 with index 4, the index becomes 3, then A
            // moves from 0 with index 3 and lands before B: C, D, A, B.
            if (dropIndex > noted)
                --dropIndex;
        } else {
            if (group)
                group->removeFromVideoSources(tape);
            // The index stays, so the next tape handled, which precedes this one in the drag, is
            // inserted in front of it.
            targetGroup->insertVideoSource(tape, dropIndex);
        }
        reloadData();
    }
    selectItems(remembered);
    return true;
}

bool OutlineViewDataSource::acceptClipGroup(const ObjectPtr& target, int childIndex)
{
    const auto targetContainer = as<RQVideoClipContainer>(target);
    const auto dragged = m_dragItems.empty() ? nullptr : as<RQVideoClipContainer>(m_dragItems.front());
    if (!targetContainer || !dragged)
        return false;
    const std::vector<ObjectPtr> remembered = selectedDraggedItems();
    const auto parent = dragged->parentVideoClipContainer();
    // The target is not null here, so a group without a parent takes the second branch. There,
    // taking the group out of another parent does not shift the target's children, so childIndex
    // needs no correction.
    if (parent == targetContainer) {
        parent->moveVideoClipContainer(dragged, childIndex);
    } else {
        if (parent)
            parent->removeFromClipContainers(dragged);
        targetContainer->insertClipContainer(dragged, childIndex);
    }
    reloadData();
    selectItems(remembered);
    return true;
}

bool OutlineViewDataSource::acceptFiles(const QMimeData* data, const ObjectPtr& target)
{
    const auto tape = as<RQVideoTape>(target);
    if (!tape || !m_importStarter)
        return false;
    // Settles the placeholder before the import starts: if the files landed on it, it joins the
    // catalog first; if they landed on another tape, its row goes away.
    removeNewTapeAtEndIfNeeded(target);
    return m_importStarter(tape, localFiles(data));
}

// --- Selection

ObjectPtr OutlineViewDataSource::selectedOutlineItem() const
{
    if (!m_view)
        return nullptr;
    const int row = m_view->selectedRow();
    return row < 0 ? nullptr : itemForIndex(m_view->indexAtRow(row));
}

std::vector<ObjectPtr> OutlineViewDataSource::selectedDraggedItems() const
{
    std::vector<ObjectPtr> items;
    if (!m_view || !m_view->selectionModel())
        return items;
    for (const ObjectPtr& item : m_dragItems) {
        const QModelIndex index = indexForItem(item);
        // Keeps only dragged items whose rows are present in the view and selected, so an
        // unselected item does not become selected by being dropped.
        if (m_view->rowForIndex(index) >= 0 && m_view->selectionModel()->isSelected(index))
            items.push_back(item);
    }
    return items;
}

void OutlineViewDataSource::selectItems(const std::vector<ObjectPtr>& items)
{
    if (items.empty() || !m_view)
        return;
    m_view->deselectAll();
    bool first = true;
    for (const ObjectPtr& item : items) {
        const int row = m_view->rowForIndex(indexForItem(item));
        if (row < 0)
            continue;
        // The flag is false for the first row found and true for later ones, so they join it. An
        // item without a row is skipped before the flag changes.
        m_view->selectRow(row, !first);
        first = false;
    }
}

// --- The placeholder tape

void OutlineViewDataSource::createNewTapeAtEndIfNeeded()
{
    // One placeholder at a time, and none without an Ungrouped group, since childrenOfItem shows
    // it only there.
    if (m_placeholderTape || !m_masterCatalog || !m_masterCatalog->ungroupedVideoSourceGroup())
        return;
    // Shown only: the catalog, its groups and the disk learn of it when files are dropped onto it.
    m_placeholderTape = RQVideoTape::create();
    reloadData();
}

void OutlineViewDataSource::removeNewTapeAtEndIfNeeded(const ObjectPtr& droppedOnItem)
{
    if (!m_placeholderTape)
        return;
    // Compared by object, not by name. A null item never matches, so passing null takes the
    // placeholder away.
    if (m_placeholderTape == droppedOnItem) {
        makePlaceholderReal();
        return;
    }
    removePlaceholder();
}

void OutlineViewDataSource::makePlaceholderReal()
{
    // Cleared at once, so childrenOfItem stops appending it; from here on the group's own list
    // supplies the tape.
    const auto tape = std::exchange(m_placeholderTape, nullptr);
    const auto ungrouped = m_masterCatalog ? m_masterCatalog->ungroupedVideoSourceGroup() : nullptr;
    if (!tape || !ungrouped)
        return;
    {
        // Files dropped onto it: it is the user's tape from now on. Its making
        // is part of the import, not an undo step of its own.
        UndoPause pause(m_masterCatalog->undoManager());
        ungrouped->addToVideoSources(tape);
        m_masterCatalog->setupNewVideoSource(tape, QString());
    }
    // sync meets the same object in the group's list and keeps its node, so the row is not removed
    // and added again.
    reloadData();
}

void OutlineViewDataSource::removePlaceholder()
{
    // Tests and clears in one step, so a second call does nothing. The reload then finds the tape
    // no longer listed and removes its row.
    if (!std::exchange(m_placeholderTape, nullptr))
        return;
    reloadData();
}

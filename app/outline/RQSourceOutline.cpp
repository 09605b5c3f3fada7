/*
 * Joins the outline view, its data source and the main window controller: it builds the first two,
 * feeds the data source icons, selected clips and imports from the controller, and answers the
 * view's delegate calls. Selection changes and clicks flow from the view through here to the
 * controller, which holds the selection that the Delete rules read. Expanding or collapsing a row
 * writes the open items to the user defaults, and the constructor reads them back as its last
 * step, once the catalog and the model are in place.
 */
#include "app/outline/RQSourceOutline.h"

#include "app/outline/OutlineViewDataSource.h"
#include "app/shell/MainWindowController.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/support/Prefs.h"
#include "platform/UserDefaults.h"
#include "widgets/RQPrivateDragData.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

using platform::ObjectPtr;

namespace {

template <class T> std::shared_ptr<T> as(const ObjectPtr& item)
{
    return std::dynamic_pointer_cast<T>(item);
}

// A smart group is told from other clip containers by the pasteboard type it drags as, not by its
// class. An item that is no clip container, or null, answers false.
bool isSmartGroup(const ObjectPtr& item)
{
    const auto container = as<RQVideoClipContainer>(item);
    return container && container->draggingPasteboardType() == RQPrivateDragData::SmartClipGroupType;
}

} // namespace

RQSourceOutline::RQSourceOutline(MainWindowController& controller) : m_controller(controller)
{
    m_view = new RQVideoSourceOutlineView;
    m_view->setObjectName(QStringLiteral("outlineView"));
    m_dataSource = new OutlineViewDataSource(m_view);
    m_dataSource->setIconProvider([this](const ObjectPtr& item) { return iconForItem(item); });
    m_dataSource->setSelectedVideoClipsProvider([this] { return m_controller.selectedVideoClips(); });
    m_dataSource->setImportStarter(
        [this](const std::shared_ptr<RQVideoTape>& tape, const QStringList& paths) {
            m_controller.importFilesIntoTape(tape, paths);
            return true;
        });
    m_dataSource->setMasterCatalog(controller.masterCatalog());
    m_view->setDataSource(m_dataSource);
    m_view->setOutlineDelegate(this);
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Base, Prefs::sharedPrefs().tableViewBackgroundColor());
    m_view->setPalette(palette);

    // The view gets its selection model together with its model, so this connection has to come
    // after setDataSource. Made earlier, it would not watch the selection the user changes.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RQSourceOutline::outlineViewSelectionDidChange);
    connect(m_view, &QTreeView::expanded, this, &RQSourceOutline::saveExpandedItems);
    connect(m_view, &QTreeView::collapsed, this, &RQSourceOutline::saveExpandedItems);
    restoreExpandedItems();
}

RQSourceOutline::~RQSourceOutline()
{
    // The view belongs to the layout that took it and may already be gone, in which case the
    // guarded pointer is null. A view that lives on must not keep calling this delegate.
    if (m_view)
        m_view->setOutlineDelegate(nullptr);
}

QIcon RQSourceOutline::iconForItem(const ObjectPtr& item) const
{
    if (auto tape = as<RQVideoTape>(item)) {
        if (tape->internalTapeType() == RQVideoTape::DVDType)
            return m_controller.dvdImage();
        return tape->isEditable() ? m_controller.tapeImage() : m_controller.tapeLockedImage();
    }
    // A smart group is a clip container too, so it has to be tested before the plain container
    // test below, or it would get the ordinary group icon.
    if (isSmartGroup(item))
        return m_controller.smartGroupImage();
    if (auto tapeGroup = as<RQVideoSourceGroup>(item))
        return tapeGroup->isOnRemovableMedia() ? m_controller.dvdImage() : m_controller.tapeGroupImage();
    if (as<RQVideoClipContainer>(item))
        return m_controller.groupImage();
    if (RQOutlineTopLevelItem::isRoot(item, RQOutlineTopLevelItem::Root::Tapes))
        return m_controller.tapeImage();
    if (RQOutlineTopLevelItem::isRoot(item, RQOutlineTopLevelItem::Root::Groups))
        return m_controller.groupImage();
    return {};
}

// --- RQOutline

ObjectPtr RQSourceOutline::itemAtRow(int row) const
{
    return m_dataSource->itemForIndex(m_view->indexAtRow(row));
}

int RQSourceOutline::rowForItem(const ObjectPtr& item) const
{
    // An item under a collapsed parent has an index but no visible row, so the answer is -1
    // although the item exists.
    return m_view->rowForIndex(m_dataSource->indexForItem(item));
}

bool RQSourceOutline::isItemExpanded(const ObjectPtr& item) const
{
    const QModelIndex index = m_dataSource->indexForItem(item);
    return index.isValid() && m_view->isExpanded(index);
}

void RQSourceOutline::expandItem(const ObjectPtr& item)
{
    const QModelIndex index = m_dataSource->indexForItem(item);
    if (index.isValid())
        m_view->expand(index);
}

void RQSourceOutline::reloadData()
{
    m_dataSource->reloadData();
}

void RQSourceOutline::reloadItem(const ObjectPtr& item, bool)
{
    // The mirror answers rows for children only as the catalog has them, so
    // a row is always reloaded with what lies below it.
    m_dataSource->reloadItem(item);
}

void RQSourceOutline::scrollRowToVisible(int row)
{
    const QModelIndex index = m_view->indexAtRow(row);
    if (index.isValid())
        m_view->scrollTo(index);
}

// --- Delegate work

void RQSourceOutline::outlineViewSelectionDidChange()
{
    // The containers are searched before the controller hears of the change, so what it shows next
    // already reflects the search. Without criteria the containers are left alone.
    if (const auto criteria = m_controller.currentSearchCriteria()) {
        for (const auto& container : m_controller.selectedVideoClipContainers())
            container->searchClipsUsingSearchCriteria(criteria);
    }
    m_controller.outlineSelectionDidChange();
}

void RQSourceOutline::didClickOnSelectedItem(RQVideoSourceOutlineView&, const ObjectPtr&)
{
    // Clicking the row that is already selected changes no selection and sends no signal, so the
    // same work is started by hand.
    outlineViewSelectionDidChange();
}

bool RQSourceOutline::deleteIsEnabled() const
{
    // A selected tape group settles the answer alone; the containers are looked at only when there
    // is none.
    if (const auto group = m_controller.selectedVideoSourceGroup())
        return !group->isDefaultUngroupedGroup() && !group->isOnRemovableMedia();
    const RQVideoClipContainerList containers = m_controller.selectedVideoClipContainers();
    return containers.size() == 1 && containers.front()->isEditable();
}

bool RQSourceOutline::handleKeyDownEvent(RQVideoSourceOutlineView&, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Delete && event->key() != Qt::Key_Backspace)
        return false;
    const auto group = m_controller.selectedVideoSourceGroup();
    const bool ungrouped = group && group->isDefaultUngroupedGroup(); // the sheet says why it stays
    if (!(ungrouped || deleteIsEnabled()))
        return false;
    // The controller's answer goes back to the view: true consumes the key, false lets the view
    // handle it as usual.
    return m_controller.deleteSelectedOutlineItem();
}

bool RQSourceOutline::shouldEditTableColumn(RQVideoSourceOutlineView& view, const ObjectPtr& item,
                                            const QEvent* trigger)
{
    if (!item || RQOutlineTopLevelItem::isTopLevelItem(item))
        return false;
    if (isSmartGroup(item)) {
        // The trigger is null when editing does not start from an event. Only a double click is
        // cast to a mouse event, so other triggers go straight to name editing.
        const auto* mouse = trigger && trigger->type() == QEvent::MouseButtonDblClick
                                ? static_cast<const QMouseEvent*>(trigger)
                                : nullptr;
        if (mouse && mouse->button() == Qt::LeftButton) {
            // The click comes in viewport coordinates, while the icon area is measured from the
            // view's own left edge. At x = 54 the smart group editor opens; at 55 the name is
            // edited in place.
            const QPoint inView = view.viewport()->mapTo(&view, mouse->position().toPoint());
            if (inView.x() < kSmartGroupIconAreaWidth) {
                // The editor opens on the next pass of the event loop, after the view has finished
                // with the double click. Passing this object as context drops the call if the
                // outline is destroyed first.
                QTimer::singleShot(0, this, [this] { m_controller.editSmartGroup(); });
                return false;
            }
        }
        return true;
    }
    if (auto tapeGroup = as<RQVideoSourceGroup>(item))
        return !tapeGroup->isDefaultUngroupedGroup();
    if (auto container = as<RQVideoClipContainer>(item))
        return container->isEditable();
    return true;
}

void RQSourceOutline::deleteOriginalCapturedClips()
{
    m_controller.deleteOriginalCapturedClips();
}

// --- Expanded items

void RQSourceOutline::saveExpandedItems()
{
    // Restoring expands rows one by one, and each expansion signals here. Saving then would
    // overwrite the stored list with a half-open tree.
    if (m_restoringExpansion)
        return;
    QStringList texts;
    // Parents come before their children, so restoring in order reopens the tree.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < m_dataSource->rowCount(parent); ++row) {
            const QModelIndex index = m_dataSource->index(row, 0, parent);
            // Nothing below a collapsed row is visited, so rows left open inside it are not
            // remembered.
            if (!m_view->isExpanded(index))
                continue;
            // An open item without a persistent text is left out, but its children are still
            // walked.
            const QString text = m_dataSource->persistentObjectForItem(m_dataSource->itemForIndex(index));
            if (!text.isEmpty())
                texts << text;
            walk(index);
        }
    };
    walk({});
    platform::UserDefaults::standardUserDefaults().setObject(texts, kExpandedItemsKey);
}

void RQSourceOutline::restoreExpandedItems()
{
    const QVariantList saved =
        platform::UserDefaults::standardUserDefaults().objectForKey(kExpandedItemsKey).toList();
    m_restoringExpansion = true;
    for (const QVariant& text : saved) {
        // A stored text that no longer finds an item is skipped. It stays in the defaults until
        // the next expand or collapse writes the list anew.
        if (const ObjectPtr item = m_dataSource->itemForPersistentObject(text))
            expandItem(item);
    }
    m_restoringExpansion = false;
}

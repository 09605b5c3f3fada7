// The main window controller's hub work: the outline selection, the choice of
// the clip-area controller, the clip selection, the model notices and finding
// a clip from its metadata file.
#include "app/shell/MainWindowController.h"

#include "app/cliparea/MultiVideoClipViewController.h"
#include "app/cliparea/RQClipContainerClipViewController.h"
#include "app/cliparea/RQMessageClipViewController.h"
#include "app/cliparea/RQMovieViewerClipViewController.h"
#include "app/cliparea/RQPlaceholderClipViewController.h"
#include "app/cliparea/RQVideoTapeClipViewController.h"
#include "app/outline/RQOutline.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQNonTapeClipGroup.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/search/RQSmartClipGroup.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "catalog/support/RQStorageProblem.h"
#include "panels/inspector/RQInspectorController.h"
#include "platform/Assert.h"
#include "platform/Localization.h"
#include "widgets/RQAlertService.h"

#include <QDebug>
#include <QSlider>
#include <QStackedWidget>

#include <algorithm>

using platform::as;
using platform::ObjectPtr;

namespace {

// The outline works with ObjectPtr while the containers come as RQVideoClipContainerPtr. The
// dynamic cast crosses over and gives null for a null container or one that isn't a
// platform::Object, which is why expandIfClosed tests its argument.
ObjectPtr asObject(const RQVideoClipContainerPtr& container)
{
    return std::dynamic_pointer_cast<platform::Object>(container);
}

// A type that is missing, or held as something other than a string, comes back as an empty
// QString, so the handlers can compare the result without checking the user info themselves.
QString changeTypeOf(const platform::Notification& notice)
{
    const QVariant type = notice.userInfo.value(RQChangeType::Key);
    return type.typeId() == QMetaType::QString ? type.toString() : QString();
}

// The objects a notice speaks for: a notice delivered from a queue stands for
// every object that queued it during the pass.
std::vector<ObjectPtr> sendersOf(const platform::Notification& notice)
{
    // The queued list is looked at first because it can name several objects where notice.object
    // names one. If two tapes queue a change in one pass, both are returned; a notice with just an
    // object gives a list of one, and one with neither gives an empty list, so the handlers' loops
    // do nothing.
    if (!notice.postingObjects.empty())
        return notice.postingObjects;
    if (notice.object)
        return {notice.object};
    return {};
}

} // namespace

// --- Outline selection

std::vector<ObjectPtr> MainWindowController::selectedOutlineItems() const
{
    // Rows without an item are left out, so the list can be shorter than selectedRows(). Without
    // an outline it is empty.
    std::vector<ObjectPtr> items;
    if (!m_outline)
        return items;
    for (int row : m_outline->selectedRows()) {
        if (ObjectPtr item = m_outline->itemAtRow(row))
            items.push_back(std::move(item));
    }
    return items;
}

bool MainWindowController::isTopLevelTapesSelected() const
{
    // This goes by selectedRow() and doesn't count the selected rows, unlike
    // singleSelectedObjectInOutline(). A negative row means no selection and must be ruled out
    // before an item is fetched with it.
    return m_outline && m_outline->selectedRow() >= 0 &&
           RQOutlineTopLevelItem::isRoot(m_outline->itemAtRow(m_outline->selectedRow()),
                                         RQOutlineTopLevelItem::Root::Tapes);
}

bool MainWindowController::isTopLevelGroupsSelected() const
{
    return m_outline && m_outline->selectedRow() >= 0 &&
           RQOutlineTopLevelItem::isRoot(m_outline->itemAtRow(m_outline->selectedRow()),
                                         RQOutlineTopLevelItem::Root::Groups);
}

ObjectPtr MainWindowController::singleSelectedObjectInOutline() const
{
    if (!m_outline)
        return nullptr;
    // Exactly one selected row gives an item; none or several give null. The typed accessors below
    // cast this result, so they speak for a single selection: with two rows selected they have no
    // object to cast, while selectedVideoClipContainers() still lists the containers among the
    // rows.
    const std::vector<int> rows = m_outline->selectedRows();
    return rows.size() == 1 ? m_outline->itemAtRow(rows.front()) : nullptr;
}

std::shared_ptr<RQVideoSource> MainWindowController::selectedVideoSource() const
{
    return as<RQVideoSource>(singleSelectedObjectInOutline());
}

std::shared_ptr<RQClipGroup> MainWindowController::selectedClipGroup() const
{
    return as<RQClipGroup>(singleSelectedObjectInOutline());
}

std::shared_ptr<RQSmartClipGroup> MainWindowController::selectedSmartClipGroup() const
{
    return as<RQSmartClipGroup>(singleSelectedObjectInOutline());
}

std::shared_ptr<RQNonTapeClipGroup> MainWindowController::selectedNonTapeClipGroup() const
{
    return as<RQNonTapeClipGroup>(singleSelectedObjectInOutline());
}

std::shared_ptr<RQVideoSourceGroup> MainWindowController::selectedVideoSourceGroup() const
{
    return as<RQVideoSourceGroup>(singleSelectedObjectInOutline());
}

std::shared_ptr<RQVideoSource>
MainWindowController::selectedVideoSourceOrVideoSourceOfSelectedClipGroup() const
{
    if (auto tape = selectedVideoSource())
        return tape;
    // A group inside a tape leads up to it through its root container. If that root is not an
    // RQVideoSource, the cast gives null and the caller gets no tape.
    if (auto group = selectedClipGroup())
        return std::dynamic_pointer_cast<RQVideoSource>(group->rootVideoClipContainer());
    return nullptr;
}

RQVideoClipContainerList MainWindowController::selectedVideoClipContainers() const
{
    RQVideoClipContainerList containers;
    for (const ObjectPtr& item : selectedOutlineItems()) {
        // Items that aren't clip containers are dropped silently. A result shorter than
        // selectedOutlineItems() therefore means a mixed selection, and
        // chooseAndSetupCurrentClipViewController() compares the two sizes to find that out.
        if (auto container = as<RQVideoClipContainer>(item))
            containers.push_back(std::move(container));
    }
    return containers;
}

std::vector<std::shared_ptr<RQVideoTape>> MainWindowController::selectedVideoTapes() const
{
    std::vector<std::shared_ptr<RQVideoTape>> tapes;
    for (const auto& container : selectedVideoClipContainers()) {
        if (auto tape = std::dynamic_pointer_cast<RQVideoTape>(container))
            tapes.push_back(std::move(tape));
    }
    return tapes;
}

std::vector<std::shared_ptr<RQVideoTape>> MainWindowController::allVideoTapes() const
{
    return m_masterCatalog ? m_masterCatalog->allVideoTapes() : std::vector<std::shared_ptr<RQVideoTape>>();
}

// --- Outline maintenance

void MainWindowController::reloadOutline()
{
    if (m_outline)
        m_outline->reloadData();
}

void MainWindowController::reloadItemIfItHasRow(const ObjectPtr& item, bool childrenWhenExpanded)
{
    // A negative row means the outline isn't showing the item, for instance because its parent is
    // closed, so there is nothing to refresh. The children are reloaded only if the caller asks
    // for it and the item is open.
    if (!m_outline || !item || m_outline->rowForItem(item) < 0)
        return;
    m_outline->reloadItem(item, childrenWhenExpanded && m_outline->isItemExpanded(item));
}

void MainWindowController::updateClipContainerInOutline(const ObjectPtr& container)
{
    reloadItemIfItHasRow(container, true);
}

void MainWindowController::scrollClipContainerToVisible(const ObjectPtr& container)
{
    // The lookup can open closed parents and reload the outline, so this does more than scroll. It
    // returns -1 when there is no outline, so the row test below also covers the use of m_outline.
    const int row = findRowForOutlineItem(container);
    if (row >= 0)
        m_outline->scrollRowToVisible(row);
}

void MainWindowController::selectItemInOutline(const ObjectPtr& item)
{
    selectOutlineRowAlone(findRowForOutlineItem(item));
}

void MainWindowController::selectOutlineRowAlone(int row)
{
    if (!m_outline || row < 0)
        return;
    // Selecting the row that already is the selected one changes nothing in
    // the outline, so a multi-selection is cleared first to end with the row alone.
    if (m_outline->selectedRow() == row && m_outline->selectedRows().size() > 1)
        m_outline->deselectAll();
    m_outline->selectRow(row, false);
    m_outline->scrollRowToVisible(row);
}

// The containers above the item, outermost first; a tape's (or a tape's
// group's) chain starts with the tape's group, whose row must be open for the
// tape to have one.
std::vector<ObjectPtr> MainWindowController::ancestorsOf(const ObjectPtr& item) const
{
    std::vector<ObjectPtr> ancestors;
    auto container = as<RQVideoClipContainer>(item);
    RQVideoClipContainerPtr outermost = container;
    // The walk climbs from the item and puts each parent in front, which gives the outermost-first
    // order. For a group in tape T, whose tape group is S, the loop yields {T} and the step after
    // it makes {S, T}. The item itself is not in the list. For a tape without a parent, outermost
    // is the tape and the result is {S}.
    for (auto parent = container ? container->parentVideoClipContainer() : nullptr; parent;
         parent = parent->parentVideoClipContainer()) {
        ancestors.insert(ancestors.begin(), asObject(parent));
        outermost = parent;
    }
    if (auto tape = std::dynamic_pointer_cast<RQVideoSource>(outermost); tape && m_masterCatalog) {
        if (auto group = m_masterCatalog->videoSourceGroupContainingVideoSource(tape))
            ancestors.insert(ancestors.begin(), group);
    }
    return ancestors;
}

int MainWindowController::findRowForOutlineItem(const ObjectPtr& item)
{
    // The row is looked up up to three times with growing effort: in the outline as it stands,
    // after opening the closed parents, and after a full reload for an item the outline doesn't
    // know yet. Opening and reloading can shift rows, so a row number fetched before this call
    // must not be used after it.
    if (!m_outline || !item)
        return -1;
    int row = m_outline->rowForItem(item);
    if (row >= 0)
        return row;
    const auto expandIfClosed = [this](const ObjectPtr& ancestor) {
        if (ancestor && !m_outline->isItemExpanded(ancestor))
            m_outline->expandItem(ancestor);
    };
    const auto container = as<RQVideoClipContainer>(item);
    // The kinds are tested from the particular to the general. A tape can be a clip container too,
    // as the cast in ancestorsOf() shows, so its branch stands before the one for plain
    // containers.
    const auto& topLevelGroups = m_masterCatalog->nonTapeClipGroups();
    if (container &&
        std::find(topLevelGroups.begin(), topLevelGroups.end(), container) != topLevelGroups.end()) {
        expandIfClosed(RQOutlineTopLevelItem::groups());
    } else if (auto tape = as<RQVideoSource>(item)) {
        auto group = m_masterCatalog->videoSourceGroupContainingVideoSource(tape);
        RQ_ASSERT(group, "The video source needs to be in some kind of group.");
        // Parents are opened from the outside in, since the tape group has no row until the Tapes
        // root is open, and the tape has none until its group is.
        expandIfClosed(RQOutlineTopLevelItem::tapes());
        expandIfClosed(group);
    } else if (as<RQVideoSourceGroup>(item)) {
        expandIfClosed(RQOutlineTopLevelItem::tapes());
    } else if (container) {
        expandIfClosed(container->isNonTapeGroup() ? ObjectPtr(RQOutlineTopLevelItem::groups())
                                                   : ObjectPtr(RQOutlineTopLevelItem::tapes()));
        for (const ObjectPtr& ancestor : ancestorsOf(item))
            expandIfClosed(ancestor);
    }
    row = m_outline->rowForItem(item);
    if (row >= 0)
        return row;
    // The chain is worked out before the reload and its closed members are opened again
    // afterwards, outermost first. The last lookup can still fail, so callers must check for a
    // negative row.
    const std::vector<ObjectPtr> ancestors = ancestorsOf(item);
    m_outline->reloadData();
    for (const ObjectPtr& ancestor : ancestors)
        expandIfClosed(ancestor);
    return m_outline->rowForItem(item);
}

void MainWindowController::outlineSelectionDidChange()
{
    // The clips picked under the old selection are dropped first. Then the clip area gets the
    // controller that fits the new selection, and that controller is told of the change. The
    // separate call is needed because setupClipViewController() returns early when the controller
    // stays the same, as it can when going from one tape to another. The commands are validated
    // last, against the finished state.
    resetSelectedVideoClips();
    chooseAndSetupCurrentClipViewController();
    updateClipViewWithNewClipContainer();
    validateCommands();
}

// --- Clip area

RQClipAreaControllers MainWindowController::makeClipAreaControllers()
{
    RQClipAreaControllers made;
    made.multiContainer = std::make_unique<MultiVideoClipViewController>();
    made.videoTapes = std::make_unique<RQVideoTapeClipViewController>();
    made.clipContainers = std::make_unique<RQClipContainerClipViewController>();
    made.message = std::make_unique<RQMessageClipViewController>();
    auto viewer = std::make_unique<RQMovieViewerClipViewController>();
    // The handler keeps a plain pointer to this controller, so it must not be called once the
    // controller is gone. It is set while the viewer is still held by its own type, before the
    // move into the struct.
    viewer->closeHandler = [this](const RQVideoClipList& clips, const RQVideoClipContainerPtr& container) {
        closeMovieViewerAndSelectClips(clips, container);
    };
    made.movieViewer = std::move(viewer);
    return made;
}

void MainWindowController::createClipViewControllers()
{
    RQClipAreaControllers made = makeClipAreaControllers();
    // An empty slot is filled with a placeholder, so the five members are non-null once this
    // method has run, and the setup code can use them without checks. The movie viewer's slot may
    // thus hold something else than a movie viewer, which openMovieViewerForVideoClips() allows
    // for with a dynamic cast.
    const auto orPlaceholder = [](std::unique_ptr<RQClipViewController> controller) {
        return controller ? std::move(controller) : std::make_unique<RQPlaceholderClipViewController>();
    };
    m_multiContainerClipViewController = orPlaceholder(std::move(made.multiContainer));
    m_videoTapeClipViewController = orPlaceholder(std::move(made.videoTapes));
    m_clipContainerClipViewController = orPlaceholder(std::move(made.clipContainers));
    m_movieViewerClipViewController = orPlaceholder(std::move(made.movieViewer));
    m_messageClipViewController = orPlaceholder(std::move(made.message));
}

void MainWindowController::chooseAndSetupCurrentClipViewController()
{
    // A null controller here means that createClipViewControllers() hasn't run yet, so there is
    // nothing to choose from.
    if (!m_videoTapeClipViewController)
        return;
    const std::vector<ObjectPtr> items = selectedOutlineItems();
    const RQVideoClipContainerList containers = selectedVideoClipContainers();
    const ObjectPtr single = items.size() == 1 ? items.front() : nullptr;
    if (RQOutlineTopLevelItem::isRoot(single, RQOutlineTopLevelItem::Root::Tapes)) {
        // The list is handed over before the setup call and regardless of whether this controller
        // is already shown. That is how a repeated choice, for example after a tape group is
        // mounted, brings the view a fresh list even though setupClipViewController() then does
        // nothing.
        m_videoTapeClipViewController->setVideoTapes(m_masterCatalog->videoSources());
        setupClipViewController(m_videoTapeClipViewController.get());
    } else if (RQOutlineTopLevelItem::isRoot(single, RQOutlineTopLevelItem::Root::Groups)) {
        m_clipContainerClipViewController->setClipContainers(m_masterCatalog->nonTapeClipGroups());
        setupClipViewController(m_clipContainerClipViewController.get());
    } else if (auto tapeGroup = as<RQVideoSourceGroup>(single)) {
        m_videoTapeClipViewController->setVideoTapes(tapeGroup->videoSources());
        setupClipViewController(m_videoTapeClipViewController.get());
    } else if (items.size() == containers.size()) {
        // The sizes are equal when the whole selection consists of clip containers. Two tapes give
        // 2 and 2 and come here, and so does an empty selection with 0 and 0. Two items of which
        // one isn't a container give 2 and 1 and lead to the message below.
        setupClipViewController(m_multiContainerClipViewController.get());
    } else {
        displayMessageViewerWithMessage(platform::tr("Multiple Selected Items"));
    }
}

void MainWindowController::setupClipViewController(RQClipViewController* controller)
{
    // Null is accepted and changes nothing. closeMovieViewerAndSelectClips() depends on this when
    // no earlier controller was recorded.
    if (!controller || controller == m_currentClipViewController)
        return;
    RQClipViewController* outgoing = m_currentClipViewController;
    if (outgoing)
        outgoing->viewWillBeSwappedOut();
    QWidget* view = controller->clipViewForDisplay();
    controller->setClipContainerHolder(this);
    controller->viewWillBeSwappedIn();
    // The stack keeps only the shown view; the others go back to their controllers.
    while (m_clipSwapView->count() > 0) {
        QWidget* old = m_clipSwapView->widget(0);
        m_clipSwapView->removeWidget(old);
        // removeWidget() takes the view out of the stack's layout but leaves the stack as its
        // parent. Without this line the stack would still own the view and delete it along with
        // itself.
        old->setParent(nullptr);
    }
    if (view) {
        m_clipSwapView->addWidget(view);
        m_clipSwapView->setCurrentWidget(view);
    }
    controller->viewDidSwapIn();
    m_imageSizeSlider->setEnabled(controller->wantsControlOfImageSizeSlider());
    // The way back is recorded when the movie viewer comes in. The outgoing controller can't be
    // the viewer itself, because that case returned at the top; it is null if nothing was shown
    // before.
    if (controller == m_movieViewerClipViewController.get())
        m_lastClipViewController = outgoing;
    // The member changes only after the swap hooks have run. If the incoming controller reports a
    // clip selection from one of them, setSelectedVideoClips() doesn't store it, because that
    // controller isn't the current one yet.
    m_currentClipViewController = controller;
    // What the clip area can do (split a played clip) changed with it.
    validateCommands();
}

void MainWindowController::displayMessageViewerWithMessage(const QString& message)
{
    // The text is set first, so it also changes when the message view is already on screen and the
    // setup call has nothing to do.
    m_messageClipViewController->setMessage(message);
    setupClipViewController(m_messageClipViewController.get());
}

void MainWindowController::updateClipViewWithNewClipContainer()
{
    if (m_currentClipViewController)
        m_currentClipViewController->outlineSelectionHasChanged();
}

void MainWindowController::updateClipView()
{
    // For use when the same containers stay selected but their contents have changed; a new
    // outline selection goes through updateClipViewWithNewClipContainer() instead.
    if (m_currentClipViewController)
        m_currentClipViewController->outlineSelectionContentsHaveChanged();
}

void MainWindowController::openMovieViewerForVideoClips(const RQVideoClipList& clips,
                                                        const RQVideoClipContainerPtr& container)
{
    // The caller hands over the clip area's selection.
    auto* viewer = dynamic_cast<RQMovieViewerClipViewController*>(m_movieViewerClipViewController.get());
    // An empty list stands for the clips now selected in the clip area.
    const RQVideoClipList chosen = clips.empty() ? selectedVideoClips() : clips;
    // If openClips() returns false, the clip area stays as it is. When the slot holds a
    // placeholder, the cast gives null, the opening step is skipped and the placeholder is swapped
    // in.
    if (viewer && !viewer->openClips(chosen, container, false, false))
        return;
    setupClipViewController(m_movieViewerClipViewController.get());
}

void MainWindowController::closeMovieViewerAndSelectClips(const RQVideoClipList& clips,
                                                          const RQVideoClipContainerPtr& container)
{
    // The earlier view is put back, told to refresh because its contents may have changed while
    // the viewer was up, and only then asked to select the clips.
    setupClipViewController(m_lastClipViewController);
    updateClipView();
    if (m_currentClipViewController)
        m_currentClipViewController->selectVideoClips(clips, container);
}

// --- Clip selection and the inspector

void MainWindowController::setSelectedVideoClips(const RQVideoClipList& clips,
                                                 RQClipViewController* controller)
{
    // A selection is accepted only from the controller now shown, so a view that has been swapped
    // out can't replace it. The inspector is refreshed either way, since it takes its objects from
    // the current state and not from the arguments.
    if (controller && controller == m_currentClipViewController) {
        m_selectedVideoClips = clips;
        platform::NotificationCenter::defaultCenter().post(selectionDidChangeNotification(),
                                                           m_selectionNoticeSender);
        validateCommands();
    }
    updateInspector();
}

void MainWindowController::resetSelectedVideoClips()
{
    // The list is emptied before the notice goes out, so a listener that asks for the selection
    // finds it empty. Commands are not validated here; outlineSelectionDidChange() does that after
    // its remaining steps.
    m_selectedVideoClips.clear();
    platform::NotificationCenter::defaultCenter().post(selectionDidChangeNotification(),
                                                       m_selectionNoticeSender);
    updateInspector();
}

void MainWindowController::updateInspector()
{
    // The inspector follows the application's main window, so this controller leaves it alone
    // while its own window isn't that one.
    if (!isMainWindowOfApplication())
        return;
    if (RQInspector* inspector = existingInspector())
        inspector->inspectObjects(objectsToInspect(), QString());
}

std::vector<ObjectPtr> MainWindowController::objectsToInspect() const
{
    std::vector<ObjectPtr> fromController;
    // The sources are tried in order of precedence: what the current controller offers, then the
    // selected clips, then the single outline item. With a tape selected and two of its clips
    // picked, a controller that offers nothing itself leads to the two clips being inspected, not
    // the tape.
    if (m_currentClipViewController)
        fromController = m_currentClipViewController->objectsToInspect();
    if (!fromController.empty())
        return fromController;
    if (!m_selectedVideoClips.empty())
        return std::vector<ObjectPtr>(m_selectedVideoClips.begin(), m_selectedVideoClips.end());
    const ObjectPtr single[] = {selectedClipGroup(), selectedVideoSource(), selectedSmartClipGroup(),
                                selectedVideoSourceGroup()};
    for (const ObjectPtr& object : single) {
        if (object)
            return {object};
    }
    return fromController;
}

// --- Model notices

void MainWindowController::observeModelNotices()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto observe = [&](const QString& name,
                             void (MainWindowController::*reaction)(const platform::Notification&),
                             const ObjectPtr& object = nullptr) {
        // The callback holds this controller as a plain pointer and calls the member function it
        // was given. The results of addObserver() are collected in m_observers.
        m_observers.push_back(center.addObserver(
            name, [this, reaction](const platform::Notification& notice) { (this->*reaction)(notice); },
            object));
    };
    // The catalog is read at this moment, so m_masterCatalog must be set before this method is
    // called. The model notices further down are registered without an object, and their handlers
    // sort out the senders through sendersOf().
    observe(RQNotice::MasterCatalogDidChange, &MainWindowController::masterCatalogDidChange, m_masterCatalog);
    // This one is registered by hand because its reaction takes no notice, so it doesn't fit the
    // member pointer that observe expects.
    m_observers.push_back(center.addObserver(
        RQMasterCatalog::CatalogLocationDidChangeNotification,
        [this](const platform::Notification&) { masterCatalogDidChangeLocation(); }, m_masterCatalog));
    observe(RQNotice::VideoSourceDidChange, &MainWindowController::videoSourceDidChange);
    observe(RQNotice::VideoSourceGroupDidChange, &MainWindowController::videoSourceGroupDidChange);
    observe(RQNotice::ClipGroupDidChange, &MainWindowController::clipGroupDidChange);
    observe(RQNotice::SmartClipGroupDidChange, &MainWindowController::smartClipGroupDidChange);
    observe(RQNotice::NonTapeClipGroupDidChange, &MainWindowController::nonTapeClipGroupDidChange);
}

void MainWindowController::observeStorageProblems()
{
    m_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        RQStorageProblem::StorageProblemNotification, [this](const platform::Notification& notice) {
            storageProblemReported(notice.userInfo.value(RQStorageProblem::MessageKey).toString());
        }));
}

void MainWindowController::storageProblemReported(const QString& message)
{
    // Problems are gathered and shown together. If A, B and A are reported in one pass of the
    // event loop, A queues the alert, B joins the list and the second A is dropped, so one sheet
    // shows two paragraphs.
    if (!m_storageProblems.contains(message))
        m_storageProblems.append(message);
    if (m_storageProblems.size() == 1)
        QMetaObject::invokeMethod(
            this, [this] { showStorageProblems(); }, Qt::QueuedConnection);
}

void MainWindowController::showStorageProblems()
{
    // The same first message reported twice leaves the list at size 1 both times and queues two
    // calls. The first call empties the list, and the second ends here.
    if (m_storageProblems.isEmpty())
        return;
    RQAlert alert;
    alert.title = platform::tr("There is a problem with the catalog's files");
    alert.message = m_storageProblems.join(QStringLiteral("\n\n"));
    alert.style = RQAlert::Style::Warning;
    // The list is emptied before the sheet opens, so a problem reported while it is up starts a
    // new batch and queues an alert of its own.
    m_storageProblems.clear();
    RQAlertService::shared().beginSheet(alert, m_window, [](int) {});
}

void MainWindowController::masterCatalogDidChange(const platform::Notification& notice)
{
    reloadOutline();
    const QString type = changeTypeOf(notice);
    // Mounting or unmounting calls for a new choice of controller, which also passes on fresh tape
    // lists. Other changes just refresh the controller already shown.
    if (type == RQChangeType::TapeGroupUnmounted || type == RQChangeType::TapeGroupMounted)
        chooseAndSetupCurrentClipViewController();
    else
        updateClipView();
}

void MainWindowController::masterCatalogDidChangeLocation()
{
    if (m_outline)
        selectOutlineRowAlone(m_outline->rowForItem(RQOutlineTopLevelItem::tapes()));
    // Selecting a row that is already selected changes nothing in the outline, so the choice is
    // made here explicitly to give the view the tapes of the new location.
    chooseAndSetupCurrentClipViewController();
}

void MainWindowController::videoSourceDidChange(const platform::Notification& notice)
{
    const QString type = changeTypeOf(notice);
    if (type == RQChangeType::ClipContainerAdded) {
        // An added container is handled by reloading the whole outline, and the senders are not
        // looked at.
        reloadOutline();
        return;
    }
    const auto selected = selectedVideoSource();
    for (const ObjectPtr& tape : sendersOf(notice)) {
        // An added clip concerns the clip area, and just when its tape is the single selected
        // item. Other changes refresh the tape's row, with its children if it is open.
        if (type == RQChangeType::ClipAdded) {
            if (selected && tape == selected)
                updateClipView();
        } else {
            reloadItemIfItHasRow(tape, true);
        }
    }
}

void MainWindowController::videoSourceGroupDidChange(const platform::Notification& notice)
{
    const auto selected = selectedVideoSourceGroup();
    const auto senders = sendersOf(notice);
    if (selected && std::find(senders.begin(), senders.end(), selected) != senders.end())
        updateClipView();
    reloadOutline();
}

void MainWindowController::clipGroupDidChange(const platform::Notification& notice)
{
    const QString type = changeTypeOf(notice);
    if (type == RQChangeType::ClipContainerAdded) {
        reloadOutline();
        return;
    }
    // Clips that come or go affect the clip area if their group is the one selected; other changes
    // go to the group's row instead.
    const bool clipsChanged =
        type == RQChangeType::ClipGroupVideoClipAdded || type == RQChangeType::ClipGroupVideoClipRemoved;
    const auto selected = selectedClipGroup();
    for (const ObjectPtr& group : sendersOf(notice)) {
        if (clipsChanged) {
            if (selected && group == selected)
                updateClipView();
        } else {
            reloadItemIfItHasRow(group, true);
        }
    }
}

void MainWindowController::smartClipGroupDidChange(const platform::Notification& notice)
{
    const auto selected = selectedSmartClipGroup();
    for (const ObjectPtr& group : sendersOf(notice)) {
        if (selected && group == selected && changeTypeOf(notice) == RQChangeType::SmartClipGroupSetNewClips)
            updateClipView();
        // The row is refreshed for whatever change was reported, without its children. The clip
        // area is refreshed only when the selected group has got new clips.
        reloadItemIfItHasRow(group, false);
    }
}

void MainWindowController::nonTapeClipGroupDidChange(const platform::Notification& notice)
{
    const QString type = changeTypeOf(notice);
    const bool clipsChanged =
        type == RQChangeType::ClipGroupVideoClipAdded || type == RQChangeType::ClipGroupVideoClipRemoved;
    const auto selected = selectedNonTapeClipGroup();
    for (const ObjectPtr& group : sendersOf(notice)) {
        if (clipsChanged) {
            if (selected && group == selected)
                updateClipView();
        } else {
            reloadItemIfItHasRow(group, true);
        }
    }
}

// --- Clip metadata files

RQVideoClipPtr
MainWindowController::findVideoClipForMetadataDict(const QVariantMap& metadata,
                                                   std::shared_ptr<RQVideoSource>* inTape) const
{
    // Both keys must be present as non-empty strings. A key of another type is turned down rather
    // than converted.
    const QVariant tapeKey = metadata.value(QStringLiteral("videoTapeUniqueKey"));
    const QVariant clipKey = metadata.value(QStringLiteral("uniqueKey"));
    if (!m_masterCatalog || tapeKey.typeId() != QMetaType::QString ||
        clipKey.typeId() != QMetaType::QString || tapeKey.toString().isEmpty() ||
        clipKey.toString().isEmpty())
        return nullptr;
    RQVideoClipPtr found;
    for (const auto& tape : m_masterCatalog->videoSources()) {
        if (tape->globallyUniqueId() != tapeKey.toString())
            continue;
        bool inThisTape = false;
        for (const auto& clip : tape->allClips()) {
            if (clip->globallyUniqueId() == clipKey.toString()) {
                // The search goes on after a match, so a later match replaces an earlier one. The
                // clip and *inTape are set together and so belong to each other. Without a match
                // *inTape is left untouched, so the caller should start with a null pointer.
                found = clip;
                inThisTape = true;
                if (inTape)
                    *inTape = tape;
            }
        }
        if (!inThisTape && !found)
            qWarning().noquote() << "found the right video tape but not the right clip? no way...";
    }
    return found;
}

bool MainWindowController::clipForClipMetadataIsInCatalog(const QVariantMap& metadata)
{
    return findVideoClipForMetadataDict(metadata) != nullptr;
}

void MainWindowController::displayClipForClipMetadata(const QVariantMap& metadata)
{
    std::shared_ptr<RQVideoSource> tape;
    const RQVideoClipPtr clip = findVideoClipForMetadataDict(metadata, &tape);
    if (!clip || !tape)
        return;
    // The tape is selected before the clip because outlineSelectionDidChange() clears the clip
    // selection; the other way round the clip would be lost.
    selectItemInOutline(tape);
    if (m_currentClipViewController)
        m_currentClipViewController->selectVideoClips({clip}, tape);
}

RQInspector* MainWindowController::existingInspector() const
{
    return RQInspectorController::existingSharedController();
}

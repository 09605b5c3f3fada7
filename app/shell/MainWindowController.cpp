/*
 * Brings up the main window with its catalog and takes both down again. init() has the interface
 * builder hand over the widgets through setOutlets(), and nibDidLoad() then opens the catalog and
 * builds the outline, clip area and toolbar on it. When the catalog's location is not available,
 * those parts are left out, but the menus, undo handling and command states are still set up. The
 * undo manager is shared with the catalog, and its state changes drive the Undo and Redo items and
 * the enabling of commands.
 */
#include "app/shell/MainWindowController.h"

#include "app/cliparea/RQPlaceholderClipViewController.h"
#include "app/outline/RQOutline.h"
#include "app/outline/RQSourceOutline.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/MainWindowInterface.h"
#include "app/shell/RQDebounceTimer.h"
#include "app/shell/RQMainToolbar.h"
#include "app/shell/RQSearchScope.h"
#include "catalog/keywords/RQKeywordHandler.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/search/RQSearchCriteria.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "catalog/support/Prefs.h"
#include "catalog/support/RQLogger.h"
#include "panels/editors/RQKeywordController.h"
#include "panels/startup/CatalogNotFoundController.h"
#include "platform/Assert.h"
#include "platform/Localization.h"
#include "platform/UndoManager.h"
#include "widgets/RQAlertService.h"
#include "widgets/RQWindowController.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

QIcon outlineIcon(const QString& name)
{
    return QIcon(QStringLiteral(":/images/%1.png").arg(name));
}

// The last activated ordinary window: panels (the inspector), dialogs and
// sheets do not take that place from it.
QPointer<QWindow>& applicationMainWindow()
{
    // A QPointer becomes null when its window is destroyed, which sends
    // isMainWindowOfApplication() to its fallback.
    static QPointer<QWindow> window;
    return window;
}

void trackApplicationMainWindow()
{
    static bool connected = false;
    // Without an application object the flag stays false, so a controller made later tries again;
    // once connected, further controllers add no second connection.
    if (connected || !qApp)
        return;
    connected = true;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* window) {
        // The focus window is null while another application is active, and keeping the old value
        // then preserves the last ordinary window.
        if (window && window->type() == Qt::Window)
            applicationMainWindow() = window;
    });
}

// Returned by reference so that sharedController() and setSharedController() can assign the
// pointer.
MainWindowController*& sharedInstance()
{
    static MainWindowController* instance = nullptr;
    return instance;
}

} // namespace

MainWindowController& MainWindowController::sharedController()
{
    // Lives as long as the process and is never destroyed: nothing is saved
    // at its end, and its window must not outlive the application object.
    // Known before its start-up runs, so a dialog of the start-up finds it.
    if (!sharedInstance()) {
        sharedInstance() = new MainWindowController;
        sharedInstance()->init();
    }
    return *sharedInstance();
}

MainWindowController* MainWindowController::existingSharedController()
{
    return sharedInstance();
}

// Replaces the pointer without deleting the controller it named before. After null, the next
// sharedController() call makes a new one.
void MainWindowController::setSharedController(MainWindowController* controller)
{
    sharedInstance() = controller;
}

MainWindowController::MainWindowController(QObject* parent)
    : QObject(parent), m_selectionNoticeSender(std::make_shared<platform::Object>())
{
    trackApplicationMainWindow();
}

MainWindowController::~MainWindowController()
{
    m_observers.clear();
    // The handler captures this, and the manager is handed out as a shared pointer that may
    // outlive the controller, so the handler has to go.
    if (m_undoManager)
        m_undoManager->setStateChangedHandler(nullptr);
    // These two are plain pointers that own nothing; they are cleared before the controllers they
    // may point to are destroyed.
    m_currentClipViewController = nullptr;
    m_lastClipViewController = nullptr;
    m_multiContainerClipViewController.reset();
    m_videoTapeClipViewController.reset();
    m_clipContainerClipViewController.reset();
    m_movieViewerClipViewController.reset();
    m_messageClipViewController.reset();
    m_toolbar.reset();
    m_outline.reset();
    // The window goes after the outline and the clip-area controllers, because the outline's
    // widget was placed in the window's layout.
    delete m_window.data();
    // Another controller may have registered itself since, and its registration must stay.
    if (RQMainWindowAccess::shared() == this)
        RQMainWindowAccess::setShared(nullptr);
}

void MainWindowController::init()
{
    RQMainWindowAccess::setShared(this);
    // On failure the rest of the start-up is skipped, so no catalog is opened and masterCatalog()
    // stays null.
    if (!buildMainWindowInterface(*this)) {
        RQLogger::appendln(QStringLiteral("Could not load MainWindow.nib.."));
        return;
    }
    nibDidLoad();
}

// Must run before nibDidLoad(), which uses the outlets. They are kept as QPointers and not owned,
// except for the window, which the destructor deletes. The zoom item is connected here and not
// stored.
void MainWindowController::setOutlets(const Outlets& outlets)
{
    m_window = outlets.window;
    m_outlinePlace = outlets.outlinePlace;
    m_clipSwapView = outlets.clipSwapView;
    m_mainSplitView = outlets.mainSplitView;
    m_tapeKeywordSplitView = outlets.tapeKeywordSplitView;
    m_imageSizeSlider = outlets.imageSizeSlider;
    m_addPopUpButton = outlets.addPopUpButton;
    m_addPopUpMenu = outlets.addPopUpMenu;
    m_newTapeGroupMenuItem = outlets.newTapeGroupMenuItem;
    m_newTapeMenuItem = outlets.newTapeMenuItem;
    m_newGroupMenuItem = outlets.newGroupMenuItem;
    m_newSmartGroupMenuItem = outlets.newSmartGroupMenuItem;
    m_undoMenuItem = outlets.undoMenuItem;
    m_redoMenuItem = outlets.redoMenuItem;
    if (outlets.zoomMenuItem)
        connect(outlets.zoomMenuItem, &QAction::triggered, this, &MainWindowController::zoom);
}

void MainWindowController::nibDidLoad()
{
    RQ_ASSERT(m_outlinePlace, "Our outlineView outlet is not connected.");
    RQ_ASSERT(m_clipSwapView, "Our clipSwapView outlet is not connected.");
    RQ_ASSERT(m_mainSplitView, "Our mainSplitView outlet is not connected.");
    RQ_ASSERT(m_tapeKeywordSplitView, "Our tapeKeywordSplitView outlet is not connected.");
    m_window->installEventFilter(this);
    RQWindowController::setWindowController(m_window, this);
    loadOutlineIcons();

    // Comes before the catalog is opened, so that problems reported while reading it are collected
    // too.
    observeStorageProblems();
    setUpCatalog();
    if (m_masterCatalog->isCatalogLocationAvailable()) {
        // The catalog's keyword store, which its clips and the keyword pane use.
        RQKeywordHandler::sharedKeywordHandlerForMasterCatalog(m_masterCatalog);
        try {
            m_masterCatalog->readFromFilesystem();
            m_masterCatalog->registerForWorkspaceNotifications();
        } catch (const platform::AssertionFailure&) {
            // Handlers are tried in order, so this one stands first to let a failed assertion
            // leave the start-up; other standard exceptions are logged and the window still comes
            // up.
            throw;
        } catch (const std::exception& error) {
            RQLogger::appendln(QStringLiteral("Failed to read the catalog from the filesystem (%1)")
                                   .arg(QString::fromUtf8(error.what())));
        }
        if (m_masterCatalog->isUsingSampleCatalog())
            m_window->setWindowTitle(
                platform::tr("[This is Reelquill's Sample Catalog. Move it out of the way and quit to "
                             "create your own catalog]"));
        observeModelNotices();

        m_outline = makeOutline();
        if (m_outline && m_outline->widget())
            m_outlinePlace->layout()->addWidget(m_outline->widget());
        createClipViewControllers();
        registerContextMenus();
        chooseAndSetupCurrentClipViewController();
        RQKeywordController::installInMainWindow(*this);

        const Prefs& prefs = Prefs::sharedPrefs();
        // The stored pair is normalized before use, and both members are set before setupToolbar()
        // builds the search field's menu.
        const RQSearchScope scope = RQSearchScope::normalized(prefs.searchType(), prefs.searchSubType());
        m_searchType = scope.type;
        m_searchSubType = scope.subType;
        setupToolbar();
        updateClipViewWithNewClipContainer();
        // Connected inside this branch, so quitting without an available catalog location removes
        // no flagged files.
        connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindowController::appWillTerminate);
    }

    m_imageSizeSlider->setValue(Prefs::sharedPrefs().displayClipImageSize().width());
    m_addPopUpButton->setMenu(m_addPopUpMenu);
    m_newTapeGroupMenuItem->setIcon(m_tapeGroupImage);
    m_newTapeMenuItem->setIcon(m_tapeImage);
    m_newGroupMenuItem->setIcon(m_groupImage);
    m_newSmartGroupMenuItem->setIcon(m_smartGroupImage);

    connectCatalogCommands();
    // setUpCatalog() has already created this manager; the handler is added once the menu items
    // and commands exist.
    undoManager()->setStateChangedHandler([this] {
        updateUndoMenuItems();
        validateCommands();
    });
    // The handler runs on later changes, so the initial state is set by hand.
    updateUndoMenuItems();
    validateCommands();
}

// Leaves m_masterCatalog set on every normal return, but on the quit path the catalog's folder is
// not created, and nibDidLoad() then finds the location unavailable. If the drive exception
// arrives while the location is available, no dialog appears and set-up continues.
void MainWindowController::setUpCatalog()
{
    RQMasterCatalog::registerArchiveClasses();
    m_masterCatalog = RQMasterCatalog::create();
    try {
        m_masterCatalog->checkForRemovableDriveNotMounted();
    } catch (const RQCatalogOnRemovableDriveNotMountedException&) {
        if (!m_masterCatalog->isCatalogLocationAvailable()) {
            // Quit leaves the catalog where it is: making its folder now
            // would put an empty catalog in the missing volume's place on
            // the system disk, which the next launch would take for the volume.
            if (!runCatalogNotFound()) {
                m_masterCatalog->setUndoManager(undoManager());
                return;
            }
            // The dialog returned true, so the catalog is told of the new location before anything
            // is created there.
            m_masterCatalog->catalogLocationWasChanged();
        }
    }
    m_masterCatalog->createAndSetupCatalog();
    m_masterCatalog->setUndoManager(undoManager());
}

// Returns the dialog's answer, where setUpCatalog() takes false as quitting. The callback asks the
// application delegate to terminate, if there is one.
bool MainWindowController::runCatalogNotFound()
{
    CatalogNotFoundController dialog([] {
        if (AppDelegate* delegate = AppDelegate::current())
            delegate->terminate();
    });
    return dialog.displayWindow();
}

std::shared_ptr<platform::UndoManager> MainWindowController::undoManager()
{
    // Made on demand because setUpCatalog() needs it before nibDidLoad() attaches the handler.
    if (!m_undoManager) {
        m_undoManager = std::make_shared<platform::UndoManager>();
        m_undoManager->setLevelsOfUndo(10);
    }
    return m_undoManager;
}

void MainWindowController::updateUndoMenuItems()
{
    // Both items are needed: if either is missing, neither is updated.
    if (!m_undoMenuItem || !m_redoMenuItem)
        return;
    const auto manager = undoManager();
    m_undoMenuItem->setText(manager->undoMenuItemTitle());
    m_undoMenuItem->setEnabled(manager->canUndo());
    m_redoMenuItem->setText(manager->redoMenuItemTitle());
    m_redoMenuItem->setEnabled(manager->canRedo());
}

void MainWindowController::showWindow()
{
    if (!m_window)
        return;
    // Showing a window that is already visible does not bring it forward, hence the raise and the
    // activation.
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool MainWindowController::isMainWindowOfApplication() const
{
    if (!m_window)
        return false;
    const QWindow* tracked = applicationMainWindow();
    // A tracked window decides alone, even while a panel has the focus. windowHandle() is null
    // until the native window exists, and that cannot match a non-null tracked window.
    if (tracked)
        return tracked == m_window->windowHandle();
    return QApplication::activeWindow() == m_window;
}

bool MainWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // A spontaneous close comes from the window system; close() called by the program is not
    // spontaneous and passes through.
    if (watched == m_window && event->type() == QEvent::Close && event->spontaneous()) {
        // Closing the main window is quitting; the termination rules decide.
        event->ignore();
        emit mainWindowCloseRequested();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void MainWindowController::loadOutlineIcons()
{
    m_tapeImage = outlineIcon(QStringLiteral("ov_tape"));
    m_tapeLockedImage = outlineIcon(QStringLiteral("ov_tape_locked"));
    m_tapeGroupImage = outlineIcon(QStringLiteral("ov_tapegroup"));
    m_dvdImage = outlineIcon(QStringLiteral("ov_dvd"));
    m_groupImage = outlineIcon(QStringLiteral("ov_group"));
    m_smartGroupImage = outlineIcon(QStringLiteral("ov_smartGroup"));
}

void MainWindowController::appWillTerminate()
{
    if (m_masterCatalog)
        m_masterCatalog->removeFlaggedFiles();
}

// Virtual and called from nibDidLoad(), not the constructor, so a subclass's version takes effect.
// The caller accepts null.
std::unique_ptr<RQOutline> MainWindowController::makeOutline()
{
    return std::make_unique<RQSourceOutline>(*this);
}

std::vector<std::shared_ptr<RQVideoSource>> MainWindowController::tapesWithClipsWithoutClipTypes() const
{
    // Gives an empty list when no catalog has been created.
    return m_masterCatalog ? m_masterCatalog->tapesWithClipsWithoutClipTypes()
                           : std::vector<std::shared_ptr<RQVideoSource>>();
}

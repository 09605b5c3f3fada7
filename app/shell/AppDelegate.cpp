/*
 * Carries the program from launch to quit around one main window host.
 * applicationDidFinishLaunching() first settles the catalog-format warning, then fetches the host,
 * fills its menu bar, brings up the start-up windows and opens the files that openFile() queued.
 * Three flags steer the rest: m_didFinishLaunching decides whether a file is queued or opened at
 * once, m_isBurning refuses or postpones a quit, and m_terminating is never cleared once set. Both
 * ways of quitting end in terminate(), which asks applicationShouldTerminate(), stops the workers
 * and then saves. installMainMenu() wires the menu commands and registers them with the host.
 */
#include "app/shell/AppDelegate.h"

#include "app/shell/MainWindowController.h"
#include "app/shell/RQBuildInfo.h"
#include "app/shell/RQLogWindowController.h"
#include "app/shell/RQMainWindowHost.h"
#include "app/shell/RQUpdateChecker.h"
#include "app/shell/RQWebSite.h"
#include "app/shell/RQWorkerRegistry.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "catalog/support/Prefs.h"
#include "catalog/support/RQLogger.h"
#include "catalog/support/RQNSLogLogger.h"
#include "panels/RQInfoWindowController.h"
#include "panels/capture/CaptureController.h"
#include "panels/feedback/ZRFeedbackController.h"
#include "panels/preferences/RQPreferencesController.h"
#include "panels/startup/InitialSetupController.h"
#include "panels/startup/RQClipTypeSettingWindowController.h"
#include "platform/Localization.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "widgets/RQAlertService.h"
#include "widgets/RQCaptureWindowState.h"
#include "widgets/RQClipTypeSetting.h"
#include "widgets/RQHelp.h"
#include "widgets/RQInitialSetup.h"
#include "widgets/RQMainWindowAccess.h"
#include "widgets/RQURLOpener.h"
#include "widgets/RQWindowController.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

using platform::tr;

namespace {

// A catalog or capture folder chosen in the set-up or preferences window:
// the open catalog reads itself from the new catalog folder.
void catalogLocationWasChanged()
{
    // Without a main window or an open catalog there is nothing to reread, so the change passes
    // without effect here.
    if (RQMainWindowAccess* main = RQMainWindowAccess::shared()) {
        if (const auto catalog = main->masterCatalog())
            catalog->catalogLocationWasChanged();
    }
}

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

void consoleLine(const QString& text)
{
    // noquote() keeps QDebug from putting quotation marks around the QString and escaping its
    // characters.
    qInfo().noquote() << text;
}

// A catalog that could be of an older format exists only where a catalog
// folder already is; a first launch has nothing to back up.
bool catalogFolderExists()
{
    const Prefs& prefs = Prefs::sharedPrefs();
    // One existing folder is enough. With an empty sample location and a catalog location that
    // names a plain file, both tests fail and the answer is false.
    const QString sample = prefs.sampleCatalogLocation();
    if (!sample.isEmpty() && QFileInfo(sample).isDir())
        return true;
    const QString location = prefs.catalogLocation();
    return !location.isEmpty() && QFileInfo(location).isDir();
}

// Returns a reference to the pointer itself, so the constructor and destructor can assign through
// it. The static lives inside the function and is therefore ready on first use, whatever the order
// in which other statics are set up.
AppDelegate*& existingDelegate()
{
    static AppDelegate* delegate = nullptr;
    return delegate;
}

// DV and other movie files, which the importer reads; a clip metadata file is none of them.
bool isMovieFile(const QString& path)
{
    static const QStringList suffixes = {QStringLiteral("dv"),  QStringLiteral("dif"), QStringLiteral("mov"),
                                         QStringLiteral("avi"), QStringLiteral("mp4"), QStringLiteral("m4v")};
    // suffix() is the part after the last dot and is lowercased before the lookup, so "Tape.DV"
    // gives "dv" and matches, while "clip.mov.plist" gives "plist" and does not. Only the name is
    // looked at, not the contents.
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

} // namespace

AppDelegate::AppDelegate(MainWindowProvider mainWindow, QObject* parent)
    : QObject(parent), m_mainWindowProvider(std::move(mainWindow))
{
    // The fallback is a lambda rather than a call, so constructing the delegate does not fetch the
    // shared main window; that waits until mainWindowHost() runs.
    if (!m_mainWindowProvider)
        m_mainWindowProvider = []() -> RQMainWindowHost& { return MainWindowController::sharedController(); };
    // Parented to the delegate, so QObject deletes it and the destructor leaves it alone.
    m_updateChecker = new RQUpdateChecker(this);
    m_updateTimer.setSingleShot(true);
    connect(&m_updateTimer, &QTimer::timeout, this, &AppDelegate::checkForUpdateViaTimer);
    existingDelegate() = this;
}

AppDelegate::~AppDelegate()
{
    // The delegate made last holds the slot. If a second one has replaced this one, the slot must
    // keep pointing at the second.
    if (existingDelegate() == this)
        existingDelegate() = nullptr;
    // Made at launch without a parent and held by a raw pointer, so it is deleted by hand. It is
    // still null when the launch stopped early, and deleting null does nothing.
    delete m_logWindowController;
}

AppDelegate* AppDelegate::current()
{
    return existingDelegate();
}

std::unique_ptr<RQInitialSetup> AppDelegate::makeInitialSetup()
{
    return std::make_unique<InitialSetupController>(&catalogLocationWasChanged);
}

std::unique_ptr<RQClipTypeSetting> AppDelegate::makeClipTypeSetting()
{
    auto* sheet =
        RQWindowController::create<RQClipTypeSettingWindowController>(mainWindowHost().mainWindow());
    return std::unique_ptr<RQClipTypeSetting>(sheet);
}

RQCaptureWindowState* AppDelegate::existingCaptureWindow()
{
    return CaptureController::existingSharedCaptureController();
}

RQMainWindowHost& AppDelegate::mainWindowHost()
{
    return m_mainWindowProvider();
}

bool AppDelegate::catalogFormatWarningAllowsLaunch()
{
    // The stored answer is tested first, so once the user has chosen Continue neither the folders
    // nor the alert come into play again.
    if (defaults().boolForKey(viewedCatalogFormatWarningKey()) || !catalogFolderExists())
        return true;
    RQAlert alert;
    alert.title = platform::tr(
        "If your catalog was created by an older version of Reelquill (older than version 2.2) it is "
        "strongly recommended that you back up your catalog before using this new version.");
    alert.message = platform::tr(
        "The format of the catalog has changed considerably and you will not be able to use this "
        "catalog with a previous version of Reelquill once you continue.");
    alert.buttons = {platform::tr("Quit"), platform::tr("Continue")};
    // The alternate button is the second in the list, "Continue". Any other answer counts as Quit
    // and leaves the key unset, so the warning returns at the next launch. The key is synchronized
    // at once instead of waiting for the save at quit.
    if (RQAlertService::shared().runAlert(alert) == RQAlertService::AlternateButton) {
        defaults().setBool(true, viewedCatalogFormatWarningKey());
        defaults().synchronize();
        return true;
    }
    // Nothing runs yet, so the rules let it quit.
    return !terminate();
}

void AppDelegate::applicationDidFinishLaunching()
{
    // The flag is never reset, so the sequence runs once and a repeated call cannot add the menu
    // items or start-up windows twice.
    if (m_didFinishLaunching)
        return;
    m_didFinishLaunching = true;
    if (!catalogFormatWarningAllowsLaunch()) {
        m_pendingFiles.clear();
        return;
    }

    RQMainWindowHost& host = mainWindowHost();
    if (m_terminating) // the catalog-not-found dialog quit
        return;
    // The menus are filled before the window is shown. The host must already exist, because each
    // command is registered with it as its item is made.
    if (QMainWindow* window = host.mainWindow())
        installMainMenu(window->menuBar());
    host.showWindow();

    m_logWindowController = RQWindowController::create<RQLogWindowController>();
    m_consoleLogger = RQNSLogLogger::create();

    // The check fires once, 1000 ms (one second) after this point and from the event loop, so it
    // does not hold up the rest of the launch. terminate() stops the timer if the quit comes
    // sooner.
    if (Prefs::sharedPrefs().checksForNewerVersionOnStartup())
        m_updateTimer.start(1000);
    else
        consoleLine(QStringLiteral("Not checking for newer version because of preferences."));

    if (auto setup = makeInitialSetup(); setup && setup->shouldDisplaySetupWindow()) {
        setup->displaySetupWindow();
        // The member keeps the window object alive after this block; left in the local unique_ptr,
        // it would be destroyed at the closing brace.
        m_initialSetup = std::move(setup);
    }

    if (Prefs::sharedPrefs().inspectorWindowVisible())
        host.toggleInspector();

    // The preference is read first, so the tapes are not searched when the user has asked not to
    // be bothered.
    if (!defaults().boolForKey(dontAskForClipTypesKey())) {
        const auto tapes = host.tapesWithClipsWithoutClipTypes();
        if (!tapes.empty()) {
            m_clipTypeSetting = makeClipTypeSetting();
            if (m_clipTypeSetting) {
                // The tapes are handed over before the sheet is displayed, so that it has its
                // contents when it opens.
                m_clipTypeSetting->setVideoSourcesWithoutClipTypes(tapes);
                m_clipTypeSetting->displaySheet();
            }
        }
    }

    if (QMainWindow* window = host.mainWindow())
        loadDebugMenuIfEnabled(window->menuBar());
    registerHelpBook();

    // The list is moved out and the member left empty in one step, so the loop walks its own copy
    // and no path stays queued after it has been opened.
    const QStringList pending = std::exchange(m_pendingFiles, {});
    for (const QString& path : pending)
        openFileNow(path);
}

// The checks run from absolute to negotiable: a burn refuses with a beep, a visible capture window
// that is importing or playing refuses with only a console line, and unsaved clips leave the
// choice to the user. Nothing is stopped or saved here, so a refusal leaves the program as it was.
AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate()
{
    if (m_isBurning) {
        QApplication::beep();
        return TerminateReply::TerminateCancel;
    }
    RQCaptureWindowState* capture = existingCaptureWindow();
    if (capture && capture->isWindowVisible()) {
        const bool busy = capture->isImportingOrPlaying();
        consoleLine(QStringLiteral("is importing or playing: %1").arg(busy ? u"YES" : u"NO"));
        if (busy)
            return TerminateReply::TerminateCancel;
    }
    // Captured clips wait in the window until it closes; a hidden window's
    // clips would be lost without a word, so they are asked about as well.
    if (capture && capture->didCaptureClips()) {
        RQAlert alert;
        alert.title = platform::tr("There are unsaved captured clips");
        alert.message =
            platform::tr("If you would like to save the video clips you captured then click 'Cancel' "
                         "and save before quitting.");
        alert.buttons = {platform::tr("Cancel"), platform::tr("Quit Anyways")};
        // Only an explicit "Quit Anyways" lets the quit go on; any other result counts as Cancel.
        // The capture window is then brought forward, even if it was hidden, so the user can find
        // the clips to save.
        if (RQAlertService::shared().runAlert(alert) != RQAlertService::AlternateButton) {
            capture->showWindowAndMakeKey();
            return TerminateReply::TerminateCancel;
        }
    }
    return TerminateReply::TerminateNow;
}

bool AppDelegate::terminate()
{
    // Waiting for the workers below serves events, so a second quit command can arrive in the
    // middle. It finds the flag set and returns at once instead of starting another teardown.
    if (m_terminating)
        return true;
    // Asked before any state changes, so a refused quit leaves the update timer and the workers
    // running.
    if (applicationShouldTerminate() != TerminateReply::TerminateNow)
        return false;
    m_terminating = true;
    m_updateTimer.stop();
    // Imports, compressions and the like end before anything is torn down;
    // their blocking calls to this thread are served while waiting.
    (m_workerRegistry ? *m_workerRegistry : RQWorkerRegistry::shared()).cancelAllAndWait();
    // Saving follows the end of the workers, so that changes they made up to their last moment are
    // included. It precedes quit(), which tells the event loop to leave.
    saveEverythingPending();
    QCoreApplication::quit();
    return true;
}

bool AppDelegate::terminateWithoutAsking()
{
    if (m_terminating)
        return true;
    consoleLine(QStringLiteral("The session is ending: saving and quitting."));
    // The return value false means "not yet". What is pending now is saved in case the process is
    // ended before the burn is over, and the flag makes setBurningMedia(false) come back here for
    // the real quit.
    if (m_isBurning) {
        saveEverythingPending();
        m_quitWhenBurnEnds = true;
        return false;
    }
    // This has to precede terminate(), which still applies the ordinary rules: a running capture
    // would make them refuse, and unsaved clips would make them ask. A capture window is touched
    // only if it is busy or holds clips.
    if (RQCaptureWindowState* capture = existingCaptureWindow();
        capture && (capture->isImportingOrPlaying() || capture->didCaptureClips()))
        capture->endCaptureAndSaveClips();
    return terminate();
}

void AppDelegate::setBurningMedia(bool burning)
{
    m_isBurning = burning;
    // The zero timer defers the quit to the next turn of the event loop, so the caller reporting
    // the end of the burn returns first. If another burn has begun by then,
    // terminateWithoutAsking() sees m_isBurning and postpones again.
    if (!burning && m_quitWhenBurnEnds)
        QTimer::singleShot(0, this, [this] { terminateWithoutAsking(); });
}

void AppDelegate::saveEverythingPending()
{
    // The notices of this pass (which save tapes and group files) are
    // delivered first; quitting ends the event loop before their turn.
    QCoreApplication::sendPostedEvents();
    // Either the main window or its catalog may be absent, for example when the user quits at the
    // catalog-format warning. The preferences below are written regardless.
    if (RQMainWindowAccess* main = RQMainWindowAccess::shared()) {
        if (const auto catalog = main->masterCatalog())
            catalog->savePendingChanges();
    }
    // A failed write is logged and does not stop the quit.
    if (!defaults().synchronize())
        RQLogger::appendln(
            QStringLiteral("The preferences could not be saved to %1.").arg(defaults().filePath()));
}

bool AppDelegate::openFile(const QString& path)
{
    // There are three cases: before the launch sequence the path is queued, afterwards it is
    // opened at once, and during a quit it is dropped. The caller gets true in all three.
    if (!m_didFinishLaunching)
        m_pendingFiles << path;
    else if (!m_terminating)
        openFileNow(path);
    return true;
}

void AppDelegate::openFiles(const QStringList& paths)
{
    for (const QString& path : paths)
        openFile(path);
}

void AppDelegate::openFileNow(const QString& path)
{
    // Contents that are not a dictionary become an empty map, which stands for "no clip metadata"
    // in the tests below. Metadata of a known clip shows that clip, a movie file without metadata
    // gets advice on importing, and whatever is left gets the "not in current catalog" alert.
    const QVariant contents = platform::PropertyList::readFile(path);
    const QVariantMap metadata =
        contents.typeId() == QMetaType::QVariantMap ? contents.toMap() : QVariantMap();
    RQMainWindowHost& host = mainWindowHost();
    if (!metadata.isEmpty() && host.clipForClipMetadataIsInCatalog(metadata)) {
        host.displayClipForClipMetadata(metadata);
        return;
    }
    if (metadata.isEmpty() && isMovieFile(path)) {
        // A movie handed over is not a clip of the catalog: say how footage comes in.
        RQAlert alert;
        alert.title = platform::tr("Movie files are added to the catalog by importing them.");
        alert.message =
            platform::tr("To add \"%1\" to a tape, select the tape and choose Import, or drop the file onto "
                         "the tape in the outline.")
                .arg(QFileInfo(path).fileName());
        alert.buttons = {platform::tr("OK")};
        RQAlertService::shared().runAlert(alert);
        return;
    }
    RQAlert alert;
    alert.title = platform::tr("Video clip is not in current catalog.");
    alert.message = platform::tr(
        "If you are using multiple catalogs make sure you are viewing the catalog that contains the "
        "clip you are looking for.");
    alert.buttons = {platform::tr("OK")};
    RQAlertService::shared().runAlert(alert);
}

bool AppDelegate::isBeta() const
{
    return rqIsBeta();
}

void AppDelegate::logWindow()
{
    if (m_logWindowController)
        m_logWindowController->showWindow();
}

void AppDelegate::showInfoWindow()
{
    RQInfoWindowController::showInfoWindow();
}

void AppDelegate::showPreferences()
{
    RQPreferencesController::showPreferences(&catalogLocationWasChanged);
}

void AppDelegate::toggleInspector()
{
    mainWindowHost().toggleInspector();
}

void AppDelegate::gotoDownloadPage()
{
    openWebPage(RQWebSite::downloadPageURL());
}

void AppDelegate::gotoFrontWebPage()
{
    openWebPage(RQWebSite::frontPageURL());
}

void AppDelegate::gotoSupportWebPage()
{
    openWebPage(RQWebSite::supportPageURL());
}

void AppDelegate::openWebPage(const QUrl& url)
{
    RQURLOpener::openURLOrExplain(url);
}

// The feedback window opens with or without a mail server: without one, its
// Send goes by a mail link, and its Mail Settings… sets a server up.
void AppDelegate::showFeedbackWindow()
{
    ZRFeedbackController::displayWindow();
}

void AppDelegate::checkForNewerVersion()
{
    m_updateChecker->checkForNewerVersion();
}

void AppDelegate::checkForUpdateViaTimer()
{
    m_updateChecker->checkForUpdateViaTimer();
}

void AppDelegate::changeDVCompressedBadgeState(QAction* item)
{
    // Expects the mark as it was before the click: an unchecked item gives true, which is then set
    // on the item and stored. A null item counts as unchecked, so the badge is switched on.
    const bool on = !(item && item->isChecked());
    if (item)
        item->setChecked(on);
    Prefs::sharedPrefs().setDVCompressedClipBadgeVisible(on);
}

void AppDelegate::changeKeywordBadgeState(QAction* item)
{
    const bool on = !(item && item->isChecked());
    if (item)
        item->setChecked(on);
    Prefs::sharedPrefs().setKeywordClipBadgeVisible(on);
}

bool AppDelegate::validateMenuItem(QAction* item)
{
    // Returning here for null also matters before installMainMenu() has run, when both badge
    // pointers are null and a null item would compare equal to the first.
    if (!item)
        return true;
    if (item == m_DVCompressedBadgeItem)
        item->setChecked(Prefs::sharedPrefs().DVCompressedClipBadgeVisible());
    else if (item == m_keywordBadgeItem)
        item->setChecked(Prefs::sharedPrefs().keywordClipBadgeVisible());
    return true;
}

void AppDelegate::registerMenuCommand(const QString& action, QAction* item)
{
    // Named by its action, and enabled by the main window's rule table with the other commands.
    item->setObjectName(action);
    // The same string serves as object name and as the command's key at the host, so changing it
    // here alone would separate the item from its enabling rule.
    mainWindowHost().registerCommand(action, item);
}

QMenu* AppDelegate::menuNamed(QMenuBar* menuBar, const QString& objectName, const QString& title)
{
    // QMenuBar::addMenu() makes the bar the new menu's parent, so a menu added below is a direct
    // child and is found by name on the next call. The title is used only when the menu has to be
    // made.
    if (auto* menu = menuBar->findChild<QMenu*>(objectName, Qt::FindDirectChildrenOnly))
        return menu;
    QMenu* menu = menuBar->addMenu(title);
    menu->setObjectName(objectName);
    return menu;
}

void AppDelegate::installMainMenu(QMenuBar* menuBar)
{
    if (!menuBar)
        return;
    QMenu* file = menuNamed(menuBar, QStringLiteral("fileMenu"), platform::tr("&File"));
    QMenu* edit = menuNamed(menuBar, QStringLiteral("editMenu"), platform::tr("&Edit"));
    QMenu* view = menuNamed(menuBar, QStringLiteral("viewMenu"), platform::tr("&View"));
    QMenu* windows = menuNamed(menuBar, QStringLiteral("windowMenu"), platform::tr("&Window"));
    QMenu* help = menuNamed(menuBar, QStringLiteral("helpMenu"), platform::tr("&Help"));

    // Items are appended to whatever the menus already hold. Menus are reused but items are not
    // looked for, so a second call on the same bar would add them all again.
    file->addSeparator();
    QAction* quit = file->addAction(platform::tr("&Quit Reelquill"), this, [this] { terminate(); });
    registerMenuCommand(QStringLiteral("terminate:"), quit);
    quit->setShortcut(QKeySequence::Quit);
    // On macOS, Qt uses the menu role to move the item into the application menu; the preferences
    // and about items below carry roles for the same reason.
    quit->setMenuRole(QAction::QuitRole);

    edit->addSeparator();
    QAction* preferences =
        edit->addAction(platform::tr("Pr&eferences..."), this, &AppDelegate::showPreferences);
    preferences->setShortcut(QKeySequence::Preferences);
    preferences->setMenuRole(QAction::PreferencesRole);
    registerMenuCommand(QStringLiteral("showPreferences:"), preferences);

    // A checkable action flips its own mark before it is triggered; the
    // toggles decide from the mark as it was.
    m_DVCompressedBadgeItem = view->addAction(platform::tr("Show Compressed Clip Badge"));
    m_keywordBadgeItem = view->addAction(platform::tr("Show Keyword Count Badge"));
    for (QAction* item : {m_DVCompressedBadgeItem.data(), m_keywordBadgeItem.data()})
        item->setCheckable(true);
    registerMenuCommand(QStringLiteral("changeDVCompressedBadgeState:"), m_DVCompressedBadgeItem);
    registerMenuCommand(QStringLiteral("changeKeywordBadgeState:"), m_keywordBadgeItem);
    // Example: the badge is off and its item is clicked. Qt checks the item, this handler unchecks
    // it again, and changeDVCompressedBadgeState() reads "unchecked", checks it and stores true.
    // Without the flip back it would read "checked" and store false, and the badge could never be
    // turned on. setChecked() does not emit triggered, so the handler does not call itself.
    connect(m_DVCompressedBadgeItem, &QAction::triggered, this, [this] {
        m_DVCompressedBadgeItem->setChecked(!m_DVCompressedBadgeItem->isChecked());
        changeDVCompressedBadgeState(m_DVCompressedBadgeItem);
    });
    connect(m_keywordBadgeItem, &QAction::triggered, this, [this] {
        m_keywordBadgeItem->setChecked(!m_keywordBadgeItem->isChecked());
        changeKeywordBadgeState(m_keywordBadgeItem);
    });
    // The marks are read again from the preferences each time the menu opens, so a change made
    // elsewhere shows up.
    connect(view, &QMenu::aboutToShow, this, [this] {
        validateMenuItem(m_DVCompressedBadgeItem);
        validateMenuItem(m_keywordBadgeItem);
    });
    // Sets the marks once now as well, since a command could be triggered before the menu has ever
    // been opened.
    validateMenuItem(m_DVCompressedBadgeItem);
    validateMenuItem(m_keywordBadgeItem);

    QAction* inspector =
        windows->addAction(platform::tr("Show &Inspector"), this, &AppDelegate::toggleInspector);
    inspector->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    registerMenuCommand(QStringLiteral("toggleInspector:"), inspector);
    registerMenuCommand(QStringLiteral("logWindow:"),
                        windows->addAction(platform::tr("&Log Window"), this, &AppDelegate::logWindow));

    QAction* helpPages = help->addAction(platform::tr("Reelquill &Help"), this, &RQHelp::displayIndexPage);
    helpPages->setShortcut(QKeySequence::HelpContents);
    registerMenuCommand(QStringLiteral("showHelp:"), helpPages);
    help->addSeparator();
    registerMenuCommand(
        QStringLiteral("gotoFrontWebPage:"),
        help->addAction(platform::tr("Reelquill &Web Site"), this, &AppDelegate::gotoFrontWebPage));
    registerMenuCommand(
        QStringLiteral("gotoSupportWebPage:"),
        help->addAction(platform::tr("&Support Page"), this, &AppDelegate::gotoSupportWebPage));
    registerMenuCommand(
        QStringLiteral("gotoDownloadPage:"),
        help->addAction(platform::tr("&Download Page"), this, &AppDelegate::gotoDownloadPage));
    registerMenuCommand(
        QStringLiteral("showFeedbackWindow:"),
        help->addAction(platform::tr("Send &Feedback..."), this, &AppDelegate::showFeedbackWindow));
    help->addSeparator();
    registerMenuCommand(QStringLiteral("checkForNewerVersion:"),
                        help->addAction(platform::tr("Check for &Newer Version..."), this,
                                        &AppDelegate::checkForNewerVersion));
    help->addSeparator();
    QAction* about = help->addAction(platform::tr("&About Reelquill"), this, &AppDelegate::showInfoWindow);
    about->setMenuRole(QAction::AboutRole);
    registerMenuCommand(QStringLiteral("showInfoWindow:"), about);
}

void AppDelegate::loadDebugMenuIfEnabled(QMenuBar* menuBar)
{
    // Read once, during the launch, so changing the default takes effect at the next start. The
    // items below are not registered with the host, which leaves them outside its enabling rules.
    if (!menuBar || !defaults().boolForKey(includeDebugMenuKey()))
        return;
    QMenu* debug = menuBar->addMenu(platform::tr("Debug"));
    debug->setObjectName(QStringLiteral("debugMenu"));
    debug->addAction(platform::tr("Show Log Window"), this, &AppDelegate::logWindow);
    debug->addAction(platform::tr("Dump Selected Clip Info"), this,
                     [this] { mainWindowHost().debugDumpSelectedClipInfo(); });
}

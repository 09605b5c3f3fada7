#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QUrl;
class RQCaptureWindowState;
class RQClipTypeSetting;
class RQInitialSetup;
class RQLogWindowController;
class RQMainWindowHost;
class RQNSLogLogger;
class RQUpdateChecker;
class RQWorkerRegistry;

// The application's frame: runs the launch sequence, decides whether the
// application may quit, opens clip metadata files handed over from the
// command line, the desktop or a second launch, and answers the
// application-level menu commands. One per process, created by the
// application's assembly; it owns no catalog data. The windows it opens at
// launch and consults at quit come from virtual functions, so tests can put
// stand-ins in their place. Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    enum class TerminateReply { TerminateNow, TerminateCancel };
    // The application's delegate while one exists (the one made last).
    static AppDelegate* current();
    using MainWindowProvider = std::function<RQMainWindowHost&()>;

    // The user default keys this class reads and writes itself.
    static QString viewedCatalogFormatWarningKey()
    {
        return QStringLiteral("ViewedBackupPreV22CatalogWarning");
    }
    static QString dontAskForClipTypesKey() { return QStringLiteral("DontAskForClipTypesAtStartup"); }
    static QString includeDebugMenuKey() { return QStringLiteral("IncludeDebugMenu"); }

    // The main window comes from the provider (the shared MainWindowController
    // when none is given), fetched on first need.
    explicit AppDelegate(MainWindowProvider mainWindow = {}, QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationWillFinishLaunching() {}
    // The launch sequence; files handed over before it are opened at its end,
    // after the catalog-format warning.
    void applicationDidFinishLaunching();
    bool hasFinishedLaunching() const { return m_didFinishLaunching; }

    TerminateReply applicationShouldTerminate();
    // Quits when the termination rules allow it: stops the running workers
    // (waiting for them while the event loop runs), then leaves the event
    // loop. True when the application is quitting.
    bool terminate();
    bool isTerminating() const { return m_terminating; }
    // The session ends (a logout, a shutdown, a termination signal), which
    // cannot be refused: what the termination rules would ask the user about
    // is saved without asking (a running capture stops and its clips join
    // their tape), then the application quits as terminate() does. A disc
    // being burnt cannot be stopped part way without spoiling it: everything
    // else is saved at once and the application quits when the burn ends.
    // True when the application is quitting.
    bool terminateWithoutAsking();
    // The workers stopped at quit (the shared registry unless told otherwise).
    void setWorkerRegistry(RQWorkerRegistry& registry) { m_workerRegistry = &registry; }

    // Opens a clip metadata file: shows its clip, or explains that it is not
    // in the catalog. Always true.
    bool openFile(const QString& path);
    void openFiles(const QStringList& paths);

    bool isBeta() const;
    bool isBurningMedia() const { return m_isBurning; }
    void setBurningMedia(bool burning);

    // Menu commands.
    void logWindow();
    void showInfoWindow();
    void showPreferences();
    void toggleInspector();
    void gotoDownloadPage();
    void gotoFrontWebPage();
    void gotoSupportWebPage();
    void showFeedbackWindow();
    void checkForNewerVersion();
    void changeDVCompressedBadgeState(QAction* item);
    void changeKeywordBadgeState(QAction* item);
    // Sets the check marks of the badge toggles from the preferences; every
    // item of the delegate is always enabled.
    bool validateMenuItem(QAction* item);

    // Adds the delegate's items to the menus of the bar (found by object name
    // "fileMenu", "editMenu", "viewMenu", "windowMenu", "helpMenu"; missing
    // ones are added).
    void installMainMenu(QMenuBar* menuBar);

    RQLogWindowController* logWindowController() const { return m_logWindowController; }
    RQUpdateChecker* updateChecker() const { return m_updateChecker; }
    bool isUpdateCheckScheduled() const { return m_updateTimer.isActive(); }

protected:
    // The start-up windows; null when the application has none.
    virtual std::unique_ptr<RQInitialSetup> makeInitialSetup();
    virtual std::unique_ptr<RQClipTypeSetting> makeClipTypeSetting();
    virtual void registerHelpBook() {}
    // The capture window if it has been made, else null.
    virtual RQCaptureWindowState* existingCaptureWindow();

private:
    RQMainWindowHost& mainWindowHost();
    bool catalogFormatWarningAllowsLaunch();
    void checkForUpdateViaTimer();
    // Writes every pending change of the catalog and the preferences.
    void saveEverythingPending();
    void loadDebugMenuIfEnabled(QMenuBar* menuBar);
    void openFileNow(const QString& path);
    // Opens the page in the browser, or tells the user that none could.
    void openWebPage(const QUrl& url);
    QMenu* menuNamed(QMenuBar* menuBar, const QString& objectName, const QString& title);
    void registerMenuCommand(const QString& action, QAction* item);

    MainWindowProvider m_mainWindowProvider;
    RQWorkerRegistry* m_workerRegistry = nullptr;
    RQLogWindowController* m_logWindowController = nullptr;
    std::shared_ptr<RQNSLogLogger> m_consoleLogger;
    RQUpdateChecker* m_updateChecker = nullptr;
    QTimer m_updateTimer;
    std::unique_ptr<RQInitialSetup> m_initialSetup;
    std::unique_ptr<RQClipTypeSetting> m_clipTypeSetting;
    QStringList m_pendingFiles;
    QPointer<QAction> m_DVCompressedBadgeItem;
    QPointer<QAction> m_keywordBadgeItem;
    bool m_isBurning = false;
    bool m_didFinishLaunching = false;
    bool m_terminating = false;
    bool m_quitWhenBurnEnds = false;
};

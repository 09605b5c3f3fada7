#pragma once

#include <QStringList>

#include <memory>

class AppDelegate;
class MainWindowController;

// The application as it runs: the services the catalog, the media layer and
// the clip area use, the application delegate and the main window. The entry
// function and the tests that drive the application as a user does build it
// the same way, through this class.
//
// One at a time per process; the main window it makes is the shared
// controller until the assembly is destroyed. Main thread only, inside a
// QApplication.
class RQApplicationAssembly {
public:
    // Installs the services (idempotent): clip files, movies, the DV reader,
    // the thumbnail sizes, the clip area's routes to the main window.
    static void installServices();

    // Installs the services and makes the delegate; the main window is made
    // by the launch sequence.
    RQApplicationAssembly();
    ~RQApplicationAssembly();
    RQApplicationAssembly(const RQApplicationAssembly&) = delete;
    RQApplicationAssembly& operator=(const RQApplicationAssembly&) = delete;

    AppDelegate& delegate() { return *m_delegate; }
    // Null until the launch sequence made it.
    MainWindowController* mainWindowController() const { return m_mainWindow.get(); }

    // Runs the launch sequence: the catalog-format warning, the main window
    // with its menus, then the files handed over before it (opened at its
    // end). The entry function runs it in the first pass of the event loop.
    void finishLaunching(const QStringList& files = {});

private:
    MainWindowController& mainWindow();

    std::unique_ptr<MainWindowController> m_mainWindow;
    std::unique_ptr<AppDelegate> m_delegate;
};

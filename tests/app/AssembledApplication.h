#pragma once

// The application as the entry function assembles it (services, delegate,
// main window with its real outline, clip area and sheets), launched over a
// fresh catalog folder, with alerts answered by a recorder. Tests drive it
// with real widgets and real events, offscreen.
#include "app/outline/RQSourceOutline.h"
#include "app/outline/RQVideoSourceOutlineView.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/MainWindowController.h"
#include "app/shell/RQApplicationAssembly.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "catalog/support/Prefs.h"
#include "platform/UserDefaults.h"
#include "tests/support/EventLoop.h"
#include "widgets/RQAlertService.h"
#include "widgets/RQRecordingAlertService.h"
#include "widgets/RQWindowController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

class AssembledApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        Prefs& prefs = Prefs::sharedPrefs();
        previousCatalog = prefs.catalogLocation();
        prefs.setCatalogLocation(QDir(home.path()).filePath(QStringLiteral("Catalog")));
        prefs.setChecksForNewerVersionOnStartup(false);
        prefs.setInspectorWindowVisible(false);
        // Not a first launch: the set-up window would take the keyboard.
        prefs.setHasDisplayedIntialSetupWindow(true);
        alerts = RQRecordingAlertService::install();
        launch();
    }
    // Launches the assembled application over the catalog set up above, as
    // the entry function does.
    void launch()
    {
        assembly = std::make_unique<RQApplicationAssembly>();
        assembly->finishLaunching();
        window = assembly->mainWindowController();
        ASSERT_NE(window, nullptr);
        window->mainWindow()->activateWindow();
        endPass();
    }
    void TearDown() override
    {
        endPass();
        assembly.reset();
        endPass();
        RQAlertService::setShared(nullptr);
        Prefs::sharedPrefs().setCatalogLocation(previousCatalog);
    }

    // Ends the pass: notices, undo groups, ended sheets and deferred deletions.
    static void endPass()
    {
        rqtest::endPass();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        rqtest::endPass();
    }

    std::shared_ptr<RQMasterCatalog> catalog() const { return window->masterCatalog(); }
    QMainWindow* mainWindow() const { return window->mainWindow(); }
    RQVideoSourceOutlineView* outlineView() const
    {
        auto* outline = dynamic_cast<RQSourceOutline*>(window->outline());
        return outline ? outline->outlineView() : nullptr;
    }
    // A new tape of the catalog, in the group (the ungrouped tapes when null).
    std::shared_ptr<RQVideoTape> addTape(const QString& name,
                                         std::shared_ptr<RQVideoSourceGroup> group = nullptr)
    {
        auto tape = RQVideoTape::create();
        catalog()->setupNewVideoSource(tape, name);
        catalog()->addToVideoSourceCache(tape);
        (group ? group : catalog()->ungroupedVideoSourceGroup())->addToVideoSources(tape);
        endPass();
        return tape;
    }
    std::shared_ptr<RQVideoTape> tapeNamed(const QString& name) const
    {
        for (const auto& tape : catalog()->allVideoTapes())
            if (tape->name() == name)
                return tape;
        return nullptr;
    }
    // A key as the user presses it in the main window: to the focused widget,
    // shortcuts first.
    void pressKeys(const QKeySequence& keys)
    {
        // Offscreen, no window manager gives the main window back its
        // activation when a sheet ends; the user's click into it would.
        if (!QApplication::activeWindow()) {
            mainWindow()->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(mainWindow()));
        }
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != mainWindow())
            target = mainWindow();
        const QKeyCombination combination = keys[0];
        QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
        endPass();
    }
    // The sheet of a controller class on the main window, once it shows.
    template <class Controller> Controller* openSheetOf()
    {
        QWidget* sheet = RQWindowController::findWindowForControllerClass<Controller>();
        return sheet && sheet->isVisible()
                   ? qobject_cast<Controller*>(RQWindowController::delegateOfWindow(sheet))
                   : nullptr;
    }

    QTemporaryDir home;
    QString previousCatalog;
    RQRecordingAlertService* alerts = nullptr;
    std::unique_ptr<RQApplicationAssembly> assembly;
    MainWindowController* window = nullptr;
};

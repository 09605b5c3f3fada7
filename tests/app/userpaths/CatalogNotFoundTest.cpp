// The application as the entry function assembles it, launched with its
// catalog folder on a removable volume that is not connected.
#include "app/shell/AppDelegate.h"
#include "app/shell/MainWindowController.h"
#include "app/shell/RQApplicationAssembly.h"
#include "app/shell/RQWorkerRegistry.h"
#include "catalog/files/ZRFileUtilities.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "catalog/support/Prefs.h"
#include "panels/preferences/RQFolderChoice.h"
#include "platform/UserDefaults.h"
#include "tests/support/EventLoop.h"
#include "widgets/RQRecordingAlertService.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Launches the whole application against a catalog path whose volume is absent. The mount roots,
// folder chooser, alert service and catalog location are shared by the process, so SetUp() saves
// the roots and the location before replacing them, and TearDown() puts them back.
class CatalogNotFoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        previousRoots = ZRFileUtilities::removableMountRoots();
        // The desktop's media folder holds no "Disk": the volume is unplugged.
        mediaRoot = home.filePath(QStringLiteral("media")) + QLatin1Char('/');
        QDir().mkpath(mediaRoot);
        // With the media folder as the only root, "Disk/Catalog" lies below a removable root in
        // which no "Disk" folder exists.
        ZRFileUtilities::setRemovableMountRoots({mediaRoot});
        Prefs& prefs = Prefs::sharedPrefs();
        previousCatalog = prefs.catalogLocation();
        prefs.setCatalogLocation(mediaRoot + QStringLiteral("Disk/Catalog"));
        prefs.setChecksForNewerVersionOnStartup(false);
        prefs.setInspectorWindowVisible(false);
        prefs.setHasDisplayedIntialSetupWindow(true);
        platform::UserDefaults::standardUserDefaults().setBool(true,
                                                               AppDelegate::viewedCatalogFormatWarningKey());
        alerts = RQRecordingAlertService::install();
    }
    void TearDown() override
    {
        // The application goes first, while the chooser, alert service and mount roots it ran with
        // are still in place.
        assembly.reset();
        rqtest::endPass();
        RQFolderChoice::setChooser({});
        RQAlertService::setShared(nullptr);
        ZRFileUtilities::setRemovableMountRoots(previousRoots);
        Prefs::sharedPrefs().setCatalogLocation(previousCatalog);
    }

    // Launches; `answer` runs on the not-found window once it shows.
    bool launchAnswering(const std::function<void(QDialog&)>& answer)
    {
        bool shown = false;
        // The timer is started before finishLaunching() so that it can still reach the window if
        // the launch waits in a nested event loop. The result is false when the window never
        // showed, which is why the tests assert on it.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(widget);
                if (dialog && dialog->objectName() == QLatin1String("catalogNotFoundWindow") &&
                    dialog->isVisible() && !shown) {
                    // Set before the answer runs, so that a tick arriving during or after the
                    // answer cannot answer a second time.
                    shown = true;
                    EXPECT_TRUE(dialog->isModal());
                    answer(*dialog);
                }
            }
        });
        poll.start(20);
        assembly = std::make_unique<RQApplicationAssembly>();
        // Has to precede finishLaunching(), since the Quit answer is given inside that call. Each
        // test has its own registry, so one that quits leaves no mark on the next.
        assembly->delegate().setWorkerRegistry(workers); // quitting marks its registry for good
        assembly->finishLaunching();
        rqtest::endPass();
        return shown;
    }
    // Compares the whole label, so an ampersand or a single ellipsis character in a button's text
    // would count as a miss.
    static QPushButton* button(QDialog& dialog, const QString& text)
    {
        for (QPushButton* each : dialog.findChildren<QPushButton*>())
            if (each->text() == text)
                return each;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    QTemporaryDir home;
    QString mediaRoot;
    QStringList previousRoots;
    QString previousCatalog;
    RQRecordingAlertService* alerts = nullptr;
    // Declared before the assembly, so it is destroyed after the delegate that was given it.
    RQWorkerRegistry workers;
    std::unique_ptr<RQApplicationAssembly> assembly;
};

TEST_F(CatalogNotFoundTest, ChoosingAnotherFolderOpensTheCatalogThere)
{
    const QString chosen = home.filePath(QStringLiteral("Elsewhere"));
    QDir().mkpath(chosen);
    // Stands in for the folder dialog. It refers to the local `chosen`, so it is valid only during
    // this test; TearDown() clears it.
    RQFolderChoice::setChooser([&](QWidget*, const QString&) { return chosen; });
    ASSERT_TRUE(launchAnswering([&](QDialog& dialog) {
        button(dialog, QStringLiteral("Choose..."))->click();
        button(dialog, QStringLiteral("Continue"))->click();
    }));
    MainWindowController* main = assembly->mainWindowController();
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->mainWindow()->isVisible());
    // Both paths are cleaned so that a trailing or doubled slash does not count as a difference.
    EXPECT_EQ(QDir::cleanPath(main->masterCatalog()->catalogLocation()), QDir::cleanPath(chosen));
    EXPECT_FALSE(assembly->delegate().isTerminating());
    EXPECT_FALSE(QFileInfo::exists(mediaRoot + QStringLiteral("Disk")));
}

TEST_F(CatalogNotFoundTest, QuitEndsTheLaunchAndLeavesTheMissingVolumesPlaceEmpty)
{
    ASSERT_TRUE(launchAnswering([&](QDialog& dialog) { button(dialog, QStringLiteral("Quit"))->click(); }));
    EXPECT_TRUE(assembly->delegate().isTerminating());
    MainWindowController* main = assembly->mainWindowController();
    // Quitting may come before the main window is built or merely before it is shown; either is
    // accepted.
    EXPECT_TRUE(!main || !main->mainWindow()->isVisible());
    // No empty catalog stands in for the volume on the system disk.
    EXPECT_FALSE(QFileInfo::exists(mediaRoot + QStringLiteral("Disk")));
    EXPECT_TRUE(alerts->alerts().empty());
}

} // namespace

/*
 * Triggers the About item of the assembled application's Help menu and inspects the window and
 * controller it brings up. The window is found by its controller class and the controller through
 * the window's delegate. Both are held in QPointers, so the test can see them destroyed after the
 * close.
 */
#include "panels/RQInfoWindowController.h"
#include "tests/app/AssembledApplication.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTextBrowser>

namespace {

using AboutWindowTest = AssembledApplicationTest;

// About from the Help menu shows the application's version and the credits;
// a second About raises the same window, and closing it ends the controller.
TEST_F(AboutWindowTest, AboutShowsVersionAndCreditsOnceAndGoesAwayWhenClosed)
{
    const QString previousVersion = QApplication::applicationVersion();
    // The version belongs to the whole process, so the old value is kept above and put back at the
    // end.
    QApplication::setApplicationVersion(QStringLiteral("4.5.6"));
    QMenu* help = mainWindow()->menuBar()->findChild<QMenu*>(QStringLiteral("helpMenu"));
    ASSERT_NE(help, nullptr);
    QAction* about = nullptr;
    for (QAction* action : help->actions())
        if (action->text() == QStringLiteral("&About Reelquill"))
            about = action;
    ASSERT_NE(about, nullptr);

    about->trigger();
    QPointer<QWidget> aboutWindow =
        RQWindowController::findWindowForControllerClass<RQInfoWindowController>();
    ASSERT_TRUE(aboutWindow);
    EXPECT_TRUE(aboutWindow->isVisible());
    QPointer<RQInfoWindowController> controller =
        qobject_cast<RQInfoWindowController*>(RQWindowController::delegateOfWindow(aboutWindow));
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->versionTF()->text(), QStringLiteral("Version 4.5.6"));
    const QString credits = controller->creditsTextView()->toPlainText();
    for (const char* library : {"Qt 6", "FFmpeg", "libx264", "libplist", "libcurl", "libiec61883", "libburn",
                                "libmount", "KF5 FileMetaData", "GoogleTest"})
        EXPECT_TRUE(credits.contains(QLatin1String(library))) << library;
    EXPECT_TRUE(credits.contains(QStringLiteral("LGPL")));

    about->trigger();
    EXPECT_EQ(RQWindowController::findWindowForControllerClass<RQInfoWindowController>(), aboutWindow.data());

    aboutWindow->close();
    // A QPointer turns null only when its object is destroyed, not when a window is merely hidden,
    // so the pass is ended before the two checks.
    endPass();
    EXPECT_FALSE(controller);
    EXPECT_FALSE(aboutWindow);
    QApplication::setApplicationVersion(previousVersion);
}

} // namespace

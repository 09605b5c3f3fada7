/*
 * Runs the whole path of a burn with the real main window controller: make a tape with a file in
 * its folder, select it, trigger the menu item, fill in the sheet and read the finished image back
 * with the xorriso program. The burn goes on in the event loop, so the test waits for conditions,
 * first for a blank disc and then for the sheet's controller to disappear. Between the click and
 * that moment AppDelegate must refuse to quit.
 */
#include "app/outline/RQSourceOutline.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/MainWindowController.h"
#include "catalog/files/RQClipFileService.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "output/burning/RQTapeBurningController.h"
#include "output/burning/RQTapeBurningHandler.h"
#include "tests/support/EventLoop.h"
#include "widgets/RQRecordingAlertService.h"

#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using rqtest::waitFor;

// Burn Disc from the File menu of the main window, into the image-file
// pseudo-drive: the selected tape comes ticked, quitting is refused while the
// disc burns and allowed once it is done, and the image holds the tape folder.
TEST(BurnDiscCommandTest, BurnsTheSelectedTapeAndRefusesToQuitMeanwhile)
{
    // The image is read back with this program, so without it the test is skipped rather than
    // failed.
    if (QStandardPaths::findExecutable(QStringLiteral("xorriso")).isEmpty())
        GTEST_SKIP() << "xorriso is not installed";
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("disc.iso"));
    // Set before the controllers are created, so that the burn goes to a file in the temporary
    // folder.
    qputenv("REELQUILL_BURN_IMAGE", image.toLocal8Bit());

    RQClipFileService::install();
    RQRecordingAlertService* alerts = RQRecordingAlertService::install();
    auto mainWindow = std::make_unique<MainWindowController>();
    mainWindow->init();
    AppDelegate delegate([&]() -> RQMainWindowHost& { return *mainWindow; });
    const auto catalog = mainWindow->masterCatalog();
    auto tape = RQVideoTape::create();
    catalog->setupNewVideoSource(tape, QStringLiteral("Summer"));
    catalog->ungroupedVideoSourceGroup()->addToVideoSources(tape);
    rqtest::endPass();
    ASSERT_FALSE(tape->videoSourcePath().isEmpty());
    {
        // The inner block closes the file at its end, which puts all 5000 bytes on disk before the
        // burn reads the folder.
        QFile file(QDir(tape->videoSourcePath()).filePath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(5000, 'x'));
    }
    mainWindow->selectItemInOutline(tape);
    rqtest::endPass();

    auto* burnItem =
        mainWindow->mainWindow()->menuBar()->findChild<QAction*>(QStringLiteral("burnDiscMenuItem"));
    ASSERT_NE(burnItem, nullptr);
    burnItem->trigger();
    QWidget* sheet = RQWindowController::findWindowForControllerClass<RQTapeBurningController>();
    ASSERT_NE(sheet, nullptr);
    // Becomes null when the controller is destroyed, which the test below takes as the end of the
    // burn.
    QPointer<RQTapeBurningController> controller =
        qobject_cast<RQTapeBurningController*>(RQWindowController::delegateOfWindow(sheet));
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->handler()->selectedTapesToBurn(), RQTapeBurningHandler::TapeList{tape});
    ASSERT_TRUE(waitFor([&] { return controller->handler()->mediaIsBlank(); }));

    controller->outlets().discNameTF->setText(QStringLiteral("Holidays"));
    ASSERT_TRUE(controller->outlets().burnButton->isEnabled());
    controller->outlets().burnButton->click();
    // Asked right after the click, before the test lets the event loop run, so the refusal must
    // already hold when the burn starts.
    EXPECT_EQ(delegate.applicationShouldTerminate(), AppDelegate::TerminateReply::TerminateCancel);
    ASSERT_TRUE(waitFor([&] { return controller.isNull(); }));
    EXPECT_EQ(delegate.applicationShouldTerminate(), AppDelegate::TerminateReply::TerminateNow);
    ASSERT_FALSE(alerts->alerts().empty());
    EXPECT_EQ(alerts->alerts().back().title, QStringLiteral("The disc was burned."));

    QProcess xorriso;
    // Lists the regular files of the image from its root, so the result does not depend on what
    // the application says about its own burn.
    xorriso.start(QStringLiteral("xorriso"),
                  {QStringLiteral("-indev"), image, QStringLiteral("-find"), QStringLiteral("/"),
                   QStringLiteral("-type"), QStringLiteral("f")});
    ASSERT_TRUE(xorriso.waitForFinished(60000));
    const QString listing = QString::fromUtf8(xorriso.readAllStandardOutput());
    // The folder's name is taken from the tape's path instead of being assumed to equal the title
    // "Summer". The disc name "Holidays" plays no part in the path looked for.
    const QString folder = QFileInfo(tape->videoSourcePath()).fileName();
    EXPECT_TRUE(listing.contains(QStringLiteral("/%1/notes.txt").arg(folder))) << listing.toStdString();

    qunsetenv("REELQUILL_BURN_IMAGE");
    rqtest::endPass();
    mainWindow.reset();
    RQAlertService::setShared(nullptr);
}

} // namespace

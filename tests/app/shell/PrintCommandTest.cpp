/*
 * Runs the File menu's print item in an assembled application and follows the result to a file on
 * disk. A tape with one clip goes into the catalog, the item is triggered first without and then
 * with a selection, and the print controller is reached through the window it opened. Rename,
 * print and cancel then use that same controller, so each step depends on the ones before it.
 */
#include "app/outline/RQSourceOutline.h"
#include "app/shell/MainWindowController.h"
#include "catalog/files/RQClipFileService.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "output/printing/RQPrintingController.h"
#include "output/printing/RQTapeInsertPrintView.h"
#include "output/printing/RQTapeInsertPrintingController.h"
#include "tests/app/AssembledApplication.h"
#include "tests/support/EventLoop.h"
#include "widgets/RQRecordingAlertService.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Print from the File menu with one tape selected: the print window shows the
// tape's insert, follows a rename of one of its clips, and prints to a PDF file.
class PrintCommandTest : public AssembledApplicationTest {};

TEST_F(PrintCommandTest, PrintsTheSelectedTapesInsert)
{
    // Keeps the inherited pointer under another name, because a local `window` further down hides
    // it.
    MainWindowController* mainWindow = window;
    const auto catalog = mainWindow->masterCatalog();
    auto tape = RQVideoTape::create();
    catalog->setupNewVideoSource(tape, QStringLiteral("Printed Tape"));
    catalog->ungroupedVideoSourceGroup()->addToVideoSources(tape);
    auto clip = RQVideoClip::create();
    clip->setName(QStringLiteral("Harbour"));
    tape->addToClips(clip);
    rqtest::endPass();

    auto* printItem =
        mainWindow->mainWindow()->menuBar()->findChild<QAction*>(QStringLiteral("printMenuItem"));
    ASSERT_NE(printItem, nullptr);
    printItem->trigger(); // nothing selected: nothing opens
    // Checked before anything is selected, so a window found later must come from the second
    // trigger.
    EXPECT_EQ(RQWindowController::findWindowForControllerClass<RQPrintingController>(), nullptr);

    mainWindow->selectItemInOutline(tape);
    rqtest::endPass();
    printItem->trigger();
    QWidget* window = RQWindowController::findWindowForControllerClass<RQPrintingController>();
    ASSERT_NE(window, nullptr);
    // A QPointer turns null when its object is destroyed, which lets the last check ask for the
    // controller without touching freed memory.
    QPointer<RQPrintingController> controller =
        qobject_cast<RQPrintingController*>(RQWindowController::delegateOfWindow(window));
    ASSERT_NE(controller, nullptr);
    controller->printTypeChanged(RQPrintingController::TapeInsertType);
    RQTapeInsertPrintView* insert = controller->tapeInsertController()->insertView();
    ASSERT_NE(insert, nullptr);
    EXPECT_TRUE(insert->document().toPlainText().contains(QStringLiteral("Harbour")));

    clip->setName(QStringLiteral("Lighthouse"));
    // The insert is read again only after a pass, so the new name need not show at once.
    rqtest::endPass();
    EXPECT_TRUE(insert->document().toPlainText().contains(QStringLiteral("Lighthouse")));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("insert.pdf"));
    // Takes the place of the dialog: returning true lets the printing go on. The function holds
    // `pdf` by reference, so it has to be removed before this test returns.
    RQPrintingController::setPrintDialogRunner([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    EXPECT_TRUE(controller->print());
    // The size of a missing file is 0, so this fails for an absent file as well as for an empty
    // one.
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    RQPrintingController::setPrintDialogRunner(nullptr);
    controller->cancel();
    rqtest::endPass();
    // Deferred deletions wait for their own event type, so they are delivered here explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(controller.isNull());
}

} // namespace

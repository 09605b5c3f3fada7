/*
 * Checks the printed contact sheet and tape insert, the size arithmetic behind them, the print
 * window and the field table. The fixture supplies a tape of 40 clips and clears the saved options
 * and the last chosen tab. The printing tests give a controller this tape, point a printer at a
 * PDF file, print, and count pages and clip names with pdfinfo and pdftotext; without these tools
 * they are skipped. The print window test replaces the dialog with a function, so nothing waits
 * for a user.
 */
#include "output/printing/RQContactSheetClipMatrix.h"
#include "output/printing/RQContactSheetPrintingController.h"
#include "output/printing/RQContactSheetPrintingOptions.h"
#include "output/printing/RQCustomVideoClipCell.h"
#include "output/printing/RQPrintingController.h"
#include "output/printing/RQTapeInsertPrintView.h"
#include "output/printing/RQTapeInsertPrintingController.h"
#include "output/printing/RQTapeInsertPrintingOptions.h"
#include "platform/UserDefaults.h"
#include "tests/output/OutputFixture.h"
#include "tests/support/EventLoop.h"

#include <QComboBox>
#include <QDir>
#include <QLocale>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Waits up to a minute. A program that cannot start or does not end in time records a failure, and
// the caller gets whatever output there was, possibly none.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Takes the number from a line such as "Pages:   3". Without a match the captured text is empty
// and gives 0, which no expected page count here equals.
int pdfPages(const QString& pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
}

// The last argument sends the text to standard output, where run() picks it up; -raw keeps it in
// the order in which it was drawn.
QString pdfText(const QString& pdf)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
}

class PrintingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Options and the last tab are stored outside the test, and the window test expects the
        // state of a first use.
        for (const char* name : {"TapeInsertPrintOptions", "ContactSheetPrintOptions"})
            QFile::remove(
                QDir(RQAbstractPrintingOptions::saveOptionsFolder()).filePath(QString::fromLatin1(name)));
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(
            RQPrintingController::lastChosenPrintingTabKey());
        tape = rqtest::memoryTape(QStringLiteral("Summer 2007"));
        for (int i = 1; i <= 40; ++i) {
            // Padding to two digits keeps one name from being part of another. With plain numbers,
            // counting "Scene1" would also find "Scene10" to "Scene19".
            auto clip = rqtest::addClip(tape, QStringLiteral("Scene%1").arg(i, 2, 10, QLatin1Char('0')));
            clip->setDurationInSeconds(12.5f);
        }
    }
    void TearDown() override
    {
        // The runner is set for the class, not for one window, and the one used below captures
        // locals of its test by reference. Left in place, it would refer to variables that are
        // gone.
        RQPrintingController::setPrintDialogRunner(nullptr);
        rqtest::endPass();
        // Windows closed by a test are deleted through posted events, which have to be sent before
        // the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void toPdf(QPrinter& printer, const QString& path, QPageSize::PageSizeId paper)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(paper));
    }
    bool havePoppler() const
    {
        return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    }

    std::shared_ptr<RQVideoTape> tape;
    QTemporaryDir dir;
};

// The height of a cell is the larger of picture height plus 35 and the height of the text lines.
// The layout then has to keep the text inside that cell for different label widths.
TEST_F(PrintingTest, ContactSheetCellSizeAndTextStayInsideTheCell)
{
    const auto options = RQContactSheetPrintingOptions::create({"a", "b", "c", "d"});
    QList<RQContactSheetField> fields(4);
    const QSizeF cell = RQCustomVideoClipCell::cellSize(QSizeF(160, 120), &fields, options.get());
    EXPECT_EQ(cell, QSizeF(365, 155));
    // 4 × 12 + 4 + 2 × 12 + 3 × 12 = 112, below 120 + 35.
    options->setNumberOfClipDescriptionRows(10);
    // Ten description rows make the text the taller part: 4 × 12 + 4 + 2 × 12 + 10 × 12 = 196,
    // above the 155 the picture needs.
    EXPECT_EQ(RQCustomVideoClipCell::cellSize(QSizeF(160, 120), &fields, options.get()), QSizeF(365, 196));
    // Without fields and options the picture alone decides: 120 + 35 = 155.
    EXPECT_EQ(RQCustomVideoClipCell::cellSize(QSizeF(160, 120), nullptr, nullptr), QSizeF(365, 155));

    for (const double labelWidth : {85.0, 100.0}) {
        const QRectF frame(0, 0, 365, 155);
        const auto boxes =
            RQCustomVideoClipCell::layout(frame, QSizeF(160, 120), 4, options.get(), labelWidth);
        ASSERT_EQ(boxes.values.size(), 4);
        EXPECT_LE(boxes.values[0].right(), frame.right() - RQCustomVideoClipCell::margin) << labelWidth;
        // The values begin at 259 for a label width of 85 and at 274 for 100. The right edge may
        // not move out with them, so a wider label has to make the value narrower.
        EXPECT_DOUBLE_EQ(boxes.values[0].left(), 4 + 160 + 5 + labelWidth + 5);
        EXPECT_LE(boxes.description.right(), frame.right());
    }
}

// Works out the page count from the paper and the cell size, then compares it with the matrix's
// own count and with the PDF. Two paper sizes are used so that a fixed number of rows per page
// would be noticed.
TEST_F(PrintingTest, ContactSheetPrintsEveryClipOnceWithPageBreaksBetweenRows)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    for (const auto paper : {QPageSize::A4, QPageSize::Letter}) {
        SCOPED_TRACE(int(paper));
        RQContactSheetPrintingController controller;
        controller.setVideoClipContainer(tape);
        QPrinter printer(QPrinter::HighResolution);
        const QString pdf = dir.filePath(QStringLiteral("sheet-%1.pdf").arg(int(paper)));
        toPdf(printer, pdf, paper);
        ASSERT_TRUE(controller.print(printer));

        const auto* matrix = controller.clipMatrix();
        // Forty clips in 20 rows: two cells stand side by side.
        EXPECT_EQ(matrix->numberOfRows(), 20);
        const QRectF printable = printer.pageLayout().fullRect(QPageLayout::Point).adjusted(20, 20, -20, -20);
        const double scale =
            RQContactSheetClipMatrix::scaleToWidth(printable.width(), matrix->cellSize().width());
        const int perPage =
            RQContactSheetClipMatrix::rowsPerPage(printable.height(), matrix->cellSize().height(), scale);
        // Rounds up so that a partly filled last page counts: with 6 rows per page, (20 + 5) / 6
        // gives 4.
        const int expectedPages = (20 + perPage - 1) / perPage;
        // On a single page the test would say nothing about page breaks.
        EXPECT_GT(expectedPages, 1);
        EXPECT_EQ(matrix->lastPageCount(), expectedPages);
        EXPECT_EQ(pdfPages(pdf), expectedPages);
        const QString text = pdfText(pdf);
        for (int i = 1; i <= 40; ++i) {
            const QString name = QStringLiteral("Scene%1").arg(i, 2, 10, QLatin1Char('0'));
            // None would mean a clip lost at a page break, and two would mean a row drawn on both
            // sides of it.
            EXPECT_EQ(text.count(name), 1) << name.toStdString();
        }
    }
}

// First a card that must fit on one sheet with all its clips, then one that cannot hold its text.
// In the second case the warning belongs to the preview only.
TEST_F(PrintingTest, TapeInsertPrintsOnePageAndNeverTheWarning)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    for (const auto paper : {QPageSize::A4, QPageSize::Letter}) {
        SCOPED_TRACE(int(paper));
        RQTapeInsertPrintingController controller;
        controller.printView();
        controller.setVideoClipContainer(tape);
        QPrinter printer(QPrinter::HighResolution);
        toPdf(printer, dir.filePath(QStringLiteral("insert.pdf")), paper);
        // The view judges the fit by this size, so it gets the full sheet of the printer used
        // below, in points.
        controller.setPaperSize(printer.pageLayout().fullRect(QPageLayout::Point).size());
        // The larger card with four panels fits Letter only with narrower margins.
        controller.printingOptions()->setTapeInsertSize(1);
        // Has to come after the size, because setting a size picks a page count of its own, 3 for
        // size 1, and would replace the 4.
        controller.printingOptions()->setNumberOfPages(4);
        RQTapeInsertPrintView* view = controller.insertView();
        view->updateText();
        EXPECT_TRUE(view->insertFitsPaper());
        EXPECT_TRUE(view->warningText().isEmpty()) << view->warningText().toStdString();
        ASSERT_TRUE(controller.print(printer));
        // The number of pages set above counts the panels of the card, not sheets, so four of them
        // still print as one page.
        EXPECT_EQ(pdfPages(printer.outputFileName()), 1);
        const QString text = pdfText(printer.outputFileName());
        EXPECT_TRUE(text.contains(QStringLiteral("Summer 2007")));
        for (int i = 1; i <= 40; ++i) {
            const QString name = QStringLiteral("Scene%1").arg(i, 2, 10, QLatin1Char('0'));
            EXPECT_EQ(text.count(name), 1) << name.toStdString();
        }

        // One small panel cannot hold two hundred entries: the warning shows
        // on screen and the print leaves it out.
        const auto longTape = rqtest::memoryTape(QStringLiteral("Long"));
        for (int i = 0; i < 200; ++i)
            rqtest::addClip(longTape, QStringLiteral("Take%1").arg(i));
        controller.setVideoClipContainer(longTape);
        controller.printingOptions()->setTapeInsertSize(0);
        // Again after the size, which by itself would have set 4 panels and left more room for the
        // text.
        controller.printingOptions()->setNumberOfPages(1);
        view->updateText();
        EXPECT_TRUE(view->displayTooMuchTextWarning());
        EXPECT_GT(view->pagesNeeded(), 1);
        // Prints to the same file name as before, so the text read next is that of the long tape.
        ASSERT_TRUE(controller.print(printer));
        EXPECT_FALSE(pdfText(printer.outputFileName()).contains(QStringLiteral("does not fit")));
        QImage screen(view->size(), QImage::Format_ARGB32);
        view->render(&screen);
        bool red = false;
        // Looks for one pixel of pure red in the top 60 rows. Smoothed edges of letters have mixed
        // colours, so an exact match only needs to be found once, and both loops stop there.
        for (int y = 0; y < 60 && !red; ++y)
            for (int x = 0; x < screen.width() && !red; ++x)
                red = screen.pixelColor(x, y) == QColor(Qt::red);
        EXPECT_TRUE(red) << "the warning is drawn near the top of the preview";
    }
}

// Only the fit is asked for and nothing is printed, so this test runs without the PDF tools as
// well.
TEST_F(PrintingTest, TooTallInsertForThePaperIsWarnedAbout)
{
    RQTapeInsertPrintingController controller;
    controller.printView();
    controller.setVideoClipContainer(tape);
    controller.printingOptions()->setTapeInsertSize(1);
    controller.printingOptions()->setNumberOfPages(4);
    // A5 is 595 points tall: 740.5 cannot fit.
    controller.setPaperSize(QSizeF(420, 595));
    EXPECT_FALSE(controller.insertView()->insertFitsPaper());
    EXPECT_FALSE(controller.insertView()->warningText().isEmpty());
}

TEST_F(PrintingTest, PrintWindowRemembersTheTypeAndPrintsAsPreviewed)
{
    // Guarded, because the window deletes itself after cancel() and the test checks exactly that.
    QPointer<RQPrintingController> window = RQPrintingController::createForContainer(tape);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(RQPrintingController::createForContainer(nullptr), nullptr);
    window->showWindow();
    // First use: the tape insert, duration only, size 0, 3 panels.
    EXPECT_EQ(window->currentPrintingController(), window->tapeInsertController());
    // Refers to options held by the window's controller, so it may not be used once the window has
    // been deleted further down.
    const auto& options = *window->tapeInsertController()->printingOptions();
    EXPECT_TRUE(options.includeDuration());
    EXPECT_FALSE(options.includeTimecode());
    EXPECT_EQ(options.tapeInsertSize(), 0);
    EXPECT_EQ(options.numberOfPages(), 3);

    window->outlets().printTypePopUp->setCurrentIndex(1);
    // Called directly, so the test does not depend on which signal of the combo box leads here.
    window->printTypeChanged(1);
    EXPECT_EQ(window->currentPrintingController(), window->contactSheetController());
    const QString pdf = dir.filePath(QStringLiteral("window.pdf"));
    // Takes the place of the dialog: it points the printer at the PDF file and returns true, as if
    // the user had accepted.
    RQPrintingController::setPrintDialogRunner([&](QPrinter& printer, QWidget*) {
        toPdf(printer, pdf, QPageSize::A4);
        return true;
    });
    EXPECT_TRUE(window->print());
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
    window->cancel();
    rqtest::endPass();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());

    QPointer<RQPrintingController> next = RQPrintingController::createForContainer(tape);
    // The type chosen in the first window is remembered after that window is gone. With nothing
    // stored, the tape insert would be current, as seen above.
    EXPECT_EQ(next->currentPrintingController(), next->contactSheetController());
    next->cancel();
}

} // namespace

namespace {

// The contact sheet's field table: a tick and a drag of rows change the
// options and the fields the cells show; only the table's own drag is taken.
TEST_F(PrintingTest, ContactSheetFieldTableTicksAndReordersTheFields)
{
    RQContactSheetPrintingController controller;
    controller.optionsPanel();
    QAbstractItemModel* table = controller.outlets().attributesTableView->model();
    const auto& options = controller.printingOptions();
    const QStringList before = options->displayableClipKeys();
    // Rows 0 and 1 are dragged and row 2 serves as a target, so three fields are the least that
    // will do.
    ASSERT_GE(before.size(), 3);
    // Asks the controller afresh on each call, since ticks and drags change what it answers.
    const auto shownNames = [&] {
        QStringList names;
        for (const RQContactSheetField& field : controller.customFieldInfo())
            names << field.displayName;
        return names;
    };

    // The tick is turned over from whatever it was, so the test holds for a field that starts
    // chosen or unchosen.
    const bool wasChecked = options->isClipKeySelected(before[0]);
    ASSERT_TRUE(
        table->setData(table->index(0, 0), wasChecked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(options->isClipKeySelected(before[0]), !wasChecked);
    EXPECT_EQ(shownNames().contains(before[0]), !wasChecked);

    // Qt leaves the object returned by mimeData() to the caller, hence the owning pointer.
    std::unique_ptr<QMimeData> drag(table->mimeData({table->index(0, 1), table->index(1, 1)}));
    QMimeData foreign;
    // The format name is the one a contact sheet drag might carry, but the content is not from
    // this table. The name alone must not be enough.
    foreign.setData(QStringLiteral("RQPrivateContactSheetItemsPboardType"),
                    "I am Reelquill. I am here to help you.");
    // Row 2 without a parent is a place between rows, where a drop is possible, so only the
    // content can be the reason to refuse.
    EXPECT_FALSE(table->canDropMimeData(&foreign, Qt::CopyAction, 2, 0, {}));
    // Row and column -1 with a valid parent is Qt's way of saying that the drop is onto that item.
    // Fields are put between others, so this is refused even for the table's own drag.
    EXPECT_FALSE(table->canDropMimeData(drag.get(), Qt::CopyAction, -1, -1, table->index(2, 1)))
        << "onto a row";
    // The same -1 without a parent means the empty space of the view, taken here as the end of the
    // list.
    ASSERT_TRUE(table->dropMimeData(drag.get(), Qt::CopyAction, -1, -1, {})) << "below the last row";
    // The two dragged rows go to the end in their old order: A B C D becomes C D A B.
    QStringList after = before.mid(2);
    after << before[0] << before[1];
    EXPECT_EQ(options->displayableClipKeys(), after);
    EXPECT_EQ(table->index(0, 1).data().toString(), before[2]);
    // After the move the cells list the chosen fields in the new order, so the controller has to
    // follow the options and not a copy taken earlier.
    EXPECT_EQ(shownNames(), options->selectedDisplayableClipKeys());
}

} // namespace

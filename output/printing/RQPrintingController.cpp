/*
 * Runs the print window: it builds the widgets in code, hands one container to two print-type
 * controllers and switches options page, preview and print job between them. buildInterface stores
 * the outlets that windowDidLoad then fills, so they must be set by that time. One QPrinter serves
 * the paper size, the dialog and the print job, so a choice made in the dialog is still there for
 * the next print. Both the first load and a change of type end in showCurrentPrintView, which
 * swaps the preview.
 */
#include "output/printing/RQPrintingController.h"

#include "output/printing/RQContactSheetPrintingController.h"
#include "output/printing/RQTapeInsertPrintingController.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"
#include "widgets/RQAlertService.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An empty runner, the state at start, makes print() show a QPrintDialog. The static is shared by
// all print windows.
RQPrintingController::PrintDialogRunner& printDialogRunner()
{
    static RQPrintingController::PrintDialogRunner runner;
    return runner;
}

bool buildPrintWindow(RQWindowController& owner)
{
    auto& controller = static_cast<RQPrintingController&>(owner);
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("printWindow"));
    window->setWindowTitle(platform::tr("Print"));
    window->resize(900, 700);

    RQPrintingController::Outlets o;
    o.printTypePopUp = new QComboBox(window);
    // The items follow the order of the enum, so a type is also its index: Tape Insert 0, Contact
    // Sheet 1. windowDidLoad adds the options panels in the same order and uses the type as index
    // for both widgets; a new type must keep the three in step.
    o.printTypePopUp->addItem(platform::tr("Tape Insert"), RQPrintingController::TapeInsertType);
    o.printTypePopUp->addItem(platform::tr("Contact Sheet"), RQPrintingController::ContactSheetType);
    o.optionsTabView = new QStackedWidget(window);
    o.optionsTabView->setMinimumWidth(280);
    o.previewScrollView = new QScrollArea(window);
    // The print view keeps its own size and is scrolled when it is larger than the area.
    o.previewScrollView->setWidgetResizable(false);
    o.previewScrollView->setAlignment(Qt::AlignCenter);
    o.helpButton = new QToolButton(window);
    o.helpButton->setText(QStringLiteral("?"));
    o.helpButton->setToolTip(platform::tr("Help"));
    o.cancelButton = new QPushButton(platform::tr("Cancel"), window);
    o.printButton = new QPushButton(platform::tr("Print…"), window);
    o.printButton->setDefault(true);
    // activated is sent for a user's choice only, so setCurrentIndex in windowDidLoad does not run
    // printTypeChanged.
    QObject::connect(o.printTypePopUp, &QComboBox::activated, &controller,
                     &RQPrintingController::printTypeChanged);
    QObject::connect(o.helpButton, &QToolButton::clicked, &controller, &RQPrintingController::showHelp);
    QObject::connect(o.cancelButton, &QPushButton::clicked, &controller, &RQPrintingController::cancel);
    QObject::connect(o.printButton, &QPushButton::clicked, &controller,
                     [&controller] { controller.print(); });

    auto* side = new QVBoxLayout;
    side->addWidget(o.printTypePopUp);
    side->addWidget(o.optionsTabView, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(side);
    body->addWidget(o.previewScrollView, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(o.helpButton);
    buttons->addStretch();
    buttons->addWidget(o.cancelButton);
    buttons->addWidget(o.printButton);
    auto* layout = new QVBoxLayout(window);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    controller.setOutlets(o);
    controller.setWindow(window);
    return true;
}

} // namespace

// Stays in force for later windows too; passing an empty function brings the dialog back.
void RQPrintingController::setPrintDialogRunner(PrintDialogRunner runner)
{
    printDialogRunner() = std::move(runner);
}

// Returned by reference so that a caller can assign the page.
std::function<void()>& RQPrintingController::displayPrintWindowHelpPage()
{
    static std::function<void()> page;
    return page;
}

RQPrintingController* RQPrintingController::createForContainer(const RQVideoClipContainerPtr& container)
{
    if (!container)
        return nullptr;
    return create<RQPrintingController>(container);
}

RQPrintingController::RQPrintingController(RQVideoClipContainerPtr container)
    : m_clipContainer(std::move(container))
{
    m_tapeInsertController = new RQTapeInsertPrintingController(this);
    m_contactSheetController = new RQContactSheetPrintingController(this);
}

RQPrintingController::~RQPrintingController()
{
    // The preview views belong to their print-type controllers; a window
    // already gone took the shown one with it.
    if (isWindowLoaded() && m_outlets.previewScrollView)
        m_outlets.previewScrollView->takeWidget();
}

void RQPrintingController::init()
{
    RQWindowController::init();
}

bool RQPrintingController::buildInterface()
{
    return buildPrintWindow(*this);
}

void RQPrintingController::windowDidLoad()
{
    RQWindowController::windowDidLoad();
    // fullRect is the whole sheet including its margins, in points, the unit the insert is laid
    // out in: A4 gives 595 × 842.
    const QSizeF paper = m_printer.pageLayout().fullRect(QPageLayout::Point).size();
    m_tapeInsertController->setPaperSize(paper);
    m_tapeInsertController->setVideoClipContainer(m_clipContainer);
    m_contactSheetController->setVideoClipContainer(m_clipContainer);
    m_outlets.optionsTabView->addWidget(m_tapeInsertController->optionsPanel());
    m_outlets.optionsTabView->addWidget(m_contactSheetController->optionsPanel());

    const qint64 last =
        platform::UserDefaults::standardUserDefaults().integerForKey(lastChosenPrintingTabKey());
    // Only a stored 0 selects the tape insert. Any other number, even one that is no print type,
    // opens the contact sheet, so the index below is 0 or 1.
    const int type = last == TapeInsertType ? TapeInsertType : ContactSheetType;
    m_outlets.printTypePopUp->setCurrentIndex(type);
    m_outlets.optionsTabView->setCurrentIndex(type);
    m_currentPrintingController = type == TapeInsertType
                                      ? static_cast<RQAbstractPrintingController*>(m_tapeInsertController)
                                      : m_contactSheetController;
    showCurrentPrintView();
}

// Needs m_currentPrintingController to be set already: the flags, the view and the final call are
// all derived from it.
void RQPrintingController::showCurrentPrintView()
{
    m_tapeInsertController->setSelectedController(m_currentPrintingController == m_tapeInsertController);
    m_contactSheetController->setSelectedController(m_currentPrintingController == m_contactSheetController);
    QScrollArea* preview = m_outlets.previewScrollView;
    // setWidget deletes the widget it replaces. Taking the old view out first keeps it alive for
    // its controller, which shows it again when the user switches back.
    preview->takeWidget();
    if (QWidget* view = m_currentPrintingController->printView()) {
        preview->setWidget(view);
        // A widget put into a scroll area that is already visible stays hidden until it is shown
        // explicitly.
        view->show();
    }
    m_currentPrintingController->printViewNowInScrollView(preview);
}

// Picking the type that is already shown runs the whole sequence again, since activated is also
// sent for an unchanged choice.
void RQPrintingController::printTypeChanged(int index)
{
    const int type = m_outlets.printTypePopUp->itemData(index).toInt();
    platform::UserDefaults::standardUserDefaults().setInteger(type, lastChosenPrintingTabKey());
    m_outlets.optionsTabView->setCurrentIndex(type);
    if (type != TapeInsertType && type != ContactSheetType)
        return;
    // The old controller is told while it is still the current one and its view is still in the
    // preview; the new one is told only after its view has been put there.
    if (m_currentPrintingController)
        m_currentPrintingController->controllerWillBecomeInactive();
    m_currentPrintingController = type == TapeInsertType
                                      ? static_cast<RQAbstractPrintingController*>(m_tapeInsertController)
                                      : m_contactSheetController;
    showCurrentPrintView();
    m_currentPrintingController->controllerWillBecomeActive();
}

// False has three causes: no current type, a cancelled dialog and a failed print. Only the last
// one shows an alert.
bool RQPrintingController::print()
{
    if (!m_currentPrintingController)
        return false;
    // Comes before the dialog, so what the user picks there is applied last.
    m_currentPrintingController->setUpPrinter(m_printer);
    const PrintDialogRunner& runner = printDialogRunner();
    // The trailing call belongs to the lambda alone, so a QPrintDialog is created only when no
    // runner is set. Both branches work on m_printer itself, which carries the choices on to the
    // print below.
    const bool accepted = runner ? runner(m_printer, window()) : [this] {
        QPrintDialog dialog(&m_printer, window());
        return dialog.exec() == QDialog::Accepted;
    }();
    if (!accepted)
        return false;
    // The chosen paper shapes the preview too.
    m_tapeInsertController->setPaperSize(m_printer.pageLayout().fullRect(QPageLayout::Point).size());
    if (m_currentPrintingController->print(m_printer))
        return true;
    RQAlert alert;
    alert.title = platform::tr("The page could not be printed.");
    alert.message = platform::tr("The printer or the file chosen for printing could not be written.");
    // The handler ignores the button, as the alert only informs.
    RQAlertService::shared().beginSheet(alert, window(), [](int) {});
    return false;
}

void RQPrintingController::cancel()
{
    // The controller is released with its window, so nothing after close() should touch a member.
    if (QWidget* w = window())
        w->close();
}

void RQPrintingController::showHelp()
{
    if (const auto& page = displayPrintWindowHelpPage())
        page();
}

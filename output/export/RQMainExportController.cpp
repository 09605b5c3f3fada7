/*
 * Runs the export sheet from construction to its end. buildExportWindow makes the widgets and
 * stores them as outlets, and windowDidLoad then restores the last tab. The tab index selects
 * m_currentExportController through setupForSelectedTab, and exportClicked gives that exporter the
 * scope, asks for a path and lets it write. Cancel, Escape, the close box and a successful export
 * all finish in endSheet, after which the controller must not be used. Count text and scope both
 * come from m_selection and test its cases in the same order.
 */
#include "output/export/RQMainExportController.h"

#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/support/RQLogger.h"
#include "output/export/RQBCLExportController.h"
#include "output/export/RQCSVExportController.h"
#include "output/export/RQExportSelection.h"
#include "output/export/RQFCPXMLExportController.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"
#include "widgets/RQAlertService.h"

#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Holds the replaceable panel for the whole process. It starts empty, which makes exportClicked
// use the file dialog.
RQMainExportController::SavePanelRunner& savePanelRunner()
{
    static RQMainExportController::SavePanelRunner runner;
    return runner;
}

std::optional<QString> runSaveDialog(QWidget* parent, const QString& suggestedName)
{
    const QString path = QFileDialog::getSaveFileName(parent, platform::tr("Export"), suggestedName);
    // The file dialog returns an empty string when cancelled.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// A dialog whose Escape key and close box go to the controller's cancel.
class ExportSheet : public QDialog {
public:
    ExportSheet(QWidget* parent, RQMainExportController& controller)
        : QDialog(parent), m_controller(controller)
    {
    }
    // QDialog would only hide itself here. Going through cancel reaches endSheet, which also lets
    // the window and the controller go.
    void reject() override { m_controller.cancel(); }

private:
    RQMainExportController& m_controller;
};

bool buildExportWindow(RQWindowController& owner)
{
    // The cast relies on buildInterface, which passes the controller itself.
    auto& controller = static_cast<RQMainExportController&>(owner);
    auto* sheet = new ExportSheet(controller.mainWindow(), controller);
    sheet->setObjectName(QStringLiteral("exportWindow"));
    sheet->setWindowTitle(platform::tr("Export"));
    sheet->setWindowModality(Qt::WindowModal);

    RQMainExportController::Outlets o;
    o.tabView = new QTabWidget(sheet);
    // The order of the addTab calls must match the Tab enum: the index picks the exporter in
    // setupForSelectedTab and is also what the defaults store.
    o.tabView->addTab(controller.csvExportController()->view(o.tabView), platform::tr("CSV"));
    o.tabView->addTab(controller.bclExportController()->view(o.tabView), platform::tr("Batch Capture List"));
    o.tabView->addTab(controller.fcpXmlExportController()->view(o.tabView),
                      platform::tr("Final Cut Pro XML"));
    o.helpButton = new QToolButton(sheet);
    o.helpButton->setText(QStringLiteral("?"));
    o.helpButton->setToolTip(platform::tr("Help"));
    o.exportCountTF = new QLabel(sheet);
    o.exportCountTF->setObjectName(QStringLiteral("exportCountTF"));
    o.cancelButton = new QPushButton(platform::tr("Cancel"), sheet);
    // A push button in a dialog is auto-default and would become the default button on gaining
    // focus; switching this off keeps Return from triggering Cancel that way.
    o.cancelButton->setAutoDefault(false);
    o.exportButton = new QPushButton(platform::tr("Export"), sheet);
    o.exportButton->setDefault(true);
    QObject::connect(o.helpButton, &QToolButton::clicked, &controller, &RQMainExportController::showHelp);
    QObject::connect(o.cancelButton, &QPushButton::clicked, &controller, &RQMainExportController::cancel);
    QObject::connect(o.exportButton, &QPushButton::clicked, &controller,
                     &RQMainExportController::exportClicked);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(o.helpButton);
    buttons->addWidget(o.exportCountTF, 1);
    buttons->addWidget(o.cancelButton);
    buttons->addWidget(o.exportButton);
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(o.tabView, 1);
    layout->addLayout(buttons);
    sheet->resize(520, 420);

    // windowDidLoad reads the label and the tab view from the outlets, so they must be set before
    // it runs.
    controller.setOutlets(o);
    controller.setWindow(sheet);
    return true;
}

// Null containers are skipped. A clip found in two containers counts twice, as it does in
// RQExportControllerHelper's list; the XML document writes it once.
int clipCountOf(const RQVideoClipContainerList& containers)
{
    int count = 0;
    for (const auto& container : containers)
        if (container)
            count += int(container->allClips().size());
    return count;
}

} // namespace

RQMainExportController::SavePanelRunner RQMainExportController::setSavePanelRunner(SavePanelRunner runner)
{
    // Handing back the previous runner lets a caller put it back later.
    return std::exchange(savePanelRunner(), std::move(runner));
}

// Returned by reference so that the page can be set by assigning to the result.
std::function<void()>& RQMainExportController::displayExportHelpPage()
{
    static std::function<void()> page;
    return page;
}

RQMainExportController::RQMainExportController(std::unique_ptr<RQExportSelection> selection)
    : m_selection(std::move(selection))
{
    // The exporters are children of this controller and are deleted with it, so the plain pointers
    // own nothing. The CSV exporter is also given the selection, which is why m_selection must be
    // set first.
    m_csvExportController = new RQCSVExportController(*m_selection, this);
    m_bclExportController = new RQBCLExportController(this);
    m_fcpXmlExportController = new RQFCPXMLExportController(this);
}

RQMainExportController::~RQMainExportController() = default;

void RQMainExportController::init()
{
    RQWindowController::init();
}

bool RQMainExportController::buildInterface()
{
    return buildExportWindow(*this);
}

QWidget* RQMainExportController::mainWindow() const
{
    return m_selection->mainWindow();
}

QDialog* RQMainExportController::sheet()
{
    // Gives null when the window is missing or is not a dialog; callers check for that.
    return qobject_cast<QDialog*>(window());
}

// Keep the order of these cases the same as in giveScopeTo, or the line would announce a different
// scope from the one exported. Selected clips win over selected containers.
QString RQMainExportController::exportCountText(const RQExportSelection& selection)
{
    if (selection.isTopLevelTapesSelected()) {
        const auto tapes = selection.allVideoTapes();
        return platform::tr("exporting %1 clips from all tapes")
            .arg(clipCountOf(RQVideoClipContainerList(tapes.begin(), tapes.end())));
    }
    if (selection.isTopLevelGroupsSelected())
        return platform::tr("choose a tape or group for exporting");
    const RQVideoClipList clips = selection.selectedVideoClips();
    if (!clips.empty())
        return platform::tr("exporting %1 clips").arg(clips.size());
    return platform::tr("exporting %1 clips from selected tapes/groups")
        .arg(clipCountOf(selection.selectedVideoClipContainers()));
}

void RQMainExportController::windowDidLoad()
{
    RQWindowController::windowDidLoad();
    m_outlets.exportCountTF->setText(exportCountText(*m_selection));
    const qint64 stored =
        platform::UserDefaults::standardUserDefaults().integerForKey(lastChosenExportTabKey());
    // The range is checked on the 64-bit value before it is narrowed. With three tabs, a stored 7
    // or -1 opens the CSV tab.
    const int tab = stored >= 0 && stored < m_outlets.tabView->count() ? int(stored) : CSVTab;
    {
        // Restoring the tab is not a choice by the user, so it must not report a change.
        const QSignalBlocker block(m_outlets.tabView);
        m_outlets.tabView->setCurrentIndex(tab);
    }
    connect(m_outlets.tabView, &QTabWidget::currentChanged, this,
            &RQMainExportController::tabViewDidSelectTab);
    // Called directly because the restored index sent no signal; without it no exporter would be
    // current until the user changed tabs.
    setupForSelectedTab();
}

// The argument is not used: the sheet got its parent from the selection when it was built.
void RQMainExportController::displaySheetUsingWindow(QWidget*)
{
    if (QDialog* dialog = sheet())
        dialog->open(); // window-modal on the main window
}

void RQMainExportController::tabViewDidSelectTab(int index)
{
    platform::UserDefaults::standardUserDefaults().setInteger(index, lastChosenExportTabKey());
    setupForSelectedTab();
}

void RQMainExportController::setupForSelectedTab()
{
    switch (m_outlets.tabView->currentIndex()) {
    case CSVTab:
        m_currentExportController = m_csvExportController;
        break;
    case BCLTab:
        m_currentExportController = m_bclExportController;
        break;
    case FCPXMLTab:
        m_currentExportController = m_fcpXmlExportController;
        break;
    // An index outside the enum keeps the exporter that was current before.
    default:
        break;
    }
    if (m_currentExportController)
        m_currentExportController->willDisplayView();
}

// Tapes come first, then Groups, then clips, then containers. Only the Groups item answers false;
// an empty list of selected containers is still passed on and answers true.
bool RQMainExportController::giveScopeTo(RQExportingController& exporter) const
{
    if (m_selection->isTopLevelTapesSelected()) {
        const auto tapes = m_selection->allVideoTapes();
        exporter.setVideoClipContainersForExporting(RQVideoClipContainerList(tapes.begin(), tapes.end()));
        return true;
    }
    if (m_selection->isTopLevelGroupsSelected())
        return false;
    const RQVideoClipList clips = m_selection->selectedVideoClips();
    if (!clips.empty())
        exporter.setClipsForExporting(clips);
    else
        exporter.setVideoClipContainersForExporting(m_selection->selectedVideoClipContainers());
    return true;
}

void RQMainExportController::exportClicked()
{
    if (!m_currentExportController) {
        RQLogger::appendln(QStringLiteral("No exporting done because current export controller is nil."));
        return;
    }
    RQExportingController& exporter = *m_currentExportController;
    // The scope is handed over before the panel opens. With the Groups item selected the click
    // ends here, and the sheet stays open with its count line asking for a tape or group.
    if (!giveScopeTo(exporter))
        return;
    const RQVideoClipList clips = m_selection->selectedVideoClips();
    // Only a single selected clip suggests a name; for none or several the panel starts with an
    // empty one.
    const QString suggested = clips.size() == 1 ? clips.front()->name() : QString();
    const SavePanelRunner& runner = savePanelRunner();
    const std::optional<QString> path =
        runner ? runner(sheet(), suggested) : runSaveDialog(sheet(), suggested);
    // Cancelling the panel leaves the sheet open for another try.
    if (!path)
        return;
    const RQExportResult result = exporter.doExportUsingPath(*path);
    if (!result.ok) {
        m_outlets.exportCountTF->setText(platform::tr("Export failed"));
        RQAlert alert;
        alert.title = platform::tr("The export could not be written.");
        alert.message = result.error;
        alert.style = RQAlert::Style::Critical;
        RQAlertService::shared().runAlert(alert);
        // Returning without endSheet keeps the sheet open, so the user can choose another path.
        return;
    }
    m_outlets.exportCountTF->setText(platform::tr("Export complete"));
    // Must stay the last step, since the controller goes with its sheet.
    endSheet(1);
}

void RQMainExportController::cancel()
{
    endSheet(1);
}

void RQMainExportController::showHelp()
{
    // Calling an empty std::function would throw, so the page is tested first.
    if (displayExportHelpPage())
        displayExportHelpPage()();
}

void RQMainExportController::endSheet(int returnCode)
{
    if (QDialog* dialog = sheet()) {
        // The dialog is finished first, because it must not be used once windowWillClose has let
        // it go.
        dialog->done(returnCode);
        // The sheet is over (hidden already, so no close event comes): the
        // window and this controller go as when a window closes.
        windowWillClose(dialog);
    }
}

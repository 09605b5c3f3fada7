/*
 * Runs the window that lists the catalog's tapes and starts iMovie runs for the selected or all
 * suitable ones. Catalog notices reload the list directly, while mounts and unmounts go through a
 * short timer. A confirmed request sets up the generator and hands it to a progress sheet. The
 * controller is itself a listener of the generator, and when a run ends it shows the errors
 * collected, if there are any.
 */
#include "output/imovie/iMovieLibraryGeneratorController.h"

#include "catalog/files/ZRFileUtilities.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "output/imovie/iMovieLibraryGeneratorProgressController.h"
#include "output/imovie/iMovieTapeTableModel.h"
#include "platform/MountMonitor.h"
#include "widgets/RQAlertService.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QVBoxLayout>

#include <set>

namespace {

// The cast relies on the owner being an iMovieLibraryGeneratorController, which holds because
// buildInterface is the caller and passes itself.
bool buildLibraryGeneratorWindow(RQWindowController& owner)
{
    auto& controller = static_cast<iMovieLibraryGeneratorController&>(owner);
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("iMovieLibraryGenerator"));
    window->setWindowTitle(QStringLiteral("iMovie Events"));
    iMovieLibraryGeneratorController::Outlets o;
    o.tapeTableView = new QTableView(window);
    o.tapeTableView->setModel(controller.tableModel());
    o.tapeTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected at once, and selectedTapes sorts out which of them count.
    o.tapeTableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    o.tapeTableView->verticalHeader()->hide();
    o.tapeTableView->horizontalHeader()->setStretchLastSection(true);
    o.eventNameGeneratedFromTapeNameCB = new QCheckBox(QStringLiteral("Tape name"), window);
    o.eventNameGeneratedFromGroupNameCB = new QCheckBox(QStringLiteral("Group name"), window);
    o.generateSelectedButton = new QPushButton(QStringLiteral("Generate Selected"), window);
    o.generateAllButton = new QPushButton(QStringLiteral("Generate All"), window);
    o.helpButton = new QToolButton(window);
    o.helpButton->setText(QStringLiteral("?"));
    QObject::connect(o.generateSelectedButton, &QPushButton::clicked, &controller,
                     &iMovieLibraryGeneratorController::generateSelected);
    QObject::connect(o.generateAllButton, &QPushButton::clicked, &controller,
                     &iMovieLibraryGeneratorController::generateAll);
    QObject::connect(o.helpButton, &QToolButton::clicked, &controller,
                     &iMovieLibraryGeneratorController::showHelp);

    auto* naming = new QHBoxLayout;
    naming->addWidget(new QLabel(QStringLiteral("Generate Event Name from:"), window));
    naming->addWidget(o.eventNameGeneratedFromTapeNameCB);
    naming->addWidget(o.eventNameGeneratedFromGroupNameCB);
    naming->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(o.helpButton);
    buttons->addStretch();
    buttons->addWidget(o.generateSelectedButton);
    buttons->addWidget(o.generateAllButton);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(o.tapeTableView, 1);
    layout->addLayout(naming);
    layout->addLayout(buttons);
    window->resize(600, 400);
    // windowDidLoad uses the outlets without checking them, so they must be set before it runs.
    controller.setOutlets(o);
    controller.setWindow(window);
    return true;
}

} // namespace

// Keeps to one window: if one is open, its controller is returned and the arguments passed in are
// not used.
iMovieLibraryGeneratorController*
iMovieLibraryGeneratorController::libraryGeneratorController(const std::shared_ptr<RQMasterCatalog>& catalog,
                                                             std::shared_ptr<platform::MountMonitor> mounts)
{
    if (QWidget* window = findWindowForControllerClass<iMovieLibraryGeneratorController>())
        if (auto* open = qobject_cast<iMovieLibraryGeneratorController*>(delegateOfWindow(window)))
            return open;
    return create<iMovieLibraryGeneratorController>(catalog, std::move(mounts));
}

// A hook shared by the whole program. It starts out empty, and showHelp does nothing until
// something is assigned to it.
std::function<void()>& iMovieLibraryGeneratorController::displayEyeMovieExportHelpPage()
{
    static std::function<void()> page;
    return page;
}

// Without a monitor from the caller it makes one that reads the system's mount table. The
// generator is created in the initializer list because the table model is given a reference to it.
iMovieLibraryGeneratorController::iMovieLibraryGeneratorController(
    const std::shared_ptr<RQMasterCatalog>& catalog, std::shared_ptr<platform::MountMonitor> mounts)
    : m_catalog(catalog),
      m_mounts(mounts ? std::move(mounts)
                      : std::make_shared<platform::MountMonitor>(platform::MountTableSource::system())),
      m_generator(std::make_unique<iMovieEventGenerator>())
{
    m_tableModel = new iMovieTapeTableModel(*m_generator, this);
    m_generator->addProgressListener(this);
    // Roots already set on a monitor that was passed in are kept.
    if (m_mounts->mountRoots().isEmpty())
        m_mounts->setMountRoots(ZRFileUtilities::removableMountRoots());
    // Single shot and restarted by each mount event, so the list is updated once, 700 ms after the
    // last of a burst.
    m_mountTimer.setSingleShot(true);
    m_mountTimer.setInterval(700);
    connect(&m_mountTimer, &QTimer::timeout, this, &iMovieLibraryGeneratorController::updateTapesTableView);
}

iMovieLibraryGeneratorController::~iMovieLibraryGeneratorController()
{
    for (const auto& connection : m_mountConnections)
        disconnect(connection);
    // The sheet first, then the generator: its destructor cancels the run and
    // waits for the worker, so nothing is posted to what is gone.
    delete m_progressController;
    // Taken off the list while the generator still exists, so it is not left holding a pointer to
    // this object.
    m_generator->removeProgressListener(this);
    m_generator.reset();
}

void iMovieLibraryGeneratorController::init()
{
    RQWindowController::init();
}

// Event names come from the tape name at first; the group box starts unchecked, as a new QCheckBox
// does.
void iMovieLibraryGeneratorController::windowDidLoad()
{
    RQWindowController::windowDidLoad();
    m_outlets.eventNameGeneratedFromTapeNameCB->setChecked(true);
    // The list follows the catalog: tapes added, removed or renamed.
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const QString& name : {RQNotice::MasterCatalogDidChange, RQNotice::VideoSourceDidChange,
                                RQNotice::VideoSourceGroupDidChange})
        m_observers.push_back(
            center.addObserver(name, [this](const platform::Notification&) { reloadTapes(); }));
    if (m_mounts) {
        m_mountConnections.push_back(connect(m_mounts.get(), &platform::MountMonitor::volumeMounted, this,
                                             &iMovieLibraryGeneratorController::scheduleTapesUpdate));
        m_mountConnections.push_back(connect(m_mounts.get(), &platform::MountMonitor::volumeUnmounted, this,
                                             &iMovieLibraryGeneratorController::scheduleTapesUpdate));
    }
    reloadTapes();
}

// Asks a run to stop but does not wait for it; the waiting is left to the generator's destructor.
// Stopping the timer prevents a pending update from touching the list after the window has closed.
void iMovieLibraryGeneratorController::windowWillClose(QWidget* window)
{
    m_observers.clear();
    m_mountTimer.stop();
    m_generator->cancel();
    RQWindowController::windowWillClose(window);
}

// Without a catalog the list is empty. The reasons are worked out anew each time, because a tape's
// suitability changes with its clips' dates and with the volumes that are mounted.
void iMovieLibraryGeneratorController::reloadTapes()
{
    const auto tapes = m_catalog ? m_catalog->allVideoTapes() : std::vector<std::shared_ptr<RQVideoTape>>{};
    m_tableModel->setTapes(tapes, iMovieEventGenerator::checkIfCanGenerateClipsForTapes(tapes));
}

void iMovieLibraryGeneratorController::scheduleTapesUpdate()
{
    m_mountTimer.start();
}

void iMovieLibraryGeneratorController::updateTapesTableView()
{
    // The tapes are told before the reload, since reloadTapes asks them how many originals exist.
    for (const auto& tape : m_tableModel->tapes())
        tape->noteNumberOfOriginalClipsChanged();
    reloadTapes();
}

std::vector<std::shared_ptr<RQVideoTape>> iMovieLibraryGeneratorController::selectedTapes() const
{
    // The selection holds one index per cell, so a row turns up once for each column. The set
    // reduces that to one and puts the rows in table order: cells from rows 2, 0 and 2 give 0 and
    // 2. Rows with a reason against them are dropped even though they can be selected.
    std::set<int> rows;
    for (const QModelIndex& index : m_outlets.tapeTableView->selectionModel()->selectedIndexes())
        if (m_tableModel->reasonForRow(index.row()).isEmpty())
            rows.insert(index.row());
    std::vector<std::shared_ptr<RQVideoTape>> tapes;
    for (int row : rows)
        if (row < int(m_tableModel->tapes().size()))
            tapes.push_back(m_tableModel->tapes()[row]);
    return tapes;
}

void iMovieLibraryGeneratorController::generateSelected()
{
    generateForTapes(selectedTapes());
}

// Ignores the selection and takes the rows that have no reason against them.
void iMovieLibraryGeneratorController::generateAll()
{
    std::vector<std::shared_ptr<RQVideoTape>> tapes;
    for (int row = 0; row < int(m_tableModel->tapes().size()); ++row)
        if (m_tableModel->reasonForRow(row).isEmpty())
            tapes.push_back(m_tableModel->tapes()[row]);
    generateForTapes(tapes);
}

// Nothing in the generator is changed until the user has confirmed, so cancelling keeps the
// earlier settings. The run is not started here: the generator goes to the progress controller
// fully set up.
void iMovieLibraryGeneratorController::generateForTapes(
    const std::vector<std::shared_ptr<RQVideoTape>>& tapes)
{
    // The tapes and naming switches of a run in progress are left alone.
    if (m_generator->isRunning())
        return;
    const bool byTape = m_outlets.eventNameGeneratedFromTapeNameCB->isChecked();
    const bool byGroup = m_outlets.eventNameGeneratedFromGroupNameCB->isChecked();
    // With both boxes off there would be nothing to build a folder name from.
    if (!byTape && !byGroup) {
        RQAlertService::shared().runAlert(
            {QStringLiteral("Cannot Name Events"),
             QStringLiteral(
                 "You have to check at least one of the 'Generate Event Name from' checkboxes so we "
                 "know how to generate Event names in iMovie"),
             {QStringLiteral("OK")}});
        return;
    }
    const int answer = RQAlertService::shared().runAlert(
        {QStringLiteral("Generate Confirmation"),
         QStringLiteral("Are you sure you want to generate events for %1 tapes?").arg(tapes.size()),
         {QStringLiteral("Yes"), QStringLiteral("Cancel")}});
    if (answer != RQAlertService::DefaultButton)
        return;
    m_generator->setEventNameGeneratedFromTapeName(byTape);
    m_generator->setEventNameGeneratedFromGroupName(byGroup);
    m_generator->setVideoTapes(tapes);
    // Each run gets a new sheet; the one from the run before is removed first.
    delete m_progressController;
    m_progressController = new iMovieLibraryGeneratorProgressController(this);
    m_progressController->setiMovieEventGenerator(m_generator.get());
    m_progressController->showProgressSheetOnWindow(window());
}

// The errors wait for the next turn of the event loop, so that deliver can first tell the
// remaining listeners that the run has ended.
void iMovieLibraryGeneratorController::didCanceliMovieGeneration()
{
    QTimer::singleShot(0, this, &iMovieLibraryGeneratorController::showErrorsIfNeeded);
}

// The tapes stay the same, but their rows and reasons are set again. The record entries were
// queued before this notice, so the generator already has the new numbers.
void iMovieLibraryGeneratorController::didCompleteiMovieGeneration()
{
    m_tableModel->setTapes(m_tableModel->tapes(),
                           iMovieEventGenerator::checkIfCanGenerateClipsForTapes(m_tableModel->tapes()));
    QTimer::singleShot(0, this, &iMovieLibraryGeneratorController::showErrorsIfNeeded);
}

// The failures were queued ahead of the final notice, so the list is complete by now. Nothing is
// shown if the window was not loaded.
void iMovieLibraryGeneratorController::showErrorsIfNeeded()
{
    const QStringList errors = m_generator->errorsDuringGeneration();
    if (errors.isEmpty() || !isWindowLoaded())
        return;
    // Built at the first need and used again afterwards; only the text is replaced for each run.
    if (!m_errorsWindow) {
        m_errorsWindow = new QDialog(window());
        m_errorsWindow->setObjectName(QStringLiteral("errorsWindow"));
        m_errorsWindow->setWindowModality(Qt::WindowModal);
        m_errorsTextView = new QPlainTextEdit(m_errorsWindow);
        m_errorsTextView->setReadOnly(true);
        auto* ok = new QPushButton(QStringLiteral("OK"), m_errorsWindow);
        connect(ok, &QPushButton::clicked, this, &iMovieLibraryGeneratorController::closeErrorsWindow);
        auto* layout = new QVBoxLayout(m_errorsWindow);
        layout->addWidget(m_errorsTextView);
        layout->addWidget(ok, 0, Qt::AlignRight);
        m_errorsWindow->resize(480, 260);
    }
    m_errorsTextView->setPlainText(errors.join(QLatin1Char('\n')));
    // Unlike exec(), open() returns at once, and the dialog blocks only the window it belongs to.
    m_errorsWindow->open();
}

// done() hides the dialog without deleting it, so showErrorsIfNeeded can open it again.
void iMovieLibraryGeneratorController::closeErrorsWindow()
{
    if (m_errorsWindow)
        m_errorsWindow->done(1);
}

void iMovieLibraryGeneratorController::showHelp()
{
    if (displayEyeMovieExportHelpPage())
        displayEyeMovieExportHelpPage()();
}

bool iMovieLibraryGeneratorController::buildInterface()
{
    return buildLibraryGeneratorWindow(*this);
}

/*
 * Builds the sheet in code, keeps it in step with a shared RQTapeBurningHandler and runs the burn
 * on a worker thread. The monitor's lists go to the handler, whose notification comes back here to
 * refill the burner popup; the user's choices go into the handler too, and updateUI() then derives
 * the status text, the warning and the Burn button from it. burnDisc() closes the sheet before it
 * starts the worker, which reaches the widgets only through calls queued to the main thread, the
 * last being burnEnded(). m_ended is set by a cancel or a started burn, whichever comes first, and
 * shuts out the other.
 */
#include "output/burning/RQTapeBurningController.h"

#include "catalog/support/Prefs.h"
#include "catalog/support/RQLogger.h"
#include "output/burning/RQBurnDeviceMonitor.h"
#include "output/burning/RQTapeBurningHandler.h"
#include "output/burning/RQTapeBurningHost.h"
#include "output/burning/RQTapeBurningTableModel.h"
#include "platform/Localization.h"
#include "widgets/OAGradientTableView.h"
#include "widgets/RQAlertService.h"
#include "widgets/RQSheetDialog.h"
#include "widgets/RQWhiteHighlightTextFieldCell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Creates the widgets, wires their actions and hands them over with setOutlets() and setWindow().
// The cast holds because buildInterface() passes *this. The raw pointers in Outlets are valid only
// as long as the sheet, which is the parent of them all.
bool buildBurnWindow(RQWindowController& owner)
{
    auto& controller = static_cast<RQTapeBurningController&>(owner);
    auto* sheet = new RQSheetDialog(controller.mainWindow(), [&controller] { controller.cancel(); });
    sheet->setObjectName(QStringLiteral("burnWindow"));
    sheet->setWindowTitle(platform::tr("Burn Disc"));

    RQTapeBurningController::Outlets o;
    o.tapeTableView = new OAGradientTableView(sheet);
    o.tapeTableView->setMinimumSize(420, 200);
    o.selectedStatusTF = new QLabel(platform::tr("%1 tapes selected: %2"), sheet);
    o.insertMediaTF = new QLabel(sheet);
    o.insertMediaTF->setObjectName(QStringLiteral("insertMediaTF"));
    o.burnerPopUp = new QComboBox(sheet);
    o.discNameTF = new QLineEdit(sheet);
    o.discNameTF->setMaxLength(32);
    o.excludeDVSwitch = new QCheckBox(platform::tr("Leave out the DV files"), sheet);
    o.helpButton = new QToolButton(sheet);
    o.helpButton->setText(QStringLiteral("?"));
    o.helpButton->setToolTip(platform::tr("Help"));
    o.cancelButton = new QPushButton(platform::tr("Cancel"), sheet);
    // A push button in a dialog is auto-default unless told otherwise, so a focused Cancel would
    // take the Return key from Burn.
    o.cancelButton->setAutoDefault(false);
    o.burnButton = new QPushButton(platform::tr("Burn"), sheet);
    o.burnButton->setDefault(true);

    // activated and, below, clicked fire for the user's own actions but not for setCurrentIndex()
    // or setChecked(), so loadBurnerPopUp() and updateUI() can set these widgets without running
    // the actions again.
    QObject::connect(o.burnerPopUp, &QComboBox::activated, &controller,
                     &RQTapeBurningController::changedBurners);
    QObject::connect(o.excludeDVSwitch, &QCheckBox::clicked, &controller,
                     &RQTapeBurningController::excludeDVChanged);
    QObject::connect(o.helpButton, &QToolButton::clicked, &controller, &RQTapeBurningController::showHelp);
    QObject::connect(o.cancelButton, &QPushButton::clicked, &controller, &RQTapeBurningController::cancel);
    QObject::connect(o.burnButton, &QPushButton::clicked, &controller, &RQTapeBurningController::burnDisc);

    auto* form = new QFormLayout;
    form->addRow(platform::tr("Burner:"), o.burnerPopUp);
    form->addRow(platform::tr("Disc name:"), o.discNameTF);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(o.helpButton);
    buttons->addStretch();
    buttons->addWidget(o.cancelButton);
    buttons->addWidget(o.burnButton);
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(o.tapeTableView);
    layout->addWidget(o.selectedStatusTF);
    layout->addLayout(form);
    layout->addWidget(o.excludeDVSwitch);
    layout->addWidget(o.insertMediaTF);
    layout->addLayout(buttons);

    controller.setOutlets(o);
    controller.setWindow(sheet);
    return true;
}

} // namespace

RQTapeBurningController::RQTapeBurningController(std::unique_ptr<RQTapeBurningHost> host,
                                                 std::unique_ptr<RQBurnDeviceMonitor> monitor)
    : m_host(std::move(host)), m_handler(std::make_shared<RQTapeBurningHandler>()),
      m_monitor(std::move(monitor))
{
    if (!m_monitor)
        m_monitor = std::make_unique<RQBurnDeviceMonitor>();
    m_handler->setAllVideoTapes(m_host->allVideoTapes());
    m_handler->setSelectedTapesToBurn(m_host->selectedVideoTapes());
}

RQTapeBurningController::~RQTapeBurningController()
{
    // Dropped first, since its callback uses this object and the widgets that are taken apart
    // below.
    m_devicesObserver.reset();
    if (m_burnThread.joinable()) {
        // Destroying a joinable std::thread ends the process, so a running burn is told to cancel
        // and waited for, which blocks until burn() returns. Qt discards calls still queued to a
        // destroyed object, so burnEnded() will not run and the host's flag has to be cleared
        // here.
        m_cancelBurn = true;
        m_burnThread.join();
        m_host->setBurningMedia(false);
    }
    m_monitor.reset();
    delete m_progress.data();
    if (isWindowLoaded())
        delete window();
}

void RQTapeBurningController::init()
{
    RQWindowController::init();
}

bool RQTapeBurningController::buildInterface()
{
    return buildBurnWindow(*this);
}

QWidget* RQTapeBurningController::mainWindow() const
{
    return m_host->mainWindow();
}

QDialog* RQTapeBurningController::sheet()
{
    // Null while no window is loaded, so callers test the result before using it.
    return qobject_cast<QDialog*>(isWindowLoaded() ? window() : nullptr);
}

void RQTapeBurningController::windowDidLoad()
{
    RQWindowController::windowDidLoad();
    // Taken before the first updateUI() overwrites the label, because the %1 and %2 markers are
    // needed again at each update.
    m_selectedStatusString = m_outlets.selectedStatusTF->text();

    m_model = new RQTapeBurningTableModel(m_handler, this);
    QTableView* table = m_outlets.tapeTableView;
    table->setModel(m_model);
    QPalette palette = table->palette();
    palette.setColor(QPalette::Base, Prefs::sharedPrefs().tableViewBackgroundColor());
    table->setPalette(palette);
    QFont font = table->font();
    font.setPointSize(12);
    table->setFont(font);
    // One delegate serves both columns. setItemDelegateForColumn() does not take ownership; the
    // parent given here is what frees it.
    auto* cell = new RQWhiteHighlightTextFieldCell(table);
    table->setItemDelegateForColumn(RQTapeBurningTableModel::NameColumn, cell);
    table->setItemDelegateForColumn(RQTapeBurningTableModel::DiskSizeColumn, cell);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setSectionsClickable(false);
    table->horizontalHeader()->setSectionResizeMode(RQTapeBurningTableModel::NameColumn,
                                                    QHeaderView::Stretch);
    table->verticalHeader()->hide();
    connect(m_model, &RQTapeBurningTableModel::tickedTapesChanged, this, &RQTapeBurningController::updateUI);

    // Registered before the monitor starts, so that the very first list already fills the popup.
    // m_handler is the object postDevicesChanged() posts with.
    m_devicesObserver = platform::NotificationCenter::defaultCenter().addObserver(
        RQTapeBurningHandler::recordingDevicesChangedNotification(),
        [this](const platform::Notification&) { recordingDevicesChanged(); }, m_handler);
    connect(m_outlets.discNameTF, &QLineEdit::textChanged, this, &RQTapeBurningController::updateUI);
    updateUI();

    // Burners are known only from the monitor's lists; the first arrives at once.
    std::weak_ptr<RQTapeBurningHandler> handler = m_handler;
    // The callback holds the handler weakly, so the monitor does not keep it alive and a list that
    // comes after it has gone is dropped.
    m_monitor->start([handler](const std::vector<RQBurnDeviceSnapshot>& snapshots) {
        if (auto strong = handler.lock())
            strong->devicesScanned(snapshots);
    });
}

void RQTapeBurningController::showWindow()
{
    if (QDialog* dialog = sheet())
        dialog->open(); // window-modal on the main window
}

void RQTapeBurningController::recordingDevicesChanged()
{
    RQLogger::appendln(QStringLiteral("In recordingDevicesChanged:"));
    loadBurnerPopUp();
    updateUI();
}

void RQTapeBurningController::loadBurnerPopUp()
{
    QComboBox* popup = m_outlets.burnerPopUp;
    const QSignalBlocker blocker(popup);
    popup->clear();
    for (const auto& device : m_handler->possibleRecordingDevices())
        popup->addItem(device->displayName(), device->address());
    // A chosen burner that is no longer attached is not in the list: findData() gives -1 and the
    // popup shows no choice, though the handler still keeps the device.
    if (const auto selected = m_handler->selectedRecordingDevice())
        popup->setCurrentIndex(popup->findData(selected->address()));
}

void RQTapeBurningController::changedBurners(int index)
{
    // The popup stores only addresses, so the device is looked up in the handler's current list.
    // If it is not there, the earlier choice stands.
    const QString address = m_outlets.burnerPopUp->itemData(index).toString();
    for (const auto& device : m_handler->possibleRecordingDevices()) {
        if (device->address() == address)
            m_handler->setSelectedRecordingDevice(device);
    }
    updateUI();
}

void RQTapeBurningController::excludeDVChanged()
{
    // The handler comes first: the status text needs the new setting, and changing it drops the
    // cached size.
    m_handler->setExcludesDVClips(m_outlets.excludeDVSwitch->isChecked());
    m_model->reload();
    updateUI();
}

void RQTapeBurningController::updateUI()
{
    QString status = m_selectedStatusString.arg(QString::number(m_handler->selectedTapesToBurn().size()),
                                                m_handler->displayableSizeOfSelectedTapesToBurn());
    if (m_handler->mediaInBurner())
        status += platform::tr(" / %1 (max)").arg(m_handler->freeSpaceOnMediaString());
    m_outlets.selectedStatusTF->setText(status);

    // The first unmet condition gives the message, and only an empty message lets Burn be enabled.
    // With a blank disc of 4 GB, 5 GB of tapes and no name, the room warning shows; once the tapes
    // are down to 3 GB, the request for a name follows.
    QString message;
    if (!m_handler->mediaInBurner())
        message = platform::tr("Insert a blank CD/DVD disc");
    else if (!m_handler->mediaIsBlank())
        message = platform::tr("Inserted media is not blank");
    else if (m_handler->selectedTapesOverCapacity())
        message = platform::tr("Too many tapes selected. Not enough room on CD/DVD");
    else if (m_outlets.discNameTF->text().isEmpty())
        message = platform::tr("Enter a name for your catalog.");
    else if (m_handler->selectedTapesToBurn().empty())
        message = platform::tr("Choose at least one tape to burn to your media.");
    m_outlets.insertMediaTF->setText(message);
    m_outlets.burnButton->setEnabled(message.isEmpty() && !isBurning());
    m_outlets.excludeDVSwitch->setChecked(m_handler->excludesDVClips());
}

void RQTapeBurningController::burnDisc()
{
    const auto device = m_handler->selectedRecordingDevice();
    // The button's state stands for the checks made in updateUI(), so a direct call cannot start a
    // burn while one of them is unmet.
    if (m_ended || isBurning() || !device || !m_outlets.burnButton->isEnabled())
        return;
    const QString discName = m_outlets.discNameTF->text();
    // What the worker needs, taken now: it never reads the catalog.
    const RQDiscLayout layout = m_handler->setupTrackToBurnWithName(discName);
    // Set before the sheet closes, so that a cancel() coming from the closing sheet returns at
    // once instead of deleting the controller the burn still needs.
    m_ended = true;
    if (QDialog* dialog = sheet())
        dialog->done(1);

    m_host->setBurningMedia(true);
    m_progress = new QProgressDialog(platform::tr("Burning “%1”…").arg(discName), platform::tr("Cancel"), 0,
                                     1000, mainWindow());
    m_progress->setWindowTitle(platform::tr("Burn Disc"));
    m_progress->setWindowModality(Qt::WindowModal);
    // With Qt's defaults the dialog would reset and hide itself on reaching 1000, before the burn
    // has reported its result.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setMinimumDuration(0);
    connect(m_progress, &QProgressDialog::canceled, this, [this] {
        m_cancelBurn = true;
        if (m_progress) {
            m_progress->setLabelText(platform::tr("Cancelling…"));
            m_progress->show(); // a cancelled progress dialog hides itself
        }
    });
    m_progress->show();

    // The worker has its own copies of the layout and of the shared pointer, so the device lives
    // on even if a scan drops it from the list. A progress fraction of 0.25 sets the bar to 250 of
    // 1000; the result is queued after burn() has returned.
    m_burnThread = std::thread([this, device, layout] {
        const auto progress = [this](double fraction) {
            QMetaObject::invokeMethod(
                this,
                [this, fraction] {
                    if (m_progress)
                        m_progress->setValue(int(fraction * 1000));
                },
                Qt::QueuedConnection);
        };
        const QString error = device->burn(layout, progress, m_cancelBurn);
        QMetaObject::invokeMethod(
            this, [this, error] { burnEnded(error); }, Qt::QueuedConnection);
    });
}

void RQTapeBurningController::burnEnded(const QString& error)
{
    // The worker queued this call as its last act, so the wait is short. Joining also turns
    // isBurning() false before the host and the receivers of burnFinished hear of the end.
    if (m_burnThread.joinable())
        m_burnThread.join();
    m_host->setBurningMedia(false);
    delete m_progress.data();
    // The disc may no longer be blank, even after a failed burn, so the last known state cannot be
    // relied on.
    m_monitor->rescan();
    emit burnFinished(error);
    RQAlert alert;
    if (error.isEmpty()) {
        alert.title = platform::tr("The disc was burned.");
        alert.style = RQAlert::Style::Informational;
    } else {
        alert.title = platform::tr("The disc could not be burned.");
        alert.message = error;
        alert.style = RQAlert::Style::Critical;
    }
    // The controller stays until the alert is answered; cancel() cannot delete it any more,
    // because m_ended is set.
    RQAlertService::shared().beginSheet(alert, mainWindow(), [this](int) { deleteLater(); });
}

void RQTapeBurningController::cancel()
{
    if (m_ended)
        return;
    m_ended = true;
    if (QDialog* dialog = sheet())
        dialog->done(0);
    // Deferred because this can run inside a signal of the sheet's own Cancel button, and the
    // destructor deletes that sheet.
    deleteLater();
}

void RQTapeBurningController::showHelp()
{
    m_host->displayBurnWindowHelpPage();
}

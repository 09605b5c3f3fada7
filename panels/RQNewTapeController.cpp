#include "panels/RQNewTapeController.h"

#include "widgets/RQMainWindowAccess.h"

#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "panels/RQPanelHelp.h"
#include "platform/Assert.h"
#include "platform/Localization.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "widgets/RQSheetDialog.h"
#include <QMainWindow>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

bool buildNewTapeWindow(RQWindowController& owner)
{
    auto& controller = static_cast<RQNewTapeController&>(owner);
    auto* sheet =
        new RQSheetDialog(controller.mainWindow(), [&controller] { controller.cancelButtonClicked(); });
    sheet->setObjectName(QStringLiteral("newTapeWindow"));
    sheet->setWindowTitle(platform::tr("New Tape"));

    RQNewTapeController::Outlets o;
    o.tapeTypePopup = new QComboBox(sheet);
    o.tapeLengthPopup = new QComboBox(sheet);
    o.tapeNameTF = new QLineEdit(sheet);
    o.tapeNameTF->setMinimumWidth(240);
    o.helpButton = new QToolButton(sheet);
    o.helpButton->setText(QStringLiteral("?"));
    o.helpButton->setToolTip(platform::tr("Help"));
    o.cancelButton = new QPushButton(platform::tr("Cancel"), sheet);
    o.cancelButton->setAutoDefault(false);
    o.createButton = new QPushButton(platform::tr("Create"), sheet);
    o.createButton->setDefault(true);
    QObject::connect(o.helpButton, &QToolButton::clicked, &controller, &RQNewTapeController::showHelp);
    QObject::connect(o.cancelButton, &QPushButton::clicked, &controller,
                     &RQNewTapeController::cancelButtonClicked);
    QObject::connect(o.createButton, &QPushButton::clicked, &controller,
                     &RQNewTapeController::createButtonClicked);
    QObject::connect(sheet, &QDialog::finished, &controller, &RQNewTapeController::newTapeWindowDidEnd);

    auto* form = new QFormLayout;
    form->addRow(platform::tr("Tape name:"), o.tapeNameTF);
    form->addRow(platform::tr("Tape type:"), o.tapeTypePopup);
    form->addRow(platform::tr("Tape length (minutes):"), o.tapeLengthPopup);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(o.helpButton);
    buttons->addStretch();
    buttons->addWidget(o.cancelButton);
    buttons->addWidget(o.createButton);
    auto* layout = new QVBoxLayout(sheet);
    layout->addLayout(form);
    layout->addLayout(buttons);

    controller.setOutlets(o);
    controller.setWindow(sheet);
    return true;
}

// Fills the pop-up with the titles and selects the stored one, if any.
void fillPopup(QComboBox* popup, const QStringList& titles, const QString& defaultsKey)
{
    popup->clear();
    popup->addItems(titles);
    const QString last = platform::UserDefaults::standardUserDefaults().stringForKey(defaultsKey);
    if (last.isNull())
        return;
    const int index = popup->findText(last);
    if (index >= 0)
        popup->setCurrentIndex(index);
}

} // namespace

RQNewTapeController::RQNewTapeController(RQMainWindowAccess& mainWindowController)
    : m_mainWindowController(mainWindowController)
{
}

RQNewTapeController::~RQNewTapeController()
{
    m_masterCatalog.reset();
}

void RQNewTapeController::init()
{
    RQWindowController::init();
}

bool RQNewTapeController::buildInterface()
{
    return buildNewTapeWindow(*this);
}

void RQNewTapeController::setMasterCatalog(const std::shared_ptr<RQMasterCatalog>& catalog)
{
    m_masterCatalog = catalog;
}

QWidget* RQNewTapeController::mainWindow() const
{
    return m_mainWindowController.mainWindow();
}

QDialog* RQNewTapeController::sheet() const
{
    return qobject_cast<QDialog*>(const_cast<RQNewTapeController*>(this)->window());
}

void RQNewTapeController::windowDidLoad()
{
    RQWindowController::windowDidLoad();
    fillPopup(m_outlets.tapeTypePopup, RQVideoTape::possibleTapeTypes(), lastChosenVideoTapeTypeKey());
    fillPopup(m_outlets.tapeLengthPopup, RQVideoTape::possibleTapeLengths(), lastChosenVideoTapeLengthKey());
}

void RQNewTapeController::displayNewTapeSheet()
{
    RQ_ASSERT(m_masterCatalog, "The master catalog must be set before we can display the new tape sheet");
    if (QDialog* dialog = sheet()) {
        dialog->open(); // window-modal on the main window
        // The user types the tape's name first.
        dialog->activateWindow();
        m_outlets.tapeNameTF->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void RQNewTapeController::endSheet(int returnCode)
{
    if (QDialog* dialog = sheet())
        dialog->done(returnCode);
}

void RQNewTapeController::createButtonClicked()
{
    endSheet(1);
}

void RQNewTapeController::cancelButtonClicked()
{
    endSheet(0);
}

void RQNewTapeController::showHelp()
{
    RQPanelHelp::show(RQPanelHelp::displayNewTapeHelpPage());
}

void RQNewTapeController::newTapeWindowDidEnd(int returnCode)
{
    if (returnCode == 1 && m_masterCatalog)
        createTape();
    // The sheet is over (hidden already, so no close event comes): the
    // window and this controller go as when a window closes.
    if (isWindowLoaded())
        windowWillClose(window());
}

void RQNewTapeController::createTape()
{
    const QString typeTitle = m_outlets.tapeTypePopup->currentText();
    const QString lengthTitle = m_outlets.tapeLengthPopup->currentText();
    const auto tape = RQVideoTape::createWithType(typeTitle, lengthTitle.toInt());
    m_masterCatalog->setupNewVideoSource(tape, m_outlets.tapeNameTF->text());

    std::shared_ptr<RQVideoSourceGroup> group;
    if (const auto selectedTape = std::dynamic_pointer_cast<RQVideoSource>(
            m_mainWindowController.singleSelectedObjectInOutline())) {
        group = std::dynamic_pointer_cast<RQVideoSourceGroup>(selectedTape->videoSourceGroup());
        RQ_ASSERT(group, "This should never be true. A tape should always have a tape group.");
    } else {
        group = m_mainWindowController.selectedVideoSourceGroup();
    }
    // A group made from a removable volume is not stored: a tape put there
    // would be lost, so it goes to the catalog's own ungrouped tapes.
    if (!group || group->isOnRemovableMedia())
        group = m_masterCatalog->ungroupedVideoSourceGroup();
    group->addToVideoSources(tape);
    // The whole creation is one undo step, titled by the command.
    if (const auto undo = m_mainWindowController.undoManager())
        undo->setActionName(platform::tr("New Tape"));
    m_mainWindowController.selectItemInOutline(tape);

    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setString(typeTitle, lastChosenVideoTapeTypeKey());
    defaults.setString(lengthTitle, lastChosenVideoTapeLengthKey());
}

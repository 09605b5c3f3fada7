#include "panels/RQNewGroupController.h"

#include "widgets/RQMainWindowAccess.h"

#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQVideoSource.h"
#include "panels/RQPanelHelp.h"
#include "platform/Assert.h"
#include "platform/Localization.h"
#include "platform/UndoManager.h"
#include "widgets/RQSheetDialog.h"
#include <QMainWindow>

#include <QAbstractButton>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

bool buildNewGroupWindow(RQWindowController& owner)
{
    auto& controller = static_cast<RQNewGroupController&>(owner);
    auto* sheet = new RQSheetDialog(controller.mainWindow(), [&controller] { controller.cancelClicked(); });
    sheet->setObjectName(QStringLiteral("newGroupWindow"));
    sheet->setWindowTitle(platform::tr("New Group"));

    RQNewGroupController::Outlets o;
    o.groupNameTF = new QLineEdit(sheet);
    o.groupNameTF->setMinimumWidth(240);
    o.groupNameTF->setPlaceholderText(platform::tr("New group"));
    o.radioButtonMatrix = new QButtonGroup(sheet);
    auto* inside = new QRadioButton(platform::tr("Inside the selected tape or group"), sheet);
    auto* beside = new QRadioButton(platform::tr("Before the selected group, at the same level"), sheet);
    o.radioButtonMatrix->addButton(inside, RQNewGroupController::InsideContainer);
    o.radioButtonMatrix->addButton(beside, RQNewGroupController::BesideContainer);
    inside->setChecked(true);
    o.selectGroupAfterCreatingSwitch = new QCheckBox(platform::tr("Select the new group"), sheet);
    o.selectGroupAfterCreatingSwitch->setChecked(true);
    o.addSelectedClipsToGroupSwitch =
        new QCheckBox(platform::tr("Add the selected clips to the group"), sheet);
    o.helpButton = new QToolButton(sheet);
    o.helpButton->setText(QStringLiteral("?"));
    o.helpButton->setToolTip(platform::tr("Help"));
    o.cancelButton = new QPushButton(platform::tr("Cancel"), sheet);
    o.cancelButton->setAutoDefault(false);
    o.createButton = new QPushButton(platform::tr("Create"), sheet);
    o.createButton->setDefault(true);
    QObject::connect(o.helpButton, &QToolButton::clicked, &controller, &RQNewGroupController::showHelp);
    QObject::connect(o.cancelButton, &QPushButton::clicked, &controller,
                     &RQNewGroupController::cancelClicked);
    QObject::connect(o.createButton, &QPushButton::clicked, &controller,
                     &RQNewGroupController::createClicked);
    QObject::connect(sheet, &QDialog::finished, &controller, &RQNewGroupController::newGroupWindowDidEnd);

    auto* form = new QFormLayout;
    form->addRow(platform::tr("Group name:"), o.groupNameTF);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(o.helpButton);
    buttons->addStretch();
    buttons->addWidget(o.cancelButton);
    buttons->addWidget(o.createButton);
    auto* layout = new QVBoxLayout(sheet);
    layout->addLayout(form);
    layout->addWidget(inside);
    layout->addWidget(beside);
    layout->addWidget(o.selectGroupAfterCreatingSwitch);
    layout->addWidget(o.addSelectedClipsToGroupSwitch);
    layout->addLayout(buttons);

    controller.setOutlets(o);
    // The sheet is the window that holds the create button.
    controller.setWindow(o.createButton->window());
    return true;
}

platform::ObjectPtr asObject(const RQVideoClipContainerPtr& container)
{
    return std::dynamic_pointer_cast<platform::Object>(container);
}

} // namespace

RQNewGroupController::RQNewGroupController(RQMainWindowAccess& mainWindowController)
    : m_mainWindowController(mainWindowController)
{
}

RQNewGroupController::~RQNewGroupController()
{
    cleanupIvars();
}

void RQNewGroupController::init()
{
    RQWindowController::init();
}

bool RQNewGroupController::buildInterface()
{
    return buildNewGroupWindow(*this);
}

QWidget* RQNewGroupController::mainWindow() const
{
    return m_mainWindowController.mainWindow();
}

QDialog* RQNewGroupController::sheet() const
{
    return qobject_cast<QDialog*>(const_cast<RQNewGroupController*>(this)->window());
}

void RQNewGroupController::windowDidLoad()
{
    RQWindowController::windowDidLoad();
    enableOrDisableOptionsDependingUponSelectedContainer();
}

void RQNewGroupController::setSelectedVideoClipContainer(const RQVideoClipContainerPtr& container)
{
    m_selectedVideoClipContainer = container;
    enableOrDisableOptionsDependingUponSelectedContainer();
}

void RQNewGroupController::setSelectedVideoClips(const RQVideoClipList& clips)
{
    m_selectedVideoClips = clips;
}

void RQNewGroupController::enableOrDisableOptionsDependingUponSelectedContainer()
{
    if (!m_selectedVideoClipContainer || !m_outlets.radioButtonMatrix)
        return;
    const bool isTape = std::dynamic_pointer_cast<RQVideoSource>(m_selectedVideoClipContainer) != nullptr;
    m_outlets.radioButtonMatrix->button(BesideContainer)->setEnabled(!isTape);
    m_outlets.radioButtonMatrix->button(InsideContainer)->setChecked(true);
}

void RQNewGroupController::displayNewGroupSheet()
{
    RQ_ASSERT(m_selectedVideoClipContainer,
              "The selected video clip container must be set before we can display the new group sheet");
    if (QDialog* dialog = sheet())
        dialog->open(); // window-modal on the main window
}

void RQNewGroupController::createClicked()
{
    if (QDialog* dialog = sheet())
        dialog->done(1);
}

void RQNewGroupController::cancelClicked()
{
    if (QDialog* dialog = sheet())
        dialog->done(0);
}

void RQNewGroupController::showHelp()
{
    RQPanelHelp::show(RQPanelHelp::displayNewGroupHelpPage());
}

void RQNewGroupController::newGroupWindowDidEnd(int returnCode)
{
    if (returnCode == 1 && m_selectedVideoClipContainer)
        createGroup();
    cleanupIvars();
    // The sheet is hidden already, so no close event comes: the window and
    // this controller go as when a window closes.
    if (isWindowLoaded())
        windowWillClose(window());
}

void RQNewGroupController::createGroup()
{
    const Outlets& o = m_outlets;
    const auto group = RQClipGroup::create();
    if (!o.groupNameTF->text().isEmpty())
        group->setName(o.groupNameTF->text());

    const RQVideoClipContainerPtr container = m_selectedVideoClipContainer;
    RQVideoClipContainerPtr itemToRefresh;
    switch (o.radioButtonMatrix->checkedId()) {
    case InsideContainer:
        container->addToClipContainers(group);
        itemToRefresh = container;
        break;
    case BesideContainer:
        if (const auto parent = container->parentVideoClipContainer()) {
            parent->insertClipContainer(group, parent->indexOfClipContainer(container));
            itemToRefresh = parent;
        }
        break;
    default:
        break;
    }
    if (const auto undo = m_mainWindowController.undoManager())
        undo->setActionName(platform::tr("New Group"));
    if (itemToRefresh)
        m_mainWindowController.updateClipContainerInOutline(asObject(itemToRefresh));

    if (o.addSelectedClipsToGroupSwitch->isChecked() && !m_selectedVideoClips.empty())
        group->addVideoClipsToClips(m_selectedVideoClips);

    if (o.selectGroupAfterCreatingSwitch->isChecked())
        m_mainWindowController.selectItemInOutline(group);
    else
        m_mainWindowController.scrollClipContainerToVisible(group);
}

void RQNewGroupController::cleanupIvars()
{
    m_selectedVideoClipContainer.reset();
    m_selectedVideoClips.clear();
}

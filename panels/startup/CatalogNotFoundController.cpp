/*
 * Runs an application-modal dialog that blocks its caller until the user picks a writable catalog
 * folder and continues, or quits. The widgets are made on first display and kept for later ones.
 * Choosing a folder stores it in the preferences and enables Continue. The two closing buttons
 * just end the dialog, and displayWindow turns its result into the return value and the terminate
 * call.
 */
#include "panels/startup/CatalogNotFoundController.h"

#include "catalog/support/Prefs.h"
#include "panels/preferences/RQFolderChoice.h"
#include "panels/startup/RQStartupTexts.h"
#include "platform/Localization.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CatalogNotFoundController::CatalogNotFoundController(std::function<void()> terminate)
    : m_terminate(std::move(terminate))
{
}

CatalogNotFoundController::~CatalogNotFoundController()
{
    // The window has no parent, so it is deleted here, and its child widgets go with it. It is
    // null if never displayed, which delete accepts.
    delete m_outlets.window;
}

void CatalogNotFoundController::setupUI()
{
    Outlets o;
    o.window = new QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    o.window->setObjectName(QStringLiteral("catalogNotFoundWindow"));
    o.window->setWindowTitle(platform::tr("Catalog Not Found"));
    o.window->setWindowModality(Qt::ApplicationModal);
    o.catalogLocationTF = new QLineEdit(o.window);
    o.catalogLocationTF->setReadOnly(true);
    o.catalogLocationTF->setMinimumWidth(320);
    o.changeButton = new QPushButton(platform::tr("Choose..."), o.window);
    o.quitButton = new QPushButton(platform::tr("Quit"), o.window);
    // Auto-default would let Quit take the Enter key while it has focus.
    o.quitButton->setAutoDefault(false);
    o.continueTF = new QPushButton(platform::tr("Continue"), o.window);
    o.continueTF->setDefault(true);
    // Stays disabled until changeCatalogLocation has stored a folder.
    o.continueTF->setEnabled(false);
    auto* row = new QHBoxLayout;
    row->addWidget(o.catalogLocationTF);
    row->addWidget(o.changeButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(o.quitButton);
    buttons->addStretch();
    buttons->addWidget(o.continueTF);
    auto* layout = new QVBoxLayout(o.window);
    layout->addWidget(
        new QLabel(platform::tr("The catalog folder is on a drive that is not connected. Connect "
                                "the drive and start again, or choose another catalog folder."),
                   o.window));
    layout->addLayout(row);
    layout->addLayout(buttons);
    connect(o.changeButton, &QPushButton::clicked, this, &CatalogNotFoundController::changeCatalogLocation);
    connect(o.continueTF, &QPushButton::clicked, this, &CatalogNotFoundController::continueLaunch);
    connect(o.quitButton, &QPushButton::clicked, this, &CatalogNotFoundController::quit);
    m_outlets = o;
    o.catalogLocationTF->setText(
        RQStartupTexts::pathOrNotSet(Prefs::sharedPrefs().userDisplayableCatalogLocation()));
}

bool CatalogNotFoundController::displayWindow()
{
    if (!m_outlets.window)
        setupUI();
    // Escape or the close box quit, as there is no catalog to go on with.
    const int code = m_outlets.window->exec();
    // An empty function would throw when called, hence the second test.
    if (code != QDialog::Accepted && m_terminate)
        m_terminate();
    return code == QDialog::Accepted;
}

void CatalogNotFoundController::changeCatalogLocation()
{
    const QString folder = RQFolderChoice::chooseFolder(m_outlets.window, platform::tr("Catalog Folder"));
    if (folder.isEmpty())
        return;
    // Tested before storing, so an unwritable choice leaves the preference, the field and the
    // Continue button as they were.
    if (!RQFolderChoice::isWritableFolder(folder)) {
        RQFolderChoice::explainUnwritableFolder(m_outlets.window);
        return;
    }
    Prefs::sharedPrefs().setCatalogLocation(folder);
    // Read back from the preferences to show the displayable form rather than the raw path.
    m_outlets.catalogLocationTF->setText(Prefs::sharedPrefs().userDisplayableCatalogLocation());
    m_outlets.continueTF->setEnabled(true);
}

void CatalogNotFoundController::continueLaunch()
{
    // Guards direct calls, which could otherwise accept the dialog with no folder chosen.
    if (m_outlets.continueTF->isEnabled())
        m_outlets.window->accept();
}

void CatalogNotFoundController::quit()
{
    // Rejecting ends exec in displayWindow, which then calls the terminate function.
    m_outlets.window->reject();
}

#include "panels/startup/InitialSetupController.h"

#include "catalog/support/Prefs.h"
#include "panels/preferences/RQFolderChoice.h"
#include "panels/startup/RQStartupTexts.h"
#include "platform/Localization.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

InitialSetupController::InitialSetupController(std::function<void()> catalogLocationWasChanged)
    : m_catalogLocationWasChanged(std::move(catalogLocationWasChanged))
{
}

InitialSetupController::~InitialSetupController()
{
    delete m_outlets.setupWindow;
}

bool InitialSetupController::shouldDisplaySetupWindow()
{
    return !Prefs::sharedPrefs().hasDisplayedInitialSetupWindow();
}

void InitialSetupController::displaySetupWindow()
{
    if (!m_outlets.setupWindow)
        setupUI();
    m_outlets.setupWindow->show();
    m_outlets.setupWindow->raise();
    m_outlets.setupWindow->activateWindow();
}

void InitialSetupController::setupUI()
{
    Outlets o;
    o.setupWindow = new QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    o.setupWindow->setObjectName(QStringLiteral("initialSetupWindow"));
    o.setupWindow->setWindowTitle(platform::tr("Welcome to Reelquill"));
    o.catalogLocationTF = new QLineEdit(o.setupWindow);
    o.captureLocationTF = new QLineEdit(o.setupWindow);
    for (QLineEdit* field : {o.catalogLocationTF, o.captureLocationTF}) {
        field->setReadOnly(true);
        field->setMinimumWidth(320);
    }
    o.changeCatalogButton = new QPushButton(platform::tr("Change..."), o.setupWindow);
    o.changeCaptureButton = new QPushButton(platform::tr("Change..."), o.setupWindow);
    o.okButton = new QPushButton(platform::tr("OK"), o.setupWindow);
    o.okButton->setDefault(true);
    auto* catalogRow = new QHBoxLayout;
    catalogRow->addWidget(o.catalogLocationTF);
    catalogRow->addWidget(o.changeCatalogButton);
    auto* captureRow = new QHBoxLayout;
    captureRow->addWidget(o.captureLocationTF);
    captureRow->addWidget(o.changeCaptureButton);
    auto* form = new QFormLayout;
    form->addRow(platform::tr("Catalog folder:"), catalogRow);
    form->addRow(platform::tr("Capture folder:"), captureRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(o.okButton);
    auto* layout = new QVBoxLayout(o.setupWindow);
    layout->addWidget(
        new QLabel(platform::tr("Choose where the catalog is kept and where captured DV files go. "
                                "You can change both later in the preferences."),
                   o.setupWindow));
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(o.changeCatalogButton, &QPushButton::clicked, this,
            &InitialSetupController::changeCatalogLocation);
    connect(o.changeCaptureButton, &QPushButton::clicked, this,
            &InitialSetupController::changeCaptureLocation);
    connect(o.okButton, &QPushButton::clicked, this, &InitialSetupController::ok);
    // Closing the window counts as OK: it has been seen.
    connect(o.setupWindow, &QDialog::rejected, this, &InitialSetupController::ok);
    m_outlets = o;
    const Prefs& prefs = Prefs::sharedPrefs();
    o.catalogLocationTF->setText(RQStartupTexts::pathOrNotSet(prefs.userDisplayableCatalogLocation()));
    o.captureLocationTF->setText(RQStartupTexts::pathOrNotSet(prefs.userDisplayableCaptureFolderPath()));
}

void InitialSetupController::changeCatalogLocation()
{
    const QString folder =
        RQFolderChoice::chooseFolder(m_outlets.setupWindow, platform::tr("Catalog Folder"));
    if (folder.isEmpty())
        return;
    if (!RQFolderChoice::isWritableFolder(folder)) {
        RQFolderChoice::explainUnwritableFolder(m_outlets.setupWindow);
        return;
    }
    Prefs::sharedPrefs().setCatalogLocation(folder);
    if (m_catalogLocationWasChanged)
        m_catalogLocationWasChanged();
    m_outlets.catalogLocationTF->setText(Prefs::sharedPrefs().userDisplayableCatalogLocation());
}

void InitialSetupController::changeCaptureLocation()
{
    const QString folder =
        RQFolderChoice::chooseFolder(m_outlets.setupWindow, platform::tr("Capture Folder"));
    if (folder.isEmpty())
        return;
    if (!RQFolderChoice::isWritableFolder(folder)) {
        RQFolderChoice::explainUnwritableFolder(m_outlets.setupWindow);
        return;
    }
    Prefs::sharedPrefs().setCaptureFolderPath(folder);
    m_outlets.captureLocationTF->setText(Prefs::sharedPrefs().userDisplayableCaptureFolderPath());
}

void InitialSetupController::ok()
{
    Prefs::sharedPrefs().setHasDisplayedIntialSetupWindow(true);
    if (m_outlets.setupWindow)
        m_outlets.setupWindow->hide();
}

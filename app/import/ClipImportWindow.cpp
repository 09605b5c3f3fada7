/*
 * Builds the import sheet and the errors sheet in code and hands them to their controller. Each
 * builder creates its widgets as children of the sheet, connects the buttons to controller methods
 * and records in a shared Outlets struct the widgets the controller changes later. The struct is
 * passed on only when both sheets are complete, because the controller takes a copy.
 */
#include "app/import/ClipImportWindow.h"

#include "app/import/ClipImportController.h"
#include "platform/Localization.h"
#include "widgets/RQSheetDialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <functional>

namespace {

QDialog* buildImportSheet(ClipImportController& controller, ClipImportController::Outlets& o)
{
    // The callback leads to the same method as the Cancel button, so both ways follow the same
    // rules during a run. It holds the controller by reference and needs it alive when called.
    auto* sheet =
        new RQSheetDialog(controller.mainWindow(), [&controller] { controller.cancelButtonClicked(); });
    sheet->setWindowTitle(platform::tr("Import Clips"));
    sheet->setObjectName(QStringLiteral("importWindow"));

    o.importFolderPathTF = new QLabel(sheet);
    o.importFolderPathTF->setWordWrap(true);
    o.importFolderPathTF->setTextInteractionFlags(Qt::TextSelectableByMouse);
    o.compressClipsDuringImportingCB =
        new QCheckBox(platform::tr("Create compressed clips while importing"), sheet);
    o.detectStartStopTimecodesCB =
        new QCheckBox(platform::tr("Detect DV start/stops (split files at recording breaks)"), sheet);
    o.useClipFilenamesForClipNamesCB = new QCheckBox(platform::tr("Use file names as clip names"), sheet);
    o.importFromShelfCB = new QCheckBox(platform::tr("Import the clips on the iMovie shelf"), sheet);
    o.progressIndicator = new QProgressBar(sheet);
    o.progressIndicator->setTextVisible(false);
    o.statusField = new QLabel(sheet);
    // The status is empty when the sheet opens; the minimum keeps the sheet from shrinking to the
    // width of its other contents.
    o.statusField->setMinimumWidth(420);

    o.helpButton = new QToolButton(sheet);
    o.helpButton->setText(QStringLiteral("?"));
    o.helpButton->setToolTip(platform::tr("Help"));
    o.cancelButton = new QPushButton(platform::tr("Cancel"), sheet);
    // Buttons in a dialog are auto-default in Qt, so a focused Cancel would take over the Return
    // key; this leaves Return with the import button.
    o.cancelButton->setAutoDefault(false);
    o.importOrCloseButton = new QPushButton(platform::tr("Import"), sheet);
    o.importOrCloseButton->setDefault(true);
    QObject::connect(o.helpButton, &QToolButton::clicked, &controller, &ClipImportController::showHelp);
    QObject::connect(o.cancelButton, &QPushButton::clicked, &controller,
                     &ClipImportController::cancelButtonClicked);
    QObject::connect(o.importOrCloseButton, &QPushButton::clicked, &controller,
                     &ClipImportController::importOrCloseButtonClicked);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(o.helpButton);
    buttons->addStretch();
    buttons->addWidget(o.cancelButton);
    buttons->addWidget(o.importOrCloseButton);
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(o.importFolderPathTF);
    layout->addWidget(o.compressClipsDuringImportingCB);
    layout->addWidget(o.detectStartStopTimecodesCB);
    layout->addWidget(o.useClipFilenamesForClipNamesCB);
    layout->addWidget(o.importFromShelfCB);
    layout->addSpacing(8);
    layout->addWidget(o.progressIndicator);
    layout->addWidget(o.statusField);
    layout->addLayout(buttons);
    return sheet;
}

QDialog* buildErrorsSheet(ClipImportController& controller, ClipImportController::Outlets& o)
{
    auto* sheet =
        new RQSheetDialog(controller.mainWindow(), [&controller] { controller.closeErrorsWindow(); });
    sheet->setWindowTitle(platform::tr("Import Errors"));
    sheet->setObjectName(QStringLiteral("errorsWindow"));
    sheet->resize(520, 300);

    // The heading and the Close button stay local, since the controller never changes them; the
    // sheet owns them as their parent.
    auto* heading = new QLabel(platform::tr("The following errors occurred while importing:"), sheet);
    o.errorsTextView = new QPlainTextEdit(sheet);
    o.errorsTextView->setReadOnly(true);
    auto* closeButton = new QPushButton(platform::tr("Close"), sheet);
    closeButton->setDefault(true);
    QObject::connect(closeButton, &QPushButton::clicked, &controller,
                     &ClipImportController::closeErrorsWindow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(heading);
    layout->addWidget(o.errorsTextView);
    layout->addLayout(buttons);
    return sheet;
}

} // namespace

bool buildClipImportWindow(RQWindowController& owner)
{
    // An owner of another class gives null, and the function reports failure before any widget is
    // built.
    auto* controller = qobject_cast<ClipImportController*>(&owner);
    if (!controller)
        return false;
    ClipImportController::Outlets outlets;
    outlets.importWindow = buildImportSheet(*controller, outlets);
    outlets.errorsWindow = buildErrorsSheet(*controller, outlets);
    controller->setOutlets(outlets);
    // Only the import sheet becomes the base controller's window. The errors sheet is deleted by
    // the ClipImportController destructor.
    controller->setWindow(outlets.importWindow);
    return true;
}

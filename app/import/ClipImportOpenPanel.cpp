/*
 * Sets up a Qt file dialog that accepts folders as well as files, opens it without blocking and
 * passes the chosen paths to a callback when it finishes.
 */
#include "app/import/ClipImportOpenPanel.h"

#include "platform/Localization.h"

#include <QFileInfo>

#include <algorithm>

ClipImportOpenPanel::ClipImportOpenPanel(QWidget* parent) : QFileDialog(parent)
{
    // The platform's own dialog cannot choose files and folders together.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setWindowTitle(platform::tr("Import Clips"));
}

void ClipImportOpenPanel::beginSheet(QWidget* parent, std::function<void(const QStringList& paths)> done)
{
    auto* panel = new ClipImportOpenPanel(parent);
    panel->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(panel, &QDialog::finished, panel, [panel, done = std::move(done)](int result) {
        const QStringList paths = result == QDialog::Accepted ? panel->selectedFiles() : QStringList();
        // The paths are read before this, while the panel still exists. Deletion is deferred
        // because the code runs inside the panel's own finished signal.
        panel->deleteLater();
        if (done)
            done(paths);
    });
    panel->open();
}

void ClipImportOpenPanel::accept()
{
    const QStringList paths = selectedFiles();
    const bool allExist =
        !paths.isEmpty() &&
        std::all_of(paths.begin(), paths.end(), [](const QString& path) { return QFileInfo::exists(path); });
    // Called on QDialog directly to skip the file dialog's folder handling; an empty selection or
    // one missing path takes the other branch.
    if (allExist)
        QDialog::accept();
    else
        QFileDialog::accept(); // names, warns about what does not exist
}

#pragma once

#include <QFileDialog>
#include <QStringList>

#include <functional>

// The panel that chooses what to import: a folder, or one or more files, in
// one panel. Selecting a folder and pressing Open chooses it; a double click
// opens it for browsing. Links are resolved. Main thread only.
class ClipImportOpenPanel : public QFileDialog {
public:
    explicit ClipImportOpenPanel(QWidget* parent = nullptr);

    // Shows the panel as a sheet on `parent` and returns at once; `done` gets
    // the chosen paths, or nothing when the panel was cancelled.
    static void beginSheet(QWidget* parent, std::function<void(const QStringList& paths)> done);

    // Accepts whatever existing items are selected, folders included (the
    // file dialog's own accept would browse into a selected folder instead).
    void accept() override;
};

#pragma once

#include <QString>

#include <functional>

class QWidget;

// Choosing the catalog or capture folder: a folder-only open panel, and the
// test that the chosen folder can be written to. Writability is tested by
// making and removing a probe file, since permission bits say nothing true
// for the superuser or on a read-only mount. Main thread only.
class RQFolderChoice {
public:
    using Chooser = std::function<QString(QWidget* parent, const QString& title)>;
    using WritabilityTest = std::function<bool(const QString& folder)>;

    RQFolderChoice() = delete;

    // The chosen folder, or the empty text when the user cancelled.
    static QString chooseFolder(QWidget* parent, const QString& title);
    static bool isWritableFolder(const QString& folder);
    // Shows "Chosen folder is not writable" as a sheet on the window.
    static void explainUnwritableFolder(QWidget* window);

    // Seams for tests: null restores the real panel and the real test.
    static void setChooser(Chooser chooser);
    static void setWritabilityTest(WritabilityTest test);
};

#pragma once

#include <QString>
#include <QStringList>

class QAbstractButton;
class RQHelpWindow;

// Opens the page of the help book that belongs to a window or sheet, in the
// one shared help window (created on first use, raised when already open).
// The help book is HTML in the application's resources under ":/help".
// Main thread only.
class RQHelp {
public:
    // The help book's folder inside the resources, read once.
    static const QString& helpBookName();

    // The contents page, reached from the Help menu.
    static void displayIndexPage();
    static void displayMovieViewerHelpPage();
    static void displayPrefsHelpPage();
    static void displayNewTapeHelpPage();
    static void displayNewGroupHelpPage();
    static void displayImportHelpPage();
    static void displayCompressHelpPage();
    static void displayCaptureHelpPage();
    static void displayExportHelpPage();
    static void displaySmartGroupEditHelpPage();
    static void displayBurnWindowHelpPage();
    static void displayPrintWindowHelpPage();
    static void displayEyeMovieExportHelpPage();

    // Opens a page by its path inside the help book.
    static void displayPage(const QString& pagePath);
    // Every page the operations above open, the contents page first.
    static QStringList pagePaths();

    // Gives a help button the application's common look: a "?" with the
    // tooltip "Help". Windows call it on their help buttons.
    static void setupPrePantherHelpButton(QAbstractButton* button);

    // The shared help window, or null when none is open.
    static RQHelpWindow* existingHelpWindow();
};

/*
 * Opens help pages in a single shared window. The named operations each pass one page path to
 * displayPage(), which creates the window if there is none, loads the page and brings the window
 * to the front. Closing the window deletes it, and the shared pointer then becomes null by itself,
 * so the next request builds a new one.
 */
#include "widgets/RQHelp.h"

#include "platform/Assert.h"
#include "platform/Localization.h"
#include "widgets/RQHelpWindow.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QPointer>

namespace {

// Paths are relative to the help folder. A page added here also needs an entry in pagePaths(),
// which is a separate list.
const QString indexPage = QStringLiteral("index.html");
const QString movieViewerPage = QStringLiteral("pages/windows/movieviewer.html");
const QString prefsPage = QStringLiteral("pages/windows/prefs.html");
const QString newTapePage = QStringLiteral("pages/windows/newtape.html");
const QString newGroupPage = QStringLiteral("pages/windows/newgroup.html");
const QString importPage = QStringLiteral("pages/windows/import.html");
const QString compressPage = QStringLiteral("pages/windows/compress.html");
const QString capturePage = QStringLiteral("pages/windows/capture.html");
const QString exportPage = QStringLiteral("pages/windows/exporting.html");
const QString smartGroupPage = QStringLiteral("pages/windows/smartgroup.html");
const QString burnPage = QStringLiteral("pages/windows/burnwindow.html");
const QString printPage = QStringLiteral("pages/windows/printing.html");
const QString eyeMoviePage = QStringLiteral("pages/imovie08.html");

// Returned by reference so that displayPage() can store a new window in it.
QPointer<RQHelpWindow>& sharedWindow()
{
    static QPointer<RQHelpWindow> window;
    return window;
}

} // namespace

const QString& RQHelp::helpBookName()
{
    // The lambda runs on the first call only, so the folder is checked once.
    static const QString name = [] {
        const QString folder = QStringLiteral(":/help");
        RQ_ASSERT(QFileInfo(folder).isDir(), "Our help book is nil?");
        return folder;
    }();
    return name;
}

void RQHelp::displayPage(const QString& pagePath)
{
    // Called for its check alone; the window builds its addresses from its own root.
    helpBookName();
    QPointer<RQHelpWindow>& window = sharedWindow();
    if (!window) {
        // Without a parent, the window is owned by nobody but itself and goes away through
        // WA_DeleteOnClose.
        window = new RQHelpWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    // The page is loaded before the window shows, so a new window does not appear empty.
    window->showPage(pagePath);
    window->show();
    window->raise();
    window->activateWindow();
}

QStringList RQHelp::pagePaths()
{
    return {indexPage,  movieViewerPage, prefsPage,   newTapePage, newGroupPage,
            importPage, compressPage,    capturePage, exportPage,  smartGroupPage,
            burnPage,   printPage,       eyeMoviePage};
}

void RQHelp::displayIndexPage()
{
    displayPage(indexPage);
}
void RQHelp::displayMovieViewerHelpPage()
{
    displayPage(movieViewerPage);
}
void RQHelp::displayPrefsHelpPage()
{
    displayPage(prefsPage);
}
void RQHelp::displayNewTapeHelpPage()
{
    displayPage(newTapePage);
}
void RQHelp::displayNewGroupHelpPage()
{
    displayPage(newGroupPage);
}
void RQHelp::displayImportHelpPage()
{
    displayPage(importPage);
}
void RQHelp::displayCompressHelpPage()
{
    displayPage(compressPage);
}
void RQHelp::displayCaptureHelpPage()
{
    displayPage(capturePage);
}
void RQHelp::displayExportHelpPage()
{
    displayPage(exportPage);
}
void RQHelp::displaySmartGroupEditHelpPage()
{
    displayPage(smartGroupPage);
}
void RQHelp::displayBurnWindowHelpPage()
{
    displayPage(burnPage);
}
void RQHelp::displayPrintWindowHelpPage()
{
    displayPage(printPage);
}
void RQHelp::displayEyeMovieExportHelpPage()
{
    displayPage(eyeMoviePage);
}

// Sets text and tooltip only; the window that owns the button connects its click to a help
// operation. Null is ignored.
void RQHelp::setupPrePantherHelpButton(QAbstractButton* button)
{
    if (!button)
        return;
    button->setText(QStringLiteral("?"));
    button->setToolTip(platform::tr("Help"));
}

// Never creates the window. The pointer should not be kept, as closing the window deletes it.
RQHelpWindow* RQHelp::existingHelpWindow()
{
    return sharedWindow().data();
}

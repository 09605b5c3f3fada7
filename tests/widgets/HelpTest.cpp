/*
 * Checks the help pages stored in the resources and the single window that shows them. The first
 * test reads the HTML straight from the resources and uses the window class only to turn links
 * into page paths; the other two open pages through the static functions of RQHelp and look at the
 * window that results. That window outlives the call that opened it, so each of these two tests
 * deletes it at the end and leaves the next one a fresh window.
 */
#include "widgets/RQHelp.h"
#include "widgets/RQHelpWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A page that cannot be opened gives an empty string, which the caller treats as a failure.
QString pageText(const QString& pagePath)
{
    QFile file(QStringLiteral(":/help/") + pagePath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Collects what stands between the double quotes of each href, in page order and with duplicates
// kept.
QStringList linksOf(const QString& html)
{
    QStringList links;
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    for (auto it = href.globalMatch(html); it.hasNext();)
        links << it.next().captured(1);
    return links;
}

// Every page of the book has a title and text, every link between pages
// names a page that exists, and every page can be reached from the contents.
TEST(HelpTest, EveryPageLoadsAndEveryLinkResolves)
{
    const QStringList pages = RQHelp::pagePaths();
    // The table in the next test also has 13 rows, one for each page, so a new page changes both.
    ASSERT_EQ(pages.size(), 13);
    EXPECT_EQ(pages.first(), QStringLiteral("index.html"));
    // The index is where the reader starts, so it counts as reached without a link.
    QSet<QString> reached{QStringLiteral("index.html")};
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        const QString html = pageText(page);
        ASSERT_FALSE(html.isEmpty());
        EXPECT_TRUE(html.contains(QStringLiteral("<title>")));
        const QStringList links = linksOf(html);
        EXPECT_FALSE(links.isEmpty());
        for (const QString& link : links) {
            // Links are relative to the page they stand on, as in a browser: newgroup.html on
            // pages/windows/newtape.html means pages/windows/newgroup.html. The way back from URL
            // to page path gives an empty string for a target that is no help page.
            const QUrl target = RQHelpWindow::urlForPage(page).resolved(QUrl(link));
            const QString targetPage = RQHelpWindow::pageForUrl(target);
            EXPECT_FALSE(targetPage.isEmpty()) << link.toStdString();
            EXPECT_TRUE(QFileInfo::exists(QStringLiteral(":/help/") + targetPage)) << link.toStdString();
            // Only links on the index count, so a page must be one step away from the contents,
            // not merely linked from some other page.
            if (page == QStringLiteral("index.html"))
                reached.insert(targetPage);
        }
    }
    // Comparing the sets works both ways: a page the index leaves out fails, and so does a link to
    // a page that is not in the list.
    EXPECT_EQ(reached, QSet<QString>(pages.begin(), pages.end()));
}

// Each window's operation opens its own page in the one shared window.
TEST(HelpTest, EachOperationOpensItsPageInTheSharedWindow)
{
    // Plain function pointers suffice because the operations are static and take no arguments.
    const std::vector<std::pair<void (*)(), QString>> table = {
        {&RQHelp::displayIndexPage, "index.html"},
        {&RQHelp::displayMovieViewerHelpPage, "pages/windows/movieviewer.html"},
        {&RQHelp::displayPrefsHelpPage, "pages/windows/prefs.html"},
        {&RQHelp::displayNewTapeHelpPage, "pages/windows/newtape.html"},
        {&RQHelp::displayNewGroupHelpPage, "pages/windows/newgroup.html"},
        {&RQHelp::displayImportHelpPage, "pages/windows/import.html"},
        {&RQHelp::displayCompressHelpPage, "pages/windows/compress.html"},
        {&RQHelp::displayCaptureHelpPage, "pages/windows/capture.html"},
        {&RQHelp::displayExportHelpPage, "pages/windows/exporting.html"},
        {&RQHelp::displaySmartGroupEditHelpPage, "pages/windows/smartgroup.html"},
        {&RQHelp::displayBurnWindowHelpPage, "pages/windows/burnwindow.html"},
        {&RQHelp::displayPrintWindowHelpPage, "pages/windows/printing.html"},
        {&RQHelp::displayEyeMovieExportHelpPage, "pages/imovie08.html"},
    };
    RQHelpWindow* first = nullptr;
    for (const auto& [operation, page] : table) {
        operation();
        RQHelpWindow* window = RQHelp::existingHelpWindow();
        ASSERT_NE(window, nullptr);
        // The first round records the window; each later round must find the same one.
        if (!first)
            first = window;
        EXPECT_EQ(window, first);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->currentPage(), page);
        EXPECT_FALSE(window->browser()->documentTitle().isEmpty()) << page.toStdString();
        // The window takes its title from the title element of the page on show.
        EXPECT_EQ(window->windowTitle(), window->browser()->documentTitle());
    }
    delete first;
}

// Back and Forward walk the pages seen; Contents returns to the index.
TEST(HelpTest, BackForwardAndContentsButtons)
{
    RQHelp::displayIndexPage();
    RQHelpWindow* window = RQHelp::existingHelpWindow();
    ASSERT_NE(window, nullptr);
    auto* back = window->findChild<QToolButton*>(QStringLiteral("helpBackButton"));
    auto* forward = window->findChild<QToolButton*>(QStringLiteral("helpForwardButton"));
    auto* contents = window->findChild<QToolButton*>(QStringLiteral("helpContentsButton"));
    // The buttons are found by object name, so renaming one gives null here and ends the test
    // before it is used.
    ASSERT_TRUE(back && forward && contents);

    RQHelp::displayNewTapeHelpPage();
    // A link followed inside the page: from new tape to its sibling new group.
    window->browser()->setSource(window->browser()->source().resolved(QUrl(QStringLiteral("newgroup.html"))));
    EXPECT_EQ(window->currentPage(), QStringLiteral("pages/windows/newgroup.html"));
    // Three pages have been seen, index, new tape and new group, and the last is current: there is
    // a way back but none forward.
    EXPECT_TRUE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());
    back->click();
    EXPECT_EQ(window->currentPage(), QStringLiteral("pages/windows/newtape.html"));
    EXPECT_TRUE(forward->isEnabled());
    forward->click();
    EXPECT_EQ(window->currentPage(), QStringLiteral("pages/windows/newgroup.html"));
    contents->click();
    EXPECT_EQ(window->currentPage(), QStringLiteral("index.html"));
    delete window;
    // RQHelp must forget a deleted window, or the next operation would use a dangling pointer.
    EXPECT_EQ(RQHelp::existingHelpWindow(), nullptr);
}

} // namespace

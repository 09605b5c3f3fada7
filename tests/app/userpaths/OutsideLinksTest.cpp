/*
 * Follows links from the About and help windows with the desktop's URL opener replaced by a
 * recording handler. A test opens the window through the Help menu, finds its text browser and
 * emits the browser's link signal; the handler notes the URL and its return value says whether it
 * opened. A false return must lead to one alert worded for the kind of link, a true one to none.
 */
#include "tests/app/AssembledApplication.h"
#include "widgets/RQHelpWindow.h"
#include "widgets/RQURLOpener.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTextBrowser>

namespace {

// A link that leaves the application (a web page, a mail address) goes to
// the desktop; where nothing can open it the user is told, whichever window
// the link was in.
class OutsideLinksTest : public AssembledApplicationTest {
protected:
    void SetUp() override
    {
        AssembledApplicationTest::SetUp();
        // Reports failure for each link. It writes into this fixture, so it must not stay
        // installed after the test.
        previous = RQURLOpener::setHandler([this](const QUrl& url) {
            opened << url;
            return false;
        });
    }
    void TearDown() override
    {
        // Put back before the base class takes down the application.
        RQURLOpener::setHandler(previous);
        AssembledApplicationTest::TearDown();
    }
    // A fatal failure here leaves only this helper, so callers still check that they got a
    // browser. Triggering returns at once, which keeps a match from reaching FAIL().
    void triggerHelpItem(const QString& text)
    {
        auto* help = mainWindow()->menuBar()->findChild<QMenu*>(QStringLiteral("helpMenu"));
        ASSERT_NE(help, nullptr);
        for (QAction* action : help->actions())
            if (action->text() == text)
                return action->trigger();
        FAIL() << text.toStdString();
    }
    // Searches all top-level widgets, because the window need not be a child of the main window.
    static QTextBrowser* browserNamed(const QString& name)
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* browser = widget->findChild<QTextBrowser*>(name))
                return browser;
        return nullptr;
    }
    // The help window is known by its type, and the first browser inside it is taken.
    static QTextBrowser* helpBrowser()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<RQHelpWindow*>(widget))
                return window->findChild<QTextBrowser*>();
        return nullptr;
    }

    RQURLOpener::Handler previous;
    QList<QUrl> opened;
};

TEST_F(OutsideLinksTest, LinksNothingCanOpenAreExplainedInEveryWindow)
{
    struct Case {
        const char* menuItem;
        QUrl link;
        QString title;
    };
    const Case cases[] = {
        {"&About Reelquill", QUrl("https://example.org/credits"), "The web page could not be opened."},
        {"Reelquill &Help", QUrl("mailto:someone@example.org"), "The mail message could not be started."},
        {"Reelquill &Help", QUrl("https://example.org/page"), "The web page could not be opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toString().toStdString());
        // Both records start empty in each round; otherwise the second case would find two alerts
        // where one is expected.
        alerts->clear();
        opened.clear();
        triggerHelpItem(QString::fromLatin1(c.menuItem));
        // "&About Reelquill" leads to the credits browser; "Reelquill &Help" does not contain
        // "About" and leads to the help window's.
        QTextBrowser* browser = QString::fromLatin1(c.menuItem).contains(QLatin1String("About"))
                                    ? browserNamed(QStringLiteral("creditsTextView"))
                                    : helpBrowser();
        ASSERT_NE(browser, nullptr);
        // Emitting the signal stands in for a click, so the page shown need not contain the link.
        emit browser->anchorClicked(c.link);
        EXPECT_EQ(opened, QList<QUrl>{c.link});
        ASSERT_EQ(alerts->alerts().size(), 1u);
        EXPECT_EQ(alerts->alerts()[0].title, c.title);
        // For a mailto link path() is the bare address without the scheme, and the message has to
        // name that; for a web link it has to hold the full URL.
        EXPECT_TRUE(alerts->alerts()[0].message.contains(c.link.scheme() == "mailto" ? c.link.path()
                                                                                     : c.link.toString()));
    }
}

TEST_F(OutsideLinksTest, ALinkThatOpensSaysNothing)
{
    // Replaces the fixture's handler. The returned one is dropped because `previous` already holds
    // the handler that TearDown() restores.
    RQURLOpener::setHandler([this](const QUrl& url) {
        opened << url;
        return true;
    });
    triggerHelpItem(QStringLiteral("Reelquill &Help"));
    QTextBrowser* browser = helpBrowser();
    ASSERT_NE(browser, nullptr);
    emit browser->anchorClicked(QUrl("https://example.org/page"));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(alerts->alerts().empty());
}

} // namespace

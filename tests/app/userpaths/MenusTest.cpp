/*
 * Triggers menu actions directly, with no menu opened, and checks what follows in the preferences,
 * the window's geometry or the recorded alerts. Two tests go another way: one hands files to the
 * delegate, the other changes the outline selection and reads an item's enabled state. The
 * application, window, catalog and alert recorder come from the base fixture.
 */
#include "app/outline/RQOutline.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "tests/app/AssembledApplication.h"
#include "widgets/RQURLOpener.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

namespace {

class MenusTest : public AssembledApplicationTest {
protected:
    // Looks for the object name, not the title the user sees.
    QMenu* menu(const char* name) const
    {
        return mainWindow()->menuBar()->findChild<QMenu*>(QString::fromLatin1(name));
    }
    // The label must match in full, including the mnemonic's ampersand as in "&Support Page"; null
    // means no such item.
    QAction* item(const char* menuName, const QString& text) const
    {
        for (QAction* action : menu(menuName)->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
};

TEST_F(MenusTest, ViewMenuMarksShowThePreferencesBeforeAndAfterAToggle)
{
    Prefs& prefs = Prefs::sharedPrefs();
    QAction* compressed = item("viewMenu", QStringLiteral("Show Compressed Clip Badge"));
    QAction* keywords = item("viewMenu", QStringLiteral("Show Keyword Count Badge"));
    ASSERT_TRUE(compressed && keywords);
    EXPECT_EQ(compressed->isChecked(), prefs.DVCompressedClipBadgeVisible());
    EXPECT_EQ(keywords->isChecked(), prefs.keywordClipBadgeVisible());

    // Read first so that the test works from either starting value; the second trigger brings the
    // preference back to it.
    const bool before = prefs.keywordClipBadgeVisible();
    keywords->trigger();
    EXPECT_EQ(prefs.keywordClipBadgeVisible(), !before);
    EXPECT_EQ(keywords->isChecked(), !before);
    keywords->trigger();
    EXPECT_EQ(prefs.keywordClipBadgeVisible(), before);
}

TEST_F(MenusTest, ZoomStretchesTheWindowVerticallyAndZoomingAgainRestoresIt)
{
    // A known place and size: x 120 and width 700 must survive the zoom, while y 150 and height
    // 400 give way to the screen's available area.
    mainWindow()->setGeometry(120, 150, 700, 400);
    const QRect before = mainWindow()->geometry();
    const QRect available = mainWindow()->screen()->availableGeometry();
    QAction* zoom = item("windowMenu", QStringLiteral("Zoom"));
    ASSERT_NE(zoom, nullptr);

    zoom->trigger();
    // geometry() leaves out the window frame, so it is the inner area that has to fill the
    // available height.
    const QRect zoomed = mainWindow()->geometry();
    EXPECT_EQ(zoomed.x(), before.x());
    EXPECT_EQ(zoomed.width(), before.width());
    EXPECT_EQ(zoomed.y(), available.y());
    EXPECT_EQ(zoomed.height(), available.height());

    // The same item has to restore the whole earlier rectangle, not just shrink the window.
    zoom->trigger();
    EXPECT_EQ(mainWindow()->geometry(), before);
}

TEST_F(MenusTest, AWebPageThatCannotBeOpenedIsExplained)
{
    // Returning false reports that nothing could open the page. The earlier handler is put back
    // right after the trigger, before an assertion can leave the test.
    const auto previous = RQURLOpener::setHandler([](const QUrl&) { return false; });
    item("helpMenu", QStringLiteral("&Support Page"))->trigger();
    RQURLOpener::setHandler(previous);
    ASSERT_EQ(alerts->alerts().size(), 1u);
    EXPECT_EQ(alerts->alerts()[0].title, QStringLiteral("The web page could not be opened."));
}

TEST_F(MenusTest, ADVFileHandedOverIsExplainedAsFootageToImport)
{
    const QString path = QDir(home.path()).filePath(QStringLiteral("holiday.dv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, '\x1f'));
    // Closed before it is handed over, so the bytes are written out by the time the delegate looks
    // at the file.
    file.close();
    assembly->delegate().openFile(path);
    // The test writes no file of this name; the alert expected is about the catalog lacking the
    // clip. Alerts are recorded in call order, so this one is at index 1.
    assembly->delegate().openFile(QDir(home.path()).filePath(QStringLiteral("clip_1.reelquill")));
    ASSERT_EQ(alerts->alerts().size(), 2u);
    EXPECT_EQ(alerts->alerts()[0].title,
              QStringLiteral("Movie files are added to the catalog by importing them."));
    EXPECT_TRUE(alerts->alerts()[0].message.contains(QStringLiteral("\"holiday.dv\"")));
    EXPECT_EQ(alerts->alerts()[1].title, QStringLiteral("Video clip is not in current catalog."));
}

TEST_F(MenusTest, CommandItemsFollowTheOutlineSelectionWithoutAMenuOpening)
{
    auto tape = RQVideoTape::create();
    catalog()->setupNewVideoSource(tape, QStringLiteral("Winter"));
    catalog()->ungroupedVideoSourceGroup()->addToVideoSources(tape);
    endPass();
    // The same action is read after each selection. Since no menu opens, a refresh made only when
    // a menu is about to show would not be enough.
    QAction* newGroup = window->newGroupMenuItem();

    window->selectItemInOutline(RQOutlineTopLevelItem::tapes());
    endPass();
    EXPECT_FALSE(newGroup->isEnabled()) << "the Tapes row takes no group";

    window->selectItemInOutline(tape);
    endPass();
    EXPECT_TRUE(newGroup->isEnabled());
}

} // namespace

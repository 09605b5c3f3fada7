/*
 * Checks a button made of an icon and an arrow that pops up a menu: its drawing, the keys and
 * clicks that open the menu, and how the selected item follows the user's choice. Solid-coloured
 * pixmaps make a single pixel enough to tell which part is drawn there. A subclass replaces the
 * step that runs the menu, so the tests never wait for a user and can trigger an item themselves.
 */
#include "widgets/PopUpImage.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QPixmap filled(int w, int h, QColor color)
{
    QPixmap pixmap(w, h);
    pixmap.fill(color);
    return pixmap;
}

// Records each pop-up and, when asked, chooses an item from the menu as the user would.
class RecordingPopUp : public PopUpImage {
public:
    using PopUpImage::PopUpImage;
    int popUps = 0;
    QPoint lastPosition;
    // Counts the menu's actions from 0, separators included; -1 closes the menu without a choice.
    int chooseIndex = -1;
    QFont menuFont;

protected:
    // Running a real menu would block until it is closed. This records the call and triggers the
    // chosen action while the button is still handling the click.
    void execMenu(QMenu* menu, const QPoint& position) override
    {
        ++popUps;
        lastPosition = position;
        menuFont = menu->font();
        if (chooseIndex >= 0)
            menu->actions().at(chooseIndex)->trigger();
    }
};

TEST(PopUpImage, FrameAndImageHoldIconAndArrow)
{
    PopUpImage button(filled(20, 16, Qt::red), filled(7, 5, Qt::blue));
    // The widths add up, 20 + 7 = 27, and the height is that of the taller part. The arrow covers
    // x from 20 to 26 and y from 0 to 4.
    EXPECT_EQ(button.size(), QSize(27, 16));
    EXPECT_EQ(button.lastIconFrameSize(), QSize(20, 16));
    const QImage image = button.image();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(23, 2), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(23, 10).alpha(), 0); // below the arrow
    EXPECT_EQ(PopUpImage(filled(20, 16, Qt::red)).size(), QSize(20, 16));
    // With no items there is no selection: the index is -1 and the title null.
    EXPECT_EQ(button.indexOfSelectedItem(), -1);
    EXPECT_TRUE(button.titleOfSelectedItem().isNull());
}

TEST(PopUpImage, KeysThatPopTheMenuUp)
{
    RecordingPopUp button(filled(16, 16, Qt::red));
    button.addItemWithTitle(QStringLiteral("New Tape"));
    struct Case {
        Qt::Key key;
        bool showsMenuWhenIconClicked;
        bool pops;
    } cases[] = {{Qt::Key_Down, true, true}, {Qt::Key_Up, true, true},      {Qt::Key_Space, true, true},
                 {Qt::Key_A, true, false},   {Qt::Key_Space, false, false}, {Qt::Key_Down, false, true}};
    for (const Case& c : cases) {
        button.popUps = 0;
        button.setShowsMenuWhenIconClicked(c.showsMenuWhenIconClicked);
        QTest::keyClick(&button, c.key);
        EXPECT_EQ(button.popUps, c.pops ? 1 : 0) << "key " << c.key;
        // The button must not stay pressed after the menu has closed.
        EXPECT_FALSE(button.isDown());
    }
    button.setEnabled(false);
    button.popUps = 0;
    QTest::keyClick(&button, Qt::Key_Down);
    EXPECT_EQ(button.popUps, 0);
}

TEST(PopUpImage, TheMenuIsSetALittleSmallerThanTheWindowsText)
{
    RecordingPopUp button(filled(16, 16, Qt::red));
    button.addItemWithTitle(QStringLiteral("New Tape"));
    for (const qreal size : {9.0, 13.0, 20.0}) {
        const QFont previous = QApplication::font();
        QFont font = previous;
        font.setPointSizeF(size);
        // The font changes after the button was made, so its size must be read when the menu pops
        // up. A size of 13 gives 11. The old font is restored before the check, so other tests
        // keep it.
        QApplication::setFont(font);
        QTest::keyClick(&button, Qt::Key_Down);
        QApplication::setFont(previous);
        EXPECT_DOUBLE_EQ(button.menuFont.pointSizeF(), size * 11.0 / 13.0) << size;
    }
}

TEST(PopUpImage, ChoosingAnItemMakesItTheSelectedItem)
{
    RecordingPopUp button(filled(16, 16, Qt::red));
    button.setShowsSelectedItem(true);
    int chosen = 0;
    QAction* first = button.addItemWithTitle(QStringLiteral("One"));
    button.addSeparator();
    QAction* second = button.addItemWithTitle(QStringLiteral("Two"), {}, [&] { ++chosen; });
    // The first item added is selected without being chosen.
    EXPECT_EQ(button.selectedItem(), first);
    EXPECT_TRUE(first->isChecked());

    // The separator takes index 1, so the second item has index 2.
    button.chooseIndex = 2;
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(button.popUps, 1);
    // The menu opens 10 to the right of the button's left edge and 2 below its 16-pixel height,
    // wherever the click fell.
    EXPECT_EQ(button.lastPosition, button.mapToGlobal(QPoint(10, 16 + 2)));
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(button.selectedItem(), second);
    EXPECT_EQ(button.indexOfSelectedItem(), 2);
    EXPECT_EQ(button.title(), QStringLiteral("Two"));
    EXPECT_TRUE(second->isChecked());
    EXPECT_FALSE(first->isChecked());
}

TEST(PopUpImage, SettingAMenuMovesTheObservation)
{
    RecordingPopUp button(filled(16, 16, Qt::red));
    QMenu old;
    QAction* oldItem = old.addAction(QStringLiteral("old"));
    button.setMenu(&old);
    EXPECT_EQ(button.selectedItem(), oldItem);
    QMenu fresh;
    QAction* a = fresh.addAction(QStringLiteral("a"));
    QAction* b = fresh.addAction(QStringLiteral("b"));
    button.setMenu(&fresh);
    // A new menu starts with its first item selected; nothing carries over from the old one.
    EXPECT_EQ(button.selectedItem(), a);
    oldItem->trigger(); // the old menu is no longer followed
    EXPECT_EQ(button.selectedItem(), a);
    b->trigger();
    EXPECT_EQ(button.selectedItem(), b);
}

TEST(PopUpImage, IconClickPerformsTheSelectedItemWhenMenuIsOnlyOutsideTheIcon)
{
    RecordingPopUp button(filled(16, 16, Qt::red), filled(8, 8, Qt::blue));
    button.setShowsMenuWhenIconClicked(false);
    button.setDisplaysIconOfSelectedItem(true);
    int performed = 0;
    button.addItemWithTitle(QStringLiteral("Play"), QIcon(filled(16, 16, Qt::green)), [&] { ++performed; });
    EXPECT_EQ(button.image().pixelColor(4, 4), QColor(Qt::green)); // the selected item's image
    // The icon is 16 wide, so x = 4 falls on it and performs the item, while x = 20 below falls on
    // the arrow and opens the menu.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(performed, 1);
    EXPECT_EQ(button.popUps, 0);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(20, 4));
    EXPECT_EQ(button.popUps, 1);
    // The menu closed without a choice, so the item was not performed again.
    EXPECT_EQ(performed, 1);
}

} // namespace

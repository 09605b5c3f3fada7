#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QPointer>

#include <functional>

// A borderless icon button that pops up its menu when clicked (or on Space,
// Up or Down arrow while focused) and remembers the item last chosen from it.
// An optional pop-up arrow is drawn right of the icon. The button draws its
// image only: pressing it shows no highlight.
//
// The menu is not owned (a menu made by addItemWithTitle() or addSeparator()
// is a child of the button). The button follows the menu's chosen items for
// as long as it holds that menu.
class PopUpImage : public QAbstractButton {
    Q_OBJECT

public:
    // The icon is required; the arrow may be null.
    explicit PopUpImage(const QPixmap& icon, const QPixmap& popIcon = {}, QWidget* parent = nullptr);

    // Adds an item (making the menu first when there is none); the first item
    // added becomes the selected item. The action, when given, runs when the
    // item is chosen.
    QAction* addItemWithTitle(const QString& title, const QIcon& image = {},
                              std::function<void()> action = {});
    void addSeparator();

    QString titleOfSelectedItem() const;
    QString title() const { return titleOfSelectedItem(); }
    int indexOfSelectedItem() const; // -1 without a menu or a selected item

    void updateImage();
    void resizeToFit();

    QPixmap icon() const { return m_icon; }
    void setIcon(const QPixmap& icon);
    QPixmap popIcon() const { return m_popIcon; }
    void setPopIcon(const QPixmap& popIcon);
    QSize lastIconFrameSize() const { return m_lastIconFrameSize; }
    void setLastIconFrameSize(QSize size) { m_lastIconFrameSize = size; }
    QImage image() const { return m_image; }

    QMenu* menu() const { return m_menu; }
    void setMenu(QMenu* menu);
    QAction* selectedItem() const { return m_selectedItem; }
    void setSelectedItem(QAction* item);

    bool canGetKeyboardFocus() const { return m_canGetKeyboardFocus; }
    void setCanGetKeyboardFocus(bool can);
    bool showsMenuWhenIconClicked() const { return m_showsMenuWhenIconClicked; }
    void setShowsMenuWhenIconClicked(bool shows) { m_showsMenuWhenIconClicked = shows; }
    bool showsSelectedItem() const { return m_showsSelectedItem; }
    void setShowsSelectedItem(bool shows) { m_showsSelectedItem = shows; }
    bool displaysIconOfSelectedItem() const { return m_displaysIconOfSelectedItem; }
    void setDisplaysIconOfSelectedItem(bool displays) { m_displaysIconOfSelectedItem = displays; }

    QSize sizeHint() const override { return size(); }

protected:
    // Pops the menu up below the button: 10 right and 2 down of its bottom-left
    // corner for a click, at the corner for a key. Then the highlight goes.
    void popUpMenuWithEvent(bool fromMouse);
    // Shows the menu at a global position and returns when it closes; tests replace it.
    virtual void execMenu(QMenu* menu, const QPoint& globalPosition);

    void menuDidSendAction(QAction* item);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QMenu* ensureMenu();
    bool selectedItemHasAction() const;
    void performSelectedItem();
    void highlight();

    QPixmap m_icon;
    QPixmap m_popIcon;
    QSize m_lastIconFrameSize;
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_selectedItem;
    QMetaObject::Connection m_menuConnection;
    QImage m_image;
    bool m_canGetKeyboardFocus = true;
    bool m_showsMenuWhenIconClicked = true;
    bool m_showsSelectedItem = false;
    bool m_displaysIconOfSelectedItem = false;
    bool m_ownHighlight = false;
};

/*
 * Composes the icon and the optional arrow into one cached image, which painting merely copies
 * out. A press or key either opens the menu, triggers the selected item or goes to
 * QAbstractButton, depending on the flags and, for the mouse, on which side of the icon's right
 * edge it falls. Presses handled here set the down state themselves and mark it in m_ownHighlight,
 * so that the matching release clears it instead of reaching the base class. The selected item
 * changes through setSelectedItem(), whether by code or by a choice in the menu.
 */
#include "widgets/PopUpImage.h"

#include "platform/Assert.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

PopUpImage::PopUpImage(const QPixmap& icon, const QPixmap& popIcon, QWidget* parent) : QAbstractButton(parent)
{
    RQ_PARAMETER_ASSERT(!icon.isNull());
    m_icon = icon;
    m_popIcon = popIcon;
    // The icon's frame and the widget's size must both be set before updateImage(), which lays the
    // image out from them. A 16 wide icon with an 8 wide arrow makes a button 24 wide.
    m_lastIconFrameSize = icon.size();
    const int width = icon.width() + (popIcon.isNull() ? 0 : popIcon.width());
    resize(width, icon.height());
    setContextMenuPolicy(Qt::PreventContextMenu); // no context menu of its own
    setCanGetKeyboardFocus(true);
    updateImage();
}

QMenu* PopUpImage::ensureMenu()
{
    if (!m_menu)
        setMenu(new QMenu(this));
    return m_menu;
}

QAction* PopUpImage::addItemWithTitle(const QString& title, const QIcon& image, std::function<void()> action)
{
    QMenu* menu = ensureMenu();
    QAction* item = menu->addAction(image, title);
    if (action)
        connect(item, &QAction::triggered, this, [action = std::move(action)] { action(); });
    // A menu just made by ensureMenu() was empty, so setMenu() found nothing to select; the first
    // item is taken here instead.
    if (!m_selectedItem)
        setSelectedItem(item);
    return item;
}

void PopUpImage::addSeparator()
{
    ensureMenu()->addSeparator();
}

QString PopUpImage::titleOfSelectedItem() const
{
    return m_selectedItem ? m_selectedItem->text() : QString();
}

int PopUpImage::indexOfSelectedItem() const
{
    if (!m_menu || !m_selectedItem)
        return -1;
    // Separators are actions too and count in the index. An item that is not in this menu gives
    // -1.
    return int(m_menu->actions().indexOf(m_selectedItem.data()));
}

void PopUpImage::setMenu(QMenu* menu)
{
    // The selection belongs to the old menu, so it is forgotten first, and the old menu's signal
    // is cut so that its choices no longer change this button.
    m_selectedItem = nullptr;
    if (m_menuConnection)
        disconnect(m_menuConnection);
    m_menu = menu;
    if (!menu)
        return;
    m_menuConnection = connect(menu, &QMenu::triggered, this, &PopUpImage::menuDidSendAction);
    if (!menu->actions().isEmpty())
        setSelectedItem(menu->actions().first());
}

void PopUpImage::setSelectedItem(QAction* item)
{
    if (m_selectedItem && m_selectedItem != item)
        m_selectedItem->setChecked(false);
    m_selectedItem = item;
    if (!item)
        return;
    if (m_showsSelectedItem) {
        item->setCheckable(true);
        item->setChecked(true);
    }
    // Asks for the icon at the size of the current icon frame, or 16 by 16 when that frame is
    // empty.
    if (m_displaysIconOfSelectedItem && !item->icon().isNull())
        setIcon(item->icon().pixmap(m_lastIconFrameSize.isEmpty() ? QSize(16, 16) : m_lastIconFrameSize));
}

void PopUpImage::menuDidSendAction(QAction* item)
{
    if (item && item != m_selectedItem)
        setSelectedItem(item);
}

void PopUpImage::setIcon(const QPixmap& icon)
{
    m_icon = icon;
    updateImage();
}

void PopUpImage::setPopIcon(const QPixmap& popIcon)
{
    m_popIcon = popIcon;
    updateImage();
}

void PopUpImage::setCanGetKeyboardFocus(bool can)
{
    m_canGetKeyboardFocus = can;
    setFocusPolicy(can ? Qt::StrongFocus : Qt::NoFocus);
}

// Redraws the cached image at the widget's present size. The icon is scaled into
// m_lastIconFrameSize at the top left, and the arrow gets the width that remains at its own
// height: with a frame 24 wide and an icon frame of 16, the arrow is drawn 8 wide. A null icon
// leaves the previous image in place.
void PopUpImage::updateImage()
{
    if (m_icon.isNull())
        return;
    const QSize frame = size();
    const QSize iconSize = m_lastIconFrameSize;
    QImage image(frame, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(QPoint(0, 0), iconSize), m_icon);
    if (!m_popIcon.isNull())
        painter.drawPixmap(QRect(iconSize.width(), 0, frame.width() - iconSize.width(), m_popIcon.height()),
                           m_popIcon);
    painter.end();
    m_image = image;
    update();
}

// Takes the icon's natural size as the new frame, whereas setIcon() keeps the old frame and scales
// the new icon into it.
void PopUpImage::resizeToFit()
{
    m_lastIconFrameSize = m_icon.size();
    resize(m_icon.width() + (m_popIcon.isNull() ? 0 : m_popIcon.width()), m_icon.height());
    updateImage();
}

void PopUpImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.5);
    painter.drawImage(0, 0, m_image);
}

bool PopUpImage::selectedItemHasAction() const
{
    return m_selectedItem && !m_selectedItem->isSeparator() && m_selectedItem->isEnabled();
}

// Needs a selected item, so callers check selectedItemHasAction() first. The highlight stays until
// the release event clears it.
void PopUpImage::performSelectedItem()
{
    highlight();
    m_selectedItem->trigger();
}

void PopUpImage::highlight()
{
    setDown(true);
    m_ownHighlight = true;
}

// Needs a menu; callers check m_menu. The call blocks in execMenu() until the menu closes, and
// only then is the highlight taken back.
void PopUpImage::popUpMenuWithEvent(bool fromMouse)
{
    QPoint origin = mapToGlobal(QPoint(0, height()));
    if (fromMouse)
        origin += QPoint(10, 2);
    QMenu* menu = m_menu;
    // The small menu font: smaller than the window's text by the proportion
    // of a small system font to the regular one (11 to 13 points), so it
    // follows the desktop's font size rather than a fixed one.
    QFont font = menu->font();
    const qreal regular = QApplication::font().pointSizeF();
    // A font sized in pixels reports -1 here, and the menu then keeps its own size. A 13 point
    // application font gives an 11 point menu.
    if (regular > 0)
        font.setPointSizeF(regular * 11.0 / 13.0);
    menu->setFont(font);
    execMenu(menu, origin);
    setDown(false);
    m_ownHighlight = false;
}

void PopUpImage::execMenu(QMenu* menu, const QPoint& globalPosition)
{
    menu->exec(globalPosition);
}

void PopUpImage::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled())
        return;
    if (m_showsMenuWhenIconClicked) {
        if (m_menu) {
            highlight();
            popUpMenuWithEvent(true);
        } else {
            QAbstractButton::mousePressEvent(event);
        }
        return;
    }
    // With an icon frame 16 wide, a press at x 15 is on the icon and one at x 16 is on the arrow.
    const bool inIcon = event->position().x() < m_lastIconFrameSize.width();
    if (inIcon) {
        if (m_displaysIconOfSelectedItem && selectedItemHasAction())
            performSelectedItem();
        else
            QAbstractButton::mousePressEvent(event);
    } else if (m_menu) {
        highlight();
        popUpMenuWithEvent(true);
    } else {
        QAbstractButton::mousePressEvent(event);
    }
}

void PopUpImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_ownHighlight) {
        setDown(false);
        m_ownHighlight = false;
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void PopUpImage::keyPressEvent(QKeyEvent* event)
{
    if (!isEnabled())
        return;
    const int key = event->key();
    const bool space = key == Qt::Key_Space;
    // Up and Down open the menu whatever the flags say; Space does so only when a click on the
    // icon would.
    if (m_menu && ((space && m_showsMenuWhenIconClicked) || key == Qt::Key_Up || key == Qt::Key_Down)) {
        highlight();
        popUpMenuWithEvent(false);
        return;
    }
    if ((!m_menu || (space && !m_showsMenuWhenIconClicked)) && m_displaysIconOfSelectedItem &&
        selectedItemHasAction()) {
        performSelectedItem();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PopUpImage::keyReleaseEvent(QKeyEvent* event)
{
    // QAbstractButton takes the release of Space on a button that is down as a click, so a
    // highlight set here must be cleared without passing the event on.
    if (m_ownHighlight) {
        setDown(false);
        m_ownHighlight = false;
        event->accept();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

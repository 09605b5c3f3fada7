/*
 * Draws a row's icon itself and leaves the text to the style, with the icon taken out of the style
 * option. Painting, size hint and editor placement all get the icon's size from iconSizeFor, so
 * the room reserved matches what is drawn. A row without an icon yields an empty size, and its
 * text and editor start at the cell's left edge.
 */
#include "widgets/ImageAndTextCell.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QWidget>

QRect ImageAndTextCell::imageFrameForCellFrame(const QRect& cellFrame, const QSize& iconSize)
{
    if (iconSize.isEmpty())
        return {};
    // The added 1 puts an odd leftover pixel above the icon: a 15 pixel icon in a 20 pixel cell
    // starts at (20 - 15 + 1) / 2 = 3, with 2 pixels below.
    const int y = cellFrame.y() + (cellFrame.height() - iconSize.height() + 1) / 2;
    return QRect(QPoint(cellFrame.x() + kIconInset, y), iconSize);
}

QSize ImageAndTextCell::iconSizeFor(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (icon.isNull())
        return {};
    const QSize wanted = option.decorationSize.isValid() ? option.decorationSize : QSize(16, 16);
    return icon.actualSize(wanted);
}

void ImageAndTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    QStyleOptionViewItem textOption = option;
    initStyleOption(&textOption, index);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    const QSize iconSize = iconSizeFor(option, index);
    if (!iconSize.isEmpty()) {
        const int iconPart = iconSize.width() + kIconInset;
        const QRect frame = imageFrameForCellFrame(option.rect, iconSize);
        icon.paint(painter, frame);
        // With a 16 pixel icon in a cell starting at 0, the icon covers 3 to 18 and the text
        // rectangle starts at 22.
        textOption.rect.setLeft(option.rect.left() + iconPart + kIconInset);
    }
    // initStyleOption has put the decoration into the option. Left there, the style would draw the
    // icon a second time and make room for it.
    textOption.features &= ~QStyleOptionViewItem::HasDecoration;
    textOption.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &textOption, painter, widget);
}

QSize ImageAndTextCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem textOption = option;
    initStyleOption(&textOption, index);
    textOption.features &= ~QStyleOptionViewItem::HasDecoration;
    textOption.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &textOption, QSize(), widget);
    const QSize iconSize = iconSizeFor(option, index);
    size.rwidth() += kIconInset + iconSize.width();
    // Without an icon the size is QSize(), whose height is -1, so the text's height wins.
    size.setHeight(std::max(size.height(), iconSize.height()));
    return size;
}

void ImageAndTextCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    QRect rest = option.rect;
    const QSize iconSize = iconSizeFor(option, index);
    if (!iconSize.isEmpty())
        rest.setLeft(option.rect.left() + iconSize.width() + kIconInset);
    editor->setGeometry(rest);
}

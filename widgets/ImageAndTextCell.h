#pragma once

#include "widgets/RQWhiteHighlightTextFieldCell.h"

// The outline's cell: the row's icon (its decoration) left of its name. The
// icon sits 3 points in from the cell's left edge, centred vertically
// (rounded down); the text and its editor take the rest of the cell. Text is
// white on a selected row and black in the editor.
class ImageAndTextCell : public RQWhiteHighlightTextFieldCell {
    Q_OBJECT

public:
    static constexpr int kIconInset = 3;

    using RQWhiteHighlightTextFieldCell::RQWhiteHighlightTextFieldCell;

    // Where the icon is drawn in a cell frame; empty without an icon.
    static QRect imageFrameForCellFrame(const QRect& cellFrame, const QSize& iconSize);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    QSize iconSizeFor(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

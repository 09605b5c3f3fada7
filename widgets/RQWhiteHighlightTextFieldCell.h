#pragma once

#include <QStyledItemDelegate>

// A text delegate for table columns: on a selected row the text is drawn in
// the text background colour (white), and the editor always starts with
// black text, although the row under it is highlighted.
class RQWhiteHighlightTextFieldCell : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The colour the text is drawn in for the given item state.
    static QColor textColor(const QStyleOptionViewItem& option);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    // Gives the editor black text (on the base colour).
    static void setUpFieldEditorAttributes(QWidget* editor);
};

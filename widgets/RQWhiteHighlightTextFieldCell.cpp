#include "widgets/RQWhiteHighlightTextFieldCell.h"

#include <QPalette>
#include <QWidget>

QColor RQWhiteHighlightTextFieldCell::textColor(const QStyleOptionViewItem& option)
{
    if (option.state & QStyle::State_Selected)
        return option.palette.color(QPalette::Active, QPalette::Base);
    return option.palette.color(QPalette::Active, QPalette::Text);
}

void RQWhiteHighlightTextFieldCell::initStyleOption(QStyleOptionViewItem* option,
                                                    const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QColor color = textColor(*option);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        option->palette.setColor(group, QPalette::Text, color);
        option->palette.setColor(group, QPalette::HighlightedText, color);
    }
}

QWidget* RQWhiteHighlightTextFieldCell::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                     const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor)
        setUpFieldEditorAttributes(editor);
    return editor;
}

void RQWhiteHighlightTextFieldCell::setUpFieldEditorAttributes(QWidget* editor)
{
    QPalette palette = editor->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Text, Qt::black);
    editor->setPalette(palette);
}

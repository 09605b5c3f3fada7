/*
 * Sets a table cell's text colour by selection state and gives its editor a separate palette.
 * initStyleOption() writes the colour from textColor() into both text roles, so it holds whether
 * the style draws the text as selected or not; createEditor() passes the base class's editor
 * through setUpFieldEditorAttributes().
 */
#include "widgets/RQWhiteHighlightTextFieldCell.h"

#include <QApplication>

#include <QPalette>
#include <QWidget>

QColor RQWhiteHighlightTextFieldCell::textColor(const QStyleOptionViewItem& option)
{
    // The Active group is read whatever the window's state, so the text keeps its colour when the
    // window loses focus.
    if (option.state & QStyle::State_Selected)
        return option.palette.color(QPalette::Active, QPalette::Base);
    return option.palette.color(QPalette::Active, QPalette::Text);
}

void RQWhiteHighlightTextFieldCell::initStyleOption(QStyleOptionViewItem* option,
                                                    const QModelIndex& index) const
{
    // Must run first: it may put the model's foreground colour into the palette, which textColor()
    // then picks up for unselected rows.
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
    // The view's palette is not the editor's: gradient views make their
    // highlight transparent (they draw the selection themselves), which would
    // leave the editor's selected text white on white.
    const QPalette standard = QApplication::palette(editor);
    // Starting from the editor's own palette leaves the roles not set below as they were.
    QPalette palette = editor->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, Qt::black);
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Highlight, standard.color(group, QPalette::Highlight));
        palette.setColor(group, QPalette::HighlightedText, standard.color(group, QPalette::HighlightedText));
    }
    editor->setPalette(palette);
}

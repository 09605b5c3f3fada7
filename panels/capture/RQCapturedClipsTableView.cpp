/*
 * Sets up whole-row selection and editing for the table, and overrides closeEditor to put the
 * selection back after an edit.
 */
#include "panels/capture/RQCapturedClipsTableView.h"

#include <QHeaderView>

RQCapturedClipsTableView::RQCapturedClipsTableView(QWidget* parent) : OAGradientTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
}

void RQCapturedClipsTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Read before the base class closes the editor, since that call may move the current index.
    const QModelIndex edited = currentIndex();
    OAGradientTableView::closeEditor(editor, hint);
    // Escape arrives as RevertModelCache and Tab as EditNextItem, so both keep what the base class
    // did.
    if (hint == QAbstractItemDelegate::SubmitModelCache || hint == QAbstractItemDelegate::NoHint) {
        // The edit ended with Return: the same row stays selected, alone.
        if (edited.isValid())
            selectionModel()->select(edited, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

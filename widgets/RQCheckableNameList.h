#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// An ordered list of names, each checked or not, that a table shows with a
// check box per row and that the user reorders by dragging rows: the export
// column choices and the contact sheet's fields.
class RQCheckableNameList {
public:
    virtual ~RQCheckableNameList() = default;

    // Every name, in display order.
    virtual QStringList checkableNames() const = 0;
    virtual bool isNameChecked(const QString& name) const = 0;
    virtual void setNameChecked(const QString& name, bool checked) = 0;
    // Moves the names at rows (kept in their order) as one block in front of
    // dropRow (the row count: to the end).
    virtual void moveNameRows(const QList<int>& rows, int dropRow) = 0;
};

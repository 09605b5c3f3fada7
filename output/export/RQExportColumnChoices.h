#pragma once

#include "widgets/RQCheckableNameList.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>

// The move rule of the export and contact-sheet column tables: the dragged
// rows keep their relative order and land as one block in front of the item
// that stood at the drop row before the move (at the end when the drop row is
// past the last item, or when every item from it on is dragged). Rows out of
// range are ignored; a block dropped onto its own place changes nothing.
template <class T> QList<T> movedRowsToDropRow(const QList<T>& items, QList<int> rows, int dropRow)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [&](int row) { return row < 0 || row >= items.size(); }),
        rows.end());
    QList<bool> dragged(items.size(), false);
    for (int row : rows)
        dragged[row] = true;
    int anchor = std::clamp(dropRow, 0, int(items.size()));
    while (anchor < items.size() && dragged[anchor])
        ++anchor;
    QList<T> result;
    for (int i = 0; i <= items.size(); ++i) {
        if (i == anchor)
            for (int row : rows)
                result.append(items[row]);
        if (i < items.size() && !dragged[i])
            result.append(items[i]);
    }
    return result;
}

// One column chooser's choice: every field name in display order and the set
// of checked ones, kept in a property-list file in the "Exporting" folder
// ("orderedExportProperties", "selectedExportProperties").
class RQExportColumnChoices : public RQCheckableNameList {
public:
    // fileName: inside the "Exporting" folder; tableNames: the export field
    // table's names in table order.
    RQExportColumnChoices(const QString& fileName, const QStringList& tableNames);

    // From the file when it is readable: its order with the table's missing
    // names appended, its selection (a file that is no property list gives
    // every name unchecked). Without a readable file: the list stays as it is,
    // or, when not built yet, every name in table order, all checked.
    void load();
    // Creates the folder and writes the file atomically; false (logged) on failure.
    bool save() const;

    bool isBuilt() const { return m_built; }
    const QStringList& orderedNames() const { return m_ordered; }
    bool isSelected(const QString& name) const { return m_selected.contains(name); }
    // The checked names in display order.
    QStringList selectedNamesInOrder() const;
    void setSelected(const QString& name, bool selected);
    void moveRows(const QList<int>& rows, int dropRow);

    // --- RQCheckableNameList (the column table)
    QStringList checkableNames() const override { return m_ordered; }
    bool isNameChecked(const QString& name) const override { return isSelected(name); }
    void setNameChecked(const QString& name, bool checked) override { setSelected(name, checked); }
    void moveNameRows(const QList<int>& rows, int dropRow) override { moveRows(rows, dropRow); }

    QString filePath() const;
    const QString& fileName() const { return m_fileName; }

private:
    QString m_fileName;
    QStringList m_tableNames;
    QStringList m_ordered;
    QSet<QString> m_selected;
    bool m_built = false;
};

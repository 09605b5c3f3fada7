/*
 * Holds the contact sheet's field order, ticked fields and text block settings, and converts them
 * to and from the dictionary that is saved. Order and ticks are kept separately, so a field keeps
 * its place when it is unticked. The value setters and tick methods return early when nothing
 * would change and otherwise finish with didChange(), so callers need not save. The field table's
 * row-based calls are translated into the name-based ones, which leaves one path for each kind of
 * edit.
 */
#include "output/printing/RQContactSheetPrintingOptions.h"

#include "catalog/display/RQVideoClipExporting.h"
#include "output/export/RQExportColumnChoices.h"

#include <algorithm>

namespace {
// These strings are the keys in saved options; renaming one leaves the value in existing files
// unread.
const QString orderedKey = QStringLiteral("orderedClipKeys");
const QString selectedKey = QStringLiteral("selectedClipKeys");
const QString showKeywordsKey = QStringLiteral("showKeywords");
const QString keywordRowsKey = QStringLiteral("numberOfKeywordRows");
const QString showDescriptionKey = QStringLiteral("showClipDescription");
const QString descriptionRowsKey = QStringLiteral("numberOfClipDescriptionRows");

QStringList stringList(const QVariant& value)
{
    QStringList names;
    // A missing value gives an empty list, and entries that are not strings are skipped instead of
    // being turned into text.
    for (const QVariant& item : value.toList()) {
        if (item.typeId() == QMetaType::QString)
            names << item.toString();
    }
    return names;
}
} // namespace

std::shared_ptr<RQContactSheetPrintingOptions>
RQContactSheetPrintingOptions::create(const QStringList& tableNames)
{
    // The constructor is private, so std::make_shared cannot reach it. Loading waits until the
    // object is complete, since this class supplies the overrides that fill in the values.
    std::shared_ptr<RQContactSheetPrintingOptions> options(new RQContactSheetPrintingOptions(tableNames));
    options->load();
    return options;
}

std::shared_ptr<RQContactSheetPrintingOptions> RQContactSheetPrintingOptions::create()
{
    return create(RQVideoClipExporting::userReadableContactSheetKeys());
}

void RQContactSheetPrintingOptions::useDefaultOptionValues()
{
    m_displayableClipKeys = m_tableNames;
    // Defaults tick every field, whereas a name that is merely new to a saved file starts
    // unticked.
    m_selected = QSet<QString>(m_tableNames.begin(), m_tableNames.end());
    m_showKeywords = true;
    m_numberOfKeywordRows = 2;
    m_showClipDescription = true;
    m_numberOfClipDescriptionRows = 3;
}

void RQContactSheetPrintingOptions::readFromDictionary(const QVariantMap& dictionary)
{
    // The stored order, without names the table no longer has, with the
    // table's new names appended (and left unchosen).
    m_displayableClipKeys.clear();
    // With a table of A, B, C, D and a stored order of C, X, A, C, this loop keeps C, A: X is
    // unknown and the second C a duplicate. The next loop adds B and D, giving C, A, B, D.
    for (const QString& name : stringList(dictionary.value(orderedKey))) {
        if (m_tableNames.contains(name) && !m_displayableClipKeys.contains(name))
            m_displayableClipKeys << name;
    }
    for (const QString& name : m_tableNames) {
        if (!m_displayableClipKeys.contains(name))
            m_displayableClipKeys << name;
    }
    // Ticks come from the file alone, so a file without this list leaves all fields unticked.
    m_selected.clear();
    for (const QString& name : stringList(dictionary.value(selectedKey))) {
        if (m_tableNames.contains(name))
            m_selected.insert(name);
    }
    m_showKeywords = boolValue(dictionary, showKeywordsKey);
    // The limits match those in the setters, so an edited file cannot bring in a count outside 1
    // to 20.
    m_numberOfKeywordRows = clampedInteger(dictionary, keywordRowsKey, 1, 20);
    m_showClipDescription = boolValue(dictionary, showDescriptionKey);
    m_numberOfClipDescriptionRows = clampedInteger(dictionary, descriptionRowsKey, 1, 20);
}

void RQContactSheetPrintingOptions::writeToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(orderedKey, m_displayableClipKeys);
    // A QSet has no fixed order; sorting makes the same choice always save the same list. Display
    // order is not lost, as it is stored under its own key.
    QStringList selected(m_selected.begin(), m_selected.end());
    selected.sort();
    dictionary.insert(selectedKey, selected);
    dictionary.insert(showKeywordsKey, m_showKeywords);
    dictionary.insert(keywordRowsKey, m_numberOfKeywordRows);
    dictionary.insert(showDescriptionKey, m_showClipDescription);
    dictionary.insert(descriptionRowsKey, m_numberOfClipDescriptionRows);
}

QStringList RQContactSheetPrintingOptions::selectedDisplayableClipKeys() const
{
    QStringList names;
    // Walking the ordered list instead of the set is what puts the result in display order.
    for (const QString& name : m_displayableClipKeys) {
        if (m_selected.contains(name))
            names << name;
    }
    return names;
}

void RQContactSheetPrintingOptions::addToSelectedDisiplayableClipKeys(const QString& name)
{
    // Unknown names are refused, which keeps the ticked set within the displayed names; a repeated
    // tick causes no save.
    if (!m_displayableClipKeys.contains(name) || m_selected.contains(name))
        return;
    m_selected.insert(name);
    didChange();
}

void RQContactSheetPrintingOptions::removeFromSelectedDisplayableClipKeys(const QString& name)
{
    if (m_selected.remove(name))
        didChange();
}

void RQContactSheetPrintingOptions::moveDisplayableClipKeys(const QStringList& names, int index)
{
    QList<int> rows;
    // Names become their current row numbers: in A, B, C, D the names A and C give 0 and 2. They
    // are all looked up before the list is replaced, so the numbers refer to the old order.
    for (const QString& name : names)
        rows << int(m_displayableClipKeys.indexOf(name));
    m_displayableClipKeys = movedRowsToDropRow(m_displayableClipKeys, rows, index);
    didChange();
}

void RQContactSheetPrintingOptions::setNameChecked(const QString& name, bool checked)
{
    if (checked)
        addToSelectedDisiplayableClipKeys(name);
    else
        removeFromSelectedDisplayableClipKeys(name);
}

void RQContactSheetPrintingOptions::moveNameRows(const QList<int>& rows, int dropRow)
{
    QStringList names;
    // Rows are turned into names here and back into rows by the call below, so both kinds of
    // caller share one move and one save.
    for (int row : rows)
        names << m_displayableClipKeys.value(row);
    moveDisplayableClipKeys(names, dropRow);
}

void RQContactSheetPrintingOptions::setShowKeywords(bool show)
{
    if (show == m_showKeywords)
        return;
    m_showKeywords = show;
    didChange();
}

void RQContactSheetPrintingOptions::setNumberOfKeywordRows(int rows)
{
    if (rows == m_numberOfKeywordRows)
        return;
    // Out-of-range input is adjusted, not refused: 0 is stored as 1 and 45 as 20. A caller showing
    // the number must read it back.
    m_numberOfKeywordRows = std::clamp(rows, 1, 20);
    didChange();
}

void RQContactSheetPrintingOptions::setShowClipDescription(bool show)
{
    if (show == m_showClipDescription)
        return;
    m_showClipDescription = show;
    didChange();
}

void RQContactSheetPrintingOptions::setNumberOfClipDescriptionRows(int rows)
{
    if (rows == m_numberOfClipDescriptionRows)
        return;
    m_numberOfClipDescriptionRows = std::clamp(rows, 1, 20);
    didChange();
}

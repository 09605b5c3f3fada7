/*
 * Keeps a column chooser's order and checked names in memory and moves them to and from a property
 * list. load() merges the file with the names of the field table, edits change memory only, and
 * save() writes the result. The order list decides what counts: a checked name that is absent from
 * it is neither exported nor saved.
 */
#include "output/export/RQExportColumnChoices.h"

#include "catalog/files/ZRFileManagerExtensions.h"
#include "catalog/support/RQLogger.h"
#include "output/export/RQExportFile.h"
#include "platform/PropertyList.h"

#include <QFileInfo>
#include <QVariantMap>

namespace {

const QString OrderedKey = QStringLiteral("orderedExportProperties");
const QString SelectedKey = QStringLiteral("selectedExportProperties");

// Items that are not strings are skipped, and a missing key gives an empty list.
QStringList textsOf(const QVariant& value)
{
    QStringList texts;
    for (const QVariant& item : value.toList())
        if (item.typeId() == QMetaType::QString)
            texts << item.toString();
    return texts;
}

} // namespace

RQExportColumnChoices::RQExportColumnChoices(const QString& fileName, const QStringList& tableNames)
    : m_fileName(fileName), m_tableNames(tableNames)
{
}

QString RQExportColumnChoices::filePath() const
{
    return RQExportFile::exportingFilePath(m_fileName);
}

void RQExportColumnChoices::load()
{
    const QFileInfo info(filePath());
    if (info.isFile() && info.isReadable()) {
        const QVariantMap dict = platform::PropertyList::readFile(filePath()).toMap();
        m_ordered = textsOf(dict.value(OrderedKey));
        // The first of several equal names keeps its place, so that each name has one row.
        m_ordered.removeDuplicates();
        const QStringList selected = textsOf(dict.value(SelectedKey));
        m_selected = QSet<QString>(selected.begin(), selected.end());
        // With table names A, B, C and a file holding the order C, A and the selection C, the
        // result is C, A, B with only C checked. Names the table lacks stay in the order.
        for (const QString& name : m_tableNames)
            if (!m_ordered.contains(name))
                m_ordered << name;
    } else if (!m_built) {
        m_ordered = m_tableNames;
        m_selected = QSet<QString>(m_tableNames.begin(), m_tableNames.end());
    }
    m_built = true;
}

bool RQExportColumnChoices::save() const
{
    // Writing needs the folder, which may not exist before the first save.
    if (!ZRFileManagerExtensions::mkdirsAtPath(RQExportFile::exportingFolderPath()))
        return false;
    QVariantList ordered;
    QVariantList selected;
    // Walking the ordered list gives the selection a stable order in the file, which the set alone
    // would not.
    for (const QString& name : m_ordered) {
        ordered << name;
        if (m_selected.contains(name))
            selected << name;
    }
    const QVariantMap dict{{OrderedKey, ordered}, {SelectedKey, selected}};
    QString error;
    if (platform::PropertyList::writeFile(dict, filePath(), platform::PropertyList::Format::Xml, &error))
        return true;
    RQLogger::appendln(
        QStringLiteral("Failed to write export settings file to %1: %2").arg(filePath(), error));
    return false;
}

QStringList RQExportColumnChoices::selectedNamesInOrder() const
{
    QStringList names;
    for (const QString& name : m_ordered)
        if (m_selected.contains(name))
            names << name;
    return names;
}

void RQExportColumnChoices::setSelected(const QString& name, bool selected)
{
    if (selected)
        m_selected.insert(name);
    else
        m_selected.remove(name);
}

// With A, B, C, D, dragging row 0 to drop row 2 gives B, A, C, D: the block lands in front of C.
// The selection goes by name, so checks move along.
void RQExportColumnChoices::moveRows(const QList<int>& rows, int dropRow)
{
    m_ordered = movedRowsToDropRow(m_ordered, rows, dropRow);
}

/*
 * Turns clips into tab-separated text with CR line ends and writes it to the chosen path. The
 * column choice is loaded once, by whichever comes first of showing the tab and exporting, and the
 * table edits that same object. An export takes the checked names in display order, maps them to
 * key paths and reads one value per column from each clip.
 */
#include "output/export/RQBCLExportController.h"

#include "catalog/display/RQVideoClipExporting.h"
#include "catalog/model/RQVideoClip.h"
#include "output/export/RQExportColumnTableModel.h"
#include "output/export/RQExportFile.h"

#include <QHash>
#include <QSet>
#include <QVBoxLayout>

namespace {

const QString NameKeyPath = QStringLiteral("name");

// The clip's name, or name(2), name(3), ... when an earlier clip of the list
// already wrote it; the text chosen is remembered. The counter a name last
// reached is kept, as every smaller one is known to be taken.
QString uniqueName(const QString& name, QSet<QString>& used, QHash<QString, int>& nextCounter)
{
    QString text = name;
    // Numbering starts at 2, so three clips "Beach" give "Beach", "Beach(2)" and "Beach(3)". If a
    // clip really named "Beach(2)" came first, the second "Beach" skips to "Beach(3)" and 4 is
    // kept as its next counter.
    int counter = nextCounter.value(name, 2);
    if (used.contains(text)) {
        // The two-argument arg() fills both places in one pass, so a "%2" inside a clip's name
        // stays as it is.
        do
            text = QStringLiteral("%1(%2)").arg(name, QString::number(counter++));
        while (used.contains(text));
        nextCounter.insert(name, counter);
    }
    used.insert(text);
    return text;
}

// Only the two characters that end a line or a field make quotes necessary here.
QString bclField(const QString& value)
{
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\t')))
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

} // namespace

RQBCLExportController::RQBCLExportController(QObject* parent)
    : QObject(parent), m_choices(settingsFileName(), RQVideoClipExporting::userReadableBCLExportKeys())
{
    m_tableModel = new RQExportColumnTableModel(this);
}

RQBCLExportController::~RQBCLExportController() = default;

QWidget* RQBCLExportController::view(QWidget* parent)
{
    // The page is built once and later calls ignore their parent. Should its parent delete it, the
    // QPointer turns null and the next call builds a new one.
    if (m_view)
        return m_view;
    auto* page = new QWidget(parent);
    m_attributeTableView = RQExportColumnTableModel::makeTableView(m_tableModel, page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_attributeTableView);
    m_view = page;
    return page;
}

void RQBCLExportController::willDisplayView()
{
    // Built once per sheet and written back on every change.
    if (!m_choices.isBuilt())
        m_choices.load();
    m_tableModel->setChoices(&m_choices);
}

QString RQBCLExportController::bclText(const RQVideoClipList& clips, const QStringList& columnNames)
{
    const auto& keyPathsByName = RQVideoClipExporting::userReadableBCLExportKeyPathsByKey();
    QStringList names;
    QStringList keyPaths;
    for (const QString& name : columnNames) {
        const QString keyPath = keyPathsByName.value(name);
        // A name without a key path is left out of the titles and the values alike, which keeps
        // both aligned.
        if (keyPath.isEmpty())
            continue;
        names << name;
        keyPaths << keyPath;
    }
    QString text = names.join(QLatin1Char('\t')) + QLatin1Char('\r');
    QSet<QString> usedNames;
    QHash<QString, int> nextCounters;
    for (const auto& clip : clips) {
        QStringList fields;
        for (const QString& keyPath : keyPaths) {
            QString value = RQVideoClipExporting::valueForKeyPath(*clip, keyPath);
            if (value.isNull())
                value = QLatin1String("");
            // Made unique before quoting, so the names are compared as they are and the "(2)"
            // lands inside the quotes.
            if (keyPath == NameKeyPath)
                value = uniqueName(value, usedNames, nextCounters);
            fields << bclField(value);
        }
        text += fields.join(QLatin1Char('\t')) + QLatin1Char('\r');
    }
    return text;
}

RQExportResult RQBCLExportController::doExportUsingPath(const QString& path)
{
    // Exporting may come before the tab was ever shown; a choice already in memory is kept.
    if (!m_choices.isBuilt())
        m_choices.load();
    return RQExportFile::writeText(
        path, bclText(m_exportHelper.clipsToUseForExporting(), m_choices.selectedNamesInOrder()));
}

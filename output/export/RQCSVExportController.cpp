/*
 * Writes clips or tapes as comma-separated text, with columns taken from one of two choices,
 * depending on the mode. willDisplayView() loads both choices and brings the controls in line with
 * the members; the control actions then update members and user defaults. An export resolves the
 * checked names to key paths, collects one row per clip or tape, and hands titles and rows to
 * csvText(), which passes each value through csvField(). Clips come from the export helper, tapes
 * from the selection.
 */
#include "output/export/RQCSVExportController.h"

#include "catalog/display/RQVideoClipExporting.h"
#include "catalog/display/RQVideoSourceExporting.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/support/RQLogger.h"
#include "output/export/RQExportColumnTableModel.h"
#include "output/export/RQExportFile.h"
#include "output/export/RQExportSelection.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

// The columns that have a key path, in order; the others are logged and left out.
QList<QPair<QString, QString>> columnsWithKeyPaths(const QStringList& names,
                                                   const QMap<QString, QString>& keyPaths)
{
    QList<QPair<QString, QString>> columns;
    for (const QString& name : names) {
        // A name missing from the map gives an empty string, so it is handled like one with an
        // empty key path.
        const QString keyPath = keyPaths.value(name);
        if (keyPath.isEmpty()) {
            RQLogger::appendln(QStringLiteral("CSVExportController: No key path was found for the human "
                                              "readable attribute named '%1'.")
                                   .arg(name));
            continue;
        }
        columns.append({name, keyPath});
    }
    return columns;
}

} // namespace

RQCSVExportController::RQCSVExportController(const RQExportSelection& selection, QObject* parent)
    : QObject(parent), m_selection(selection),
      m_clipChoices(clipSettingsFileName(), RQVideoClipExporting::userReadableExportKeys()),
      m_tapeChoices(tapeSettingsFileName(), RQVideoSourceExporting::userReadableExportKeys())
{
    // Has to come before the reads below: clip mode is on by default only through the registered
    // "YES".
    registerDefaults();
    m_includeTitles = defaults().boolForKey(includeTitlesKey());
    m_isDisplayingClipKeys = defaults().boolForKey(exportClipInfoKey());
    m_doAllTapes = defaults().boolForKey(doAllTapesKey());
    m_tableModel = new RQExportColumnTableModel(this);
}

RQCSVExportController::~RQCSVExportController() = default;

// Fallbacks for settings the user has not stored yet. The titles and all-tapes switches have none
// here.
void RQCSVExportController::registerDefaults()
{
    defaults().registerDefaults({{filenameExtensionKey(), QStringLiteral("csv")},
                                 {excelCompatibleKey(), QStringLiteral("NO")},
                                 {exportClipInfoKey(), QStringLiteral("YES")}});
}

QWidget* RQCSVExportController::view(QWidget* parent)
{
    if (m_view)
        return m_view;
    auto* page = new QWidget(parent);
    // Gathered in a local and stored together with m_view at the end, so a non-null m_view means
    // that the outlets are set.
    Outlets o;
    o.attributeTableView = RQExportColumnTableModel::makeTableView(m_tableModel, page);
    o.includeTitlesSwitch = new QCheckBox(platform::tr("Include titles"), page);
    o.clipsRadio = new QRadioButton(platform::tr("Clip info"), page);
    o.tapesRadio = new QRadioButton(platform::tr("Tape info"), page);
    auto* group = new QButtonGroup(page);
    group->addButton(o.clipsRadio, ClipsTag);
    group->addButton(o.tapesRadio, TapesTag);
    o.doAllTapesSwitch = new QCheckBox(platform::tr("Export all tapes"), page);
    o.excelCompatibleSwitch = new QCheckBox(platform::tr("Excel compatible"), page);
    // Set before the signal is connected, so showing the stored value does not write it back. The
    // other controls get their state in willDisplayView() and showMode().
    o.excelCompatibleSwitch->setChecked(defaults().boolForKey(excelCompatibleKey()));
    // toggled() also fires when code changes a switch, which is why later updates block signals.
    // The group's idClicked() fires on user clicks only, so the radio buttons need no blocking.
    connect(o.includeTitlesSwitch, &QCheckBox::toggled, this, &RQCSVExportController::includeTitlesChanged);
    connect(group, &QButtonGroup::idClicked, this, &RQCSVExportController::changedExportInfo);
    connect(o.doAllTapesSwitch, &QCheckBox::toggled, this, &RQCSVExportController::doAllTapesChanged);
    connect(o.excelCompatibleSwitch, &QCheckBox::toggled, this,
            &RQCSVExportController::excelCompatibleChanged);

    auto* modes = new QHBoxLayout;
    modes->addWidget(o.clipsRadio);
    modes->addWidget(o.tapesRadio);
    modes->addWidget(o.doAllTapesSwitch);
    modes->addStretch();
    auto* options = new QHBoxLayout;
    options->addWidget(o.includeTitlesSwitch);
    options->addWidget(o.excelCompatibleSwitch);
    options->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(modes);
    layout->addWidget(o.attributeTableView, 1);
    layout->addLayout(options);
    m_outlets = o;
    m_view = page;
    return page;
}

RQExportColumnChoices& RQCSVExportController::currentChoices()
{
    return m_isDisplayingClipKeys ? m_clipChoices : m_tapeChoices;
}

void RQCSVExportController::willDisplayView()
{
    // Read again at each display: a readable settings file replaces what is in memory, while
    // without one a list already built stays.
    m_clipChoices.load();
    m_tapeChoices.load();
    m_tableModel->setChoices(&currentChoices());
    // Without a page there are no controls to update; the choices and the table model are ready
    // all the same.
    if (!m_view)
        return;
    const QSignalBlocker blockTitles(m_outlets.includeTitlesSwitch);
    m_outlets.includeTitlesSwitch->setChecked(m_includeTitles);
    (m_isDisplayingClipKeys ? m_outlets.clipsRadio : m_outlets.tapesRadio)->setChecked(true);
    showMode();
}

// Brings the all-tapes switch in line with the mode. It applies to tapes only, so in clip mode it
// is disabled and shown unchecked, while m_doAllTapes keeps the user's choice for the return to
// tape mode.
void RQCSVExportController::showMode()
{
    if (!m_view)
        return;
    // Without the block, unchecking the switch for clip mode would run doAllTapesChanged() and
    // store false. With m_doAllTapes true, going to clips and back must show the switch checked
    // again.
    const QSignalBlocker block(m_outlets.doAllTapesSwitch);
    m_outlets.doAllTapesSwitch->setEnabled(!m_isDisplayingClipKeys);
    m_outlets.doAllTapesSwitch->setChecked(!m_isDisplayingClipKeys && m_doAllTapes);
}

void RQCSVExportController::includeTitlesChanged()
{
    const bool on = m_outlets.includeTitlesSwitch->isChecked();
    if (on == m_includeTitles)
        return;
    m_includeTitles = on;
    defaults().setBool(on, includeTitlesKey());
}

void RQCSVExportController::changedExportInfo()
{
    // The choice holds for this sheet only.
    m_isDisplayingClipKeys = !m_outlets.tapesRadio->isChecked();
    // The table turns to the other choice object; edits made to the first one remain there.
    m_tableModel->setChoices(&currentChoices());
    showMode();
}

void RQCSVExportController::doAllTapesChanged()
{
    const bool on = m_outlets.doAllTapesSwitch->isChecked();
    if (on == m_doAllTapes)
        return;
    m_doAllTapes = on;
    defaults().setBool(on, doAllTapesKey());
}

// No member mirrors this setting; doExportUsingPath() asks the switch or the user defaults.
void RQCSVExportController::excelCompatibleChanged()
{
    defaults().setBool(m_outlets.excelCompatibleSwitch->isChecked(), excelCompatibleKey());
}

// The value 5" tape becomes "5"" tape" in the spreadsheet dialect and "5\" tape" in the other. A
// value without special characters is returned unchanged.
QString RQCSVExportController::csvField(const QString& value, bool excelCompatible)
{
    QString field = value;
    // Decided on the value as given, before the replacements below alter it.
    bool enclose = field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r')) ||
                   field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"'));
    if (excelCompatible) {
        field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        // With line feeds gone from the fields, an LF in this dialect's text always ends a line.
        field.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    } else {
        // A lone backslash would be read as an escape: it is escaped as well.
        enclose = enclose || field.contains(QLatin1Char('\\'));
        // Backslashes go first. In the reverse order, the backslash put before a quote would
        // itself be doubled, and a"b would end up as a\\"b instead of a\"b.
        field.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        field.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    }
    return enclose ? QLatin1Char('"') + field + QLatin1Char('"') : field;
}

QString RQCSVExportController::csvText(const QStringList* titles, const QList<QStringList>& rows,
                                       bool excelCompatible)
{
    QString text;
    // Titles and rows share this path, so a title holding a comma is quoted just like a value.
    auto appendLine = [&](const QStringList& values) {
        QStringList fields;
        for (const QString& value : values)
            fields << csvField(value, excelCompatible);
        text += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    };
    // A null pointer means no title line; an empty list would still write an empty one.
    if (titles)
        appendLine(*titles);
    for (const QStringList& row : rows)
        appendLine(row);
    return text;
}

RQExportResult RQCSVExportController::doExportUsingPath(const QString& chosenPath)
{
    // Read once, so that the key path table and the kind of rows belong to the same mode.
    const bool clipMode = m_isDisplayingClipKeys;
    const auto columns =
        columnsWithKeyPaths(currentChoices().selectedNamesInOrder(),
                            clipMode ? RQVideoClipExporting::userReadableExportKeyPathsByKey()
                                     : RQVideoSourceExporting::userReadableExportKeyPathsByKey());
    // Titles name only the columns that are written, so every line has as many fields.
    QStringList titles;
    for (const auto& column : columns)
        titles << column.first;

    QList<QStringList> rows;
    if (clipMode) {
        for (const auto& clip : m_exportHelper.clipsToUseForExporting()) {
            QStringList row;
            for (const auto& column : columns)
                row << RQVideoClipExporting::valueForKeyPath(*clip, column.second);
            rows << row;
        }
    } else {
        // Uses the member and not the switch, which is shown unchecked in clip mode and does not
        // exist before the page is built.
        const auto tapes = m_doAllTapes ? m_selection.allVideoTapes() : m_selection.selectedVideoTapes();
        for (const auto& tape : tapes) {
            QStringList row;
            for (const auto& column : columns)
                row << RQVideoSourceExporting::valueForKeyPath(*tape, column.second);
            rows << row;
        }
    }
    // m_view guards the plain outlet pointers: it turns null when the page is deleted, and the
    // stored setting is used then.
    const bool excel =
        m_view ? m_outlets.excelCompatibleSwitch->isChecked() : defaults().boolForKey(excelCompatibleKey());
    // The extension comes from the user defaults, with "csv" as the registered fallback.
    const QString path =
        RQExportFile::pathWithExtension(chosenPath, defaults().stringForKey(filenameExtensionKey()));
    return RQExportFile::writeText(path, csvText(m_includeTitles ? &titles : nullptr, rows, excel));
}

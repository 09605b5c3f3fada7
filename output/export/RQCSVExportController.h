#pragma once

#include "output/export/RQExportColumnChoices.h"
#include "output/export/RQExportControllerHelper.h"
#include "output/export/RQExportingController.h"

#include <QCheckBox>
#include <QObject>
#include <QPointer>
#include <QRadioButton>
#include <QTableView>

class RQExportColumnTableModel;
class RQExportSelection;

// The export sheet's CSV tab: one line per clip (clip mode) or per tape (tape
// mode), the columns chosen and ordered in a check table whose choice is kept
// in "ClipCSVExportSettings.plist" and "TapeCSVExportSettings.plist". Two
// dialects: the spreadsheet one doubles quotes and turns line feeds inside a
// field into CRs; the other escapes quotes and backslashes with a backslash.
// Every field and title that holds a separator, a line break, a quote (or a
// backslash in the backslash dialect) is enclosed in quotes. Main thread only.
class RQCSVExportController : public QObject, public RQExportingController {
    Q_OBJECT

public:
    static QString includeTitlesKey() { return QStringLiteral("IncludeTitlesInCSVExport"); }
    static QString exportClipInfoKey() { return QStringLiteral("ExportCSVClipInfo"); }
    static QString doAllTapesKey() { return QStringLiteral("DoAllTapesInCSVExport"); }
    static QString excelCompatibleKey() { return QStringLiteral("CSVExcelCompatible"); }
    static QString filenameExtensionKey() { return QStringLiteral("CSVExportFilenameExtension"); }
    static QString clipSettingsFileName() { return QStringLiteral("ClipCSVExportSettings.plist"); }
    static QString tapeSettingsFileName() { return QStringLiteral("TapeCSVExportSettings.plist"); }
    enum InfoTag { TapesTag = 1, ClipsTag = 2 };

    struct Outlets {
        QTableView* attributeTableView = nullptr;
        QCheckBox* includeTitlesSwitch = nullptr;
        QRadioButton* clipsRadio = nullptr; // tag 2
        QRadioButton* tapesRadio = nullptr; // tag 1
        QCheckBox* doAllTapesSwitch = nullptr;
        QCheckBox* excelCompatibleSwitch = nullptr;
    };

    // The selection gives the tapes of tape mode; it must outlive the exporter.
    explicit RQCSVExportController(const RQExportSelection& selection, QObject* parent = nullptr);
    ~RQCSVExportController() override;

    QWidget* view(QWidget* parent) override;
    void willDisplayView() override;
    RQExportResult doExportUsingPath(const QString& path) override;
    void setClipsForExporting(const RQVideoClipList& clips) override
    {
        m_exportHelper.setClipsForExporting(clips);
    }
    void setVideoClipContainersForExporting(const RQVideoClipContainerList& containers) override
    {
        m_exportHelper.setVideoClipContainersForExporting(containers);
    }

    // Actions of the tab's controls.
    void includeTitlesChanged();
    void changedExportInfo();
    void doAllTapesChanged();
    void excelCompatibleChanged();

    bool isDisplayingClipKeys() const { return m_isDisplayingClipKeys; }
    RQExportColumnChoices& clipChoices() { return m_clipChoices; }
    RQExportColumnChoices& tapeChoices() { return m_tapeChoices; }
    RQExportColumnTableModel* tableModel() const { return m_tableModel; }
    const Outlets& outlets() const { return m_outlets; }

    // One field as written: quoted and escaped as the dialect needs.
    static QString csvField(const QString& value, bool excelCompatible);
    // The whole text: titles (when given) and rows, each line ended by LF.
    static QString csvText(const QStringList* titles, const QList<QStringList>& rows, bool excelCompatible);

private:
    static void registerDefaults();
    RQExportColumnChoices& currentChoices();
    void showMode();

    const RQExportSelection& m_selection;
    RQExportControllerHelper m_exportHelper;
    RQExportColumnChoices m_clipChoices;
    RQExportColumnChoices m_tapeChoices;
    RQExportColumnTableModel* m_tableModel = nullptr;
    QPointer<QWidget> m_view;
    Outlets m_outlets;
    bool m_includeTitles = false;
    bool m_isDisplayingClipKeys = true;
    bool m_doAllTapes = false;
};

#pragma once

#include "output/export/RQExportColumnChoices.h"
#include "output/export/RQExportControllerHelper.h"
#include "output/export/RQExportingController.h"

#include <QObject>
#include <QPointer>
#include <QTableView>

class RQExportColumnTableModel;

// The export sheet's batch capture list tab: a tab-separated list, one line
// per clip, each line ended by a CR, with the columns chosen and ordered as
// in the CSV tab and kept in "ClipBCLExportSettings.plist". Clip names are
// made unique within one list ("Beach", "Beach(2)"); a field holding a CR or
// a tab is enclosed in double quotes, nothing is escaped. The file is written
// at the path exactly as chosen. Main thread only.
class RQBCLExportController : public QObject, public RQExportingController {
    Q_OBJECT

public:
    static QString settingsFileName() { return QStringLiteral("ClipBCLExportSettings.plist"); }

    explicit RQBCLExportController(QObject* parent = nullptr);
    ~RQBCLExportController() override;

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

    RQExportColumnChoices& choices() { return m_choices; }
    RQExportColumnTableModel* tableModel() const { return m_tableModel; }
    QTableView* attributeTableView() const { return m_attributeTableView; }

    // The list's text for the clips and the chosen column names.
    static QString bclText(const RQVideoClipList& clips, const QStringList& columnNames);

private:
    RQExportControllerHelper m_exportHelper;
    RQExportColumnChoices m_choices;
    RQExportColumnTableModel* m_tableModel = nullptr;
    QPointer<QWidget> m_view;
    QPointer<QTableView> m_attributeTableView;
};

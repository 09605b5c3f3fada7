#pragma once

#include "widgets/RQWindowController.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class RQBCLExportController;
class RQCSVExportController;
class RQExportingController;
class RQExportSelection;
class RQFCPXMLExportController;

// The export sheet on the main window: a tab per format (CSV, batch capture
// list, Final Cut Pro XML), the number of clips the main window's selection
// gives, and Export, which decides the scope from the selection at that
// moment, asks for a file name and hands it to the current tab's exporter.
// A written file ends the sheet with "Export complete"; a failure is shown
// and the sheet stays open. The last chosen tab is kept under
// "LastChosenExportTab".
//
// Interface "RQExportWindow", built on the first request for the window. The
// controller owns itself: create it with create<RQMainExportController>(),
// call displaySheetUsingWindow() and keep no pointer; it goes when its sheet
// ends. Main thread only.
class RQMainExportController : public RQWindowController {
    Q_OBJECT

public:
    static QString lastChosenExportTabKey() { return QStringLiteral("LastChosenExportTab"); }
    enum Tab { CSVTab = 0, BCLTab = 1, FCPXMLTab = 2 };

    // Asks for the file to write, application-modal; nothing when cancelled.
    using SavePanelRunner =
        std::function<std::optional<QString>(QWidget* parent, const QString& suggestedName)>;
    // Replaces the panel (null: the file dialog again); returns the previous one.
    static SavePanelRunner setSavePanelRunner(SavePanelRunner runner);
    // The help page of the sheet; empty (the button does nothing) until set.
    static std::function<void()>& displayExportHelpPage();

    struct Outlets {
        QTabWidget* tabView = nullptr;
        QToolButton* helpButton = nullptr;
        QLabel* exportCountTF = nullptr;
        QPushButton* exportButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };

    explicit RQMainExportController(std::unique_ptr<RQExportSelection> selection);
    ~RQMainExportController() override;

    void init() override;
    QString nibName() const override { return QStringLiteral("RQExportWindow"); }
    bool buildInterface() override;
    QString windowFrameAutosaveName() const override { return QStringLiteral("MainExportWindow"); }
    bool windowIsReleasedWhenClosed() const override { return true; }
    bool controllerIsReleasedWhenWindowClosed() const override { return true; }
    void windowDidLoad() override;

    void displaySheetUsingWindow(QWidget* window);
    QDialog* sheet();
    const RQExportSelection& selection() const { return *m_selection; }

    // Actions.
    void exportClicked();
    void cancel();
    void showHelp();
    void tabViewDidSelectTab(int index);

    RQExportingController* currentExportController() const { return m_currentExportController; }
    RQCSVExportController* csvExportController() const { return m_csvExportController; }
    RQBCLExportController* bclExportController() const { return m_bclExportController; }
    RQFCPXMLExportController* fcpXmlExportController() const { return m_fcpXmlExportController; }
    const Outlets& outlets() const { return m_outlets; }
    // For the interface builder only.
    void setOutlets(const Outlets& outlets) { m_outlets = outlets; }
    QWidget* mainWindow() const;

    // The count line for the selection.
    static QString exportCountText(const RQExportSelection& selection);

private:
    void setupForSelectedTab();
    // Gives the exporter the scope; false when nothing is to be exported.
    bool giveScopeTo(RQExportingController& exporter) const;
    void endSheet(int returnCode);

    std::unique_ptr<RQExportSelection> m_selection;
    RQCSVExportController* m_csvExportController = nullptr;
    RQBCLExportController* m_bclExportController = nullptr;
    RQFCPXMLExportController* m_fcpXmlExportController = nullptr;
    RQExportingController* m_currentExportController = nullptr;
    Outlets m_outlets;
};

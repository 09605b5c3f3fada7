#pragma once

#include "output/imovie/iMovieEventGenerator.h"
#include "output/imovie/iMovieLibraryGeneratorProgressController.h"
#include "platform/NotificationCenter.h"
#include "widgets/RQWindowController.h"

#include <QCheckBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <vector>

class RQMasterCatalog;
class iMovieTapeTableModel;
namespace platform {
class MountMonitor;
}

// The iMovie events window: every tape of the catalog with its original
// clips and when it was last generated into how many events; tapes that
// cannot be generated are grey with the reason as tool tip. The user chooses
// how events are named and generates the selected tapes or all that can be;
// a progress sheet shows the run, an errors sheet follows when clips failed.
// The list follows the catalog while the window is open and is checked again
// 0.7 s after a volume comes or goes.
//
// Interface "iMovieLibraryGenerator". One window at a time
// (libraryGeneratorController); the controller owns itself and goes when its
// window closes, which cancels a run and waits for it. Main thread only.
class iMovieLibraryGeneratorController : public RQWindowController, public iMovieEventGeneratorListener {
    Q_OBJECT

public:
    struct Outlets {
        QTableView* tapeTableView = nullptr;
        QCheckBox* eventNameGeneratedFromTapeNameCB = nullptr;
        QCheckBox* eventNameGeneratedFromGroupNameCB = nullptr;
        QPushButton* generateSelectedButton = nullptr;
        QPushButton* generateAllButton = nullptr;
        QToolButton* helpButton = nullptr;
    };

    // The open window's controller, or a new one over the catalog.
    static iMovieLibraryGeneratorController*
    libraryGeneratorController(const std::shared_ptr<RQMasterCatalog>& catalog,
                               std::shared_ptr<platform::MountMonitor> mounts = nullptr);
    static std::function<void()>& displayEyeMovieExportHelpPage();

    iMovieLibraryGeneratorController(const std::shared_ptr<RQMasterCatalog>& catalog,
                                     std::shared_ptr<platform::MountMonitor> mounts);
    ~iMovieLibraryGeneratorController() override;

    void init() override;
    QString nibName() const override { return QStringLiteral("iMovieLibraryGenerator"); }
    bool buildInterface() override;
    bool windowIsReleasedWhenClosed() const override { return true; }
    bool controllerIsReleasedWhenWindowClosed() const override { return true; }
    void windowDidLoad() override;
    void windowWillClose(QWidget* window) override;

    // Actions.
    void generateSelected();
    void generateAll();
    void showHelp();
    void closeErrorsWindow();

    void didCanceliMovieGeneration() override;
    void didCompleteiMovieGeneration() override;

    iMovieEventGenerator& generator() { return *m_generator; }
    iMovieTapeTableModel* tableModel() const { return m_tableModel; }
    const Outlets& outlets() const { return m_outlets; }
    void setOutlets(const Outlets& outlets) { m_outlets = outlets; }
    iMovieLibraryGeneratorProgressController* progressController() const { return m_progressController; }
    QDialog* errorsWindow() const { return m_errorsWindow; }
    QPlainTextEdit* errorsTextView() const { return m_errorsTextView; }
    // Tapes of the selected rows, in row order.
    std::vector<std::shared_ptr<RQVideoTape>> selectedTapes() const;

    // The delayed re-check after a volume change, and the check itself.
    void scheduleTapesUpdate();
    void updateTapesTableView();

private:
    void generateForTapes(const std::vector<std::shared_ptr<RQVideoTape>>& tapes);
    void reloadTapes();
    void showErrorsIfNeeded();

    std::shared_ptr<RQMasterCatalog> m_catalog;
    std::shared_ptr<platform::MountMonitor> m_mounts;
    std::unique_ptr<iMovieEventGenerator> m_generator;
    iMovieTapeTableModel* m_tableModel = nullptr;
    Outlets m_outlets;
    QPointer<QDialog> m_errorsWindow;
    QPointer<QPlainTextEdit> m_errorsTextView;
    QPointer<iMovieLibraryGeneratorProgressController> m_progressController;
    QTimer m_mountTimer;
    std::vector<platform::ObserverToken> m_observers;
    std::vector<QMetaObject::Connection> m_mountConnections;
};

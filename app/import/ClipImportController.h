#pragma once

#include "media/RQClipImporterProgressListener.h"
#include "widgets/RQWindowController.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QToolButton>

#include <functional>
#include <memory>
#include <mutex>

class MainWindowController;
class RQClipImporter;
class RQVideoSource;
class RQVideoTape;

// Runs one import into one tape from the user's side: refuses a tape marked
// as having all its clips imported, lets the user choose a folder, movie
// files or an iMovie project, shows the import sheet with its options on the
// main window, runs the clip importer on a worker thread with progress and
// Cancel, refreshes the main window's clip area and lists the errors in a
// second sheet at the end. Interface "ClipImportWindow" (both sheets).
//
// Callers create it with create<ClipImportController>(mainWindowController),
// give it the tape and optionally the chosen paths, call startImporting() and
// keep no pointer: the controller deletes itself (with its sheets) once the
// run, or the refusal or the cancelled choice, is over.
//
// Threads: the importer calls the listener operations on the worker. They
// answer from the cancel flag (under its lock) and reach the widgets only
// through queued calls to the main thread, in the order they were made; the
// end of the run is queued after the worker's last call. Everything else runs
// on the main thread.
class ClipImportController : public RQWindowController, public RQClipImporterProgressListener {
    Q_OBJECT

public:
    // Shows the panel that chooses what to import as a sheet on the parent;
    // `done` gets the chosen paths, or nothing when the panel was cancelled.
    using OpenPanelRunner =
        std::function<void(QWidget* parent, std::function<void(const QStringList& paths)> done)>;
    // Replaces the panel (null: the file dialog again); returns the previous one.
    static OpenPanelRunner setOpenPanelRunner(OpenPanelRunner runner);

    // What a drop of files on a tape does: starts an import of them into the tape.
    static void importFilesIntoTape(MainWindowController& mainWindowController,
                                    const std::shared_ptr<RQVideoTape>& tape, const QStringList& paths);

    explicit ClipImportController(MainWindowController& mainWindowController);
    ~ClipImportController() override;

    QString nibName() const override { return QStringLiteral("ClipImportWindow"); }
    bool buildInterface() override;

    void setVideoSourceForImporting(const std::shared_ptr<RQVideoSource>& tape);
    // Classifies the chosen items; false (after an alert) when they are refused.
    bool setFilesToImport(const QStringList& paths);
    void startImporting();
    // The parent of every sheet; null without a main window.
    QWidget* mainWindow() const;

    void displayPanelToChooseFolderOrClips();
    void openPanelDidEnd(const QStringList& paths);
    void displayImportWindow();
    QDialog* importWindow() const { return m_importWindow; }
    QDialog* errorsWindow() const { return m_errorsWindow; }

    // Actions.
    void importOrCloseButtonClicked();
    void cancelButtonClicked();
    void showHelp();
    void closeErrorsWindow();

    // Listener operations (worker thread).
    void setNumberOfClipsToImport(int count) override;
    bool willImportClipAtPath(const QString& path) override;
    bool updateCompressingPercentDone(int percent) override;
    void handleImportError(const QString& message) override;
    bool willDetectStartStopsInClipAtPath(const QString& path) override;

    // What is chosen.
    QString importFolderPath() const { return m_importFolderPath; }
    QStringList importClipPaths() const { return m_importClipPaths; }
    QString iMovieProjectFile() const { return m_iMovieProjectFile; }
    bool isCurrentlyImporting() const { return m_isCurrentlyImporting; }
    // The collected errors, one bulleted line each.
    QString errorsText() const { return m_errorsText; }

    // An iMovie project file: its text names itself "iMovie Project File", or
    // it is a property list whose root holds "videoClips".
    static bool isIMovieProjectFile(const QString& path);
    // The project file of a project folder (recognised by its content); empty
    // when the folder holds none.
    static QString iMovieProjectFileInFolder(const QString& folder);

    // For the interface builder only.
    struct Outlets {
        QDialog* importWindow = nullptr;
        QLabel* statusField = nullptr;
        QPushButton* importOrCloseButton = nullptr;
        QPushButton* cancelButton = nullptr;
        QLabel* importFolderPathTF = nullptr;
        QProgressBar* progressIndicator = nullptr;
        QCheckBox* compressClipsDuringImportingCB = nullptr;
        QCheckBox* detectStartStopTimecodesCB = nullptr;
        QToolButton* helpButton = nullptr;
        QCheckBox* useClipFilenamesForClipNamesCB = nullptr;
        QCheckBox* importFromShelfCB = nullptr;
        QDialog* errorsWindow = nullptr;
        QPlainTextEdit* errorsTextView = nullptr;
    };
    void setOutlets(const Outlets& outlets);
    const Outlets& outlets() const { return m_outlets; }

private:
    // The cancel flag, shared with the worker and the worker registry so that
    // either may still reach it after the controller is gone.
    struct CancelFlag {
        std::mutex lock;
        bool wasCancelled = false;
    };

    bool haveFilesToImport() const;
    void setImportFolderPath(const QString& path);
    void setImportClipPaths(const QStringList& paths);
    void setIMovieProjectPath(const QString& path);
    bool isImportingIMovieProjectPath() const;
    void cleanupIvars();
    QString userImportInfoString() const;
    void doImportingInThread(RQClipImporter& importer);
    void cleanupAfterImporting();
    void addErrorToTextView(const QString& message);
    bool wasCancelled() const;
    void setWasCancelled(bool cancelled);
    void releaseTopLevelResources();

    void setStatus(const QString& text);
    void endImportSheet(int returnCode);
    // Runs on the main thread after the calls queued before it.
    void onMainThread(std::function<void()> work);

    QPointer<MainWindowController> m_mainWindowController;
    QString m_importFolderPath;
    QStringList m_importClipPaths;
    QString m_iMovieProjectFile;
    Outlets m_outlets;
    QPointer<QDialog> m_importWindow;
    QPointer<QDialog> m_errorsWindow;
    std::shared_ptr<RQVideoSource> m_videoSourceForImporting;
    // Written by the worker during a run (set to 0 before it starts).
    int m_numClipsToImport = 0;
    int m_currImportClipNumber = 0;
    bool m_isCurrentlyImporting = false;
    std::shared_ptr<CancelFlag> m_cancelFlag = std::make_shared<CancelFlag>();
    // The status line of the clip being imported; the compressing updates add to it.
    QString m_importLine;
    QString m_errorsText;
    bool m_released = false;
};

#pragma once

#include "catalog/model/RQVideoClipContainer.h"
#include "media/RQClipExporter.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <mutex>
#include <thread>

class QDialog;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

// The older "Export" sheet: compressed previews of exactly the clips handed
// over, made one after the other on a worker with the compression setting the
// preferences name, status line, progress bar, Cancel, and the errors listed
// inside the sheet, which stays open until the user closes it. Nothing in the
// application opens it; the Compress sheet does this work.
//
// The controller owns its worker and deletes itself once the sheet has ended
// and the worker has finished. Main thread.
class RQClipExportController : public QObject {
    Q_OBJECT

public:
    explicit RQClipExportController(QWidget* mainWindow);
    ~RQClipExportController() override;

    void setVideoClipsToExport(const RQVideoClipList& clips) { m_clipsThatNeedExporting = clips; }
    const RQVideoClipList& clipsToExport() const { return m_clipsThatNeedExporting; }
    // For tests: the setting every clip is exported with (default: the preference's).
    void setCompressionSetting(const RQCompressionSettingPtr& setting) { m_setting = setting; }

    // Nothing without clips; otherwise the sheet on the main window.
    void displayExportWindow();
    void exportOrCloseButtonClicked();
    void cancelButtonClicked();
    bool isCurrentlyExporting() const { return m_isCurrentlyExporting; }

    QString userExportInfoString() const;
    QDialog* exportWindow();
    QLabel* statusField() const { return m_statusField; }
    QProgressBar* progressIndicator() const { return m_progressIndicator; }
    QPushButton* exportOrCloseButton() const { return m_exportOrCloseButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QString errorsText() const { return m_errorsText; }

signals:
    // The run ended (the sheet stays open until closed).
    void exportingEnded();
    // The sheet ended (before deletion).
    void finished();

private:
    void buildSheet();
    void doExportingOfClips();
    void cleanUpAfterExporting();
    bool updatePercentDone(int percent);
    void addErrorToTextView(const QString& text);
    void setStatus(const QString& text);
    bool wasCancelled() const;
    void setWasCancelled(bool cancelled);
    void endSheet(int code);

    QPointer<QWidget> m_mainWindow;
    QDialog* m_window = nullptr;
    QLabel* m_statusField = nullptr;
    QPushButton* m_exportOrCloseButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QLabel* m_infoTF = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    QPlainTextEdit* m_errorsTextView = nullptr;

    RQVideoClipList m_clipsThatNeedExporting;
    RQCompressionSettingPtr m_setting;
    bool m_isCurrentlyExporting = false;
    bool m_started = false;
    bool m_ended = false;
    bool m_released = false;
    QString m_errorsText;
    mutable std::mutex m_wasCancelledLock;
    bool m_wasCancelled = false;
    std::thread m_worker;
};

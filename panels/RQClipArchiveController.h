#pragma once

#include "catalog/model/RQVideoClipContainer.h"
#include "media/RQClipCompressionRun.h"
#include "media/RQCompressionSetting.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <mutex>
#include <thread>

class QComboBox;
class QDialog;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QWidget;

// The "Compress" sheet on the main window: previews for the given clips (or
// all clips of the given tapes) that have none yet, made one clip after the
// other on a worker with the chosen compression setting, with a status line,
// a progress bar, Cancel, the per-clip errors afterwards, an optional sound
// when done, and the main window brought back when it was minimised.
//
// The controller owns its worker. It deletes itself once its sheets have
// ended and the worker has finished; a sheet closed while compressing cancels
// the run and waits for its end. Main thread, but for cancelRun().
class RQClipArchiveController : public QObject, private RQClipCompressionRun::Listener {
    Q_OBJECT

public:
    // mainWindow: the window the sheets belong to (may be null in tests).
    explicit RQClipArchiveController(QWidget* mainWindow);
    ~RQClipArchiveController() override;

    void takeVideoClipsFromClipContainers(const RQVideoClipContainerList& tapes);
    void setVideoClipsToCompress(const RQVideoClipList& clips);
    const RQVideoClipList& clipsToCompress() const { return m_clipsThatNeedCompressing; }

    // Shows the sheet, or the alert that there is nothing to compress (the
    // controller then deletes itself).
    void displayArchiveWindow();

    void archiveOrCloseButtonClicked();
    void cancelButtonClicked();
    void closeErrorsWindow();
    bool isCurrentlyCompressing() const { return m_isCurrentlyCompressing; }

    // The texts shown, and what tests and the main window reach.
    QString userArchiveInfoString() const;
    QDialog* archiveWindow();
    QDialog* errorsWindow() const { return m_errorsWindow; }
    QLabel* statusField() const { return m_statusField; }
    QProgressBar* progressIndicator() const { return m_progressIndicator; }
    QPushButton* archiveOrCloseButton() const { return m_archiveOrCloseButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QComboBox* compressionQualityPopUp() const { return m_compressionQualityPopUp; }
    QString errorsText() const { return m_errorsText; }

    // The bar moves to a new percent only when it is more than 5 above the
    // shown value or below it (a new clip started).
    static bool movesProgressBar(double shown, double percent);
    // The status line while a clip is compressed.
    static QString compressingStatusText(const QString& clipName, const QString& tapeName, int number,
                                         int count);
    // Plays the finishing sound; replaceable for tests.
    static std::function<void(const QString& path)>& soundPlayer();

    // Stops the run as Cancel does, without touching the sheet; any thread.
    void cancelRun();

signals:
    // The worker starts / has ended (both on the main thread).
    void compressionStarted();
    void compressionEnded();
    // The run has ended and the sheets are gone (before deletion).
    void finished();

private:
    // Listener, on the worker.
    void willCompressClip(const QString& clipName, const QString& tapeName, int number, int count) override;
    bool updatePercentDone(int percent) override;
    void addError(const QString& text) override;

    void buildSheets();
    void setupCompressionQualityPopup();
    void doArchivingOfClips(const RQCompressionSettingPtr& setting);
    void cleanUpAfterCompressing();
    void addErrorToTextView(const QString& text);
    void endArchiveSheet(int code);
    void releaseTopLevelResources();
    void updateStatusFieldWithMessage(const QString& text);
    void joinWorker();

    QPointer<QWidget> m_mainWindow;
    QDialog* m_window = nullptr;
    QLabel* m_statusField = nullptr;
    QPushButton* m_archiveOrCloseButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QLabel* m_infoTF = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    QComboBox* m_compressionQualityPopUp = nullptr;
    QToolButton* m_helpButton = nullptr;
    QDialog* m_errorsWindow = nullptr;
    QPlainTextEdit* m_errorsTextView = nullptr;

    RQVideoClipList m_clipsThatNeedCompressing;
    bool m_gotClipsFromClipSelection = false;
    bool m_isCurrentlyCompressing = false;
    bool m_showingCompressing = false; // "Compress" pressed: the button reads "Close" afterwards
    bool m_released = false;
    bool m_sheetEnded = false;
    std::vector<RQCompressionSettingPtr> m_settings; // the pop-up's items
    QString m_errorsText;
    std::unique_ptr<RQClipCompressionRun> m_run;
    std::thread m_worker;
    std::atomic<int> m_shownPercent{0};
};

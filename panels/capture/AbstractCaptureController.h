#pragma once

#include "KQ/KQGrabberControllerDelegate.h"
#include "KQ/KQGrabberState.h"
#include "widgets/RQWindowController.h"

#include <QDateTime>
#include <QPointer>

#include <functional>
#include <memory>

class CameraStatusView;
class KQGrabberController;
class KQGrabberView;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// Base of the capture windows: owns the grabber controller, mirrors the
// camera's transport in its buttons, shows the connection, the camera's
// timecode and the free space of the capture folder, ends the capture when
// free space falls below MinimumSpaceAvailableWhenCapturing, and marks
// captured files as DV. Main thread only.
class AbstractCaptureController : public RQWindowController, public KQGrabberControllerDelegate {
    Q_OBJECT

public:
    struct Outlets {
        QStackedWidget* tabView = nullptr;
        CameraStatusView* cameraStatusView = nullptr;
        KQGrabberView* grabberView = nullptr;
        QLabel* connectedDisconnectedTF = nullptr;
        QPushButton* importButton = nullptr;
        QPushButton* rewindButton = nullptr;
        QPushButton* fastForwardButton = nullptr;
        QPushButton* playButton = nullptr;
        QPushButton* stopButton = nullptr;
        QPushButton* pauseButton = nullptr;
        QPushButton* closeButton = nullptr;
        QLabel* cameraTimecodeTF = nullptr;
        QLabel* grabberStatusTF = nullptr;
        QToolButton* helpButton = nullptr;
        QLabel* spaceRemainingTF = nullptr;
        QSlider* volumeSlider = nullptr;
        QCheckBox* muteSwitch = nullptr;
    };

    static QString minimumSpaceKey() { return QStringLiteral("MinimumSpaceAvailableWhenCapturing"); }
    // Free bytes of the file system holding a folder (QStorageInfo unless replaced).
    using FreeSpaceProbe = std::function<qint64(const QString& folder)>;
    static void setFreeSpaceProbe(FreeSpaceProbe probe);
    // "%02d:%02d:%02d;%02d", hours, minutes and seconds of 61 or more and
    // frames of 31 or more shown as 0.
    static QString timecodeText(const KQGrabberState& state);

    explicit AbstractCaptureController(QObject* parent = nullptr);
    ~AbstractCaptureController() override;

    void init() override;
    void windowDidLoad() override;
    Outlets& outlets() { return m_outlets; }
    // Builds the shared part of a capture window into the layout (for builders).
    void buildCommonInterface(QWidget* window, QVBoxLayout* layout);

    virtual void displayCaptureWindow();
    bool isImportingOrPlaying() const { return _isPlaying || _isImporting; }
    KQGrabberController* grabberController() const { return _grabberController.get(); }
    QString captureFolder() const { return _captureFolder; }
    qint64 minimumSpace() const { return _spaceRemainingMinValue; }
    bool cameraIsConnected() const { return _cameraIsConnected; }

    // Actions.
    void stop();
    void play();
    virtual void record() {}
    void rewind();
    void fastForward();
    void pause();
    virtual void closeButtonClicked();
    void volumeChanged();
    void endGrab();
    void updateUIForChanges();
    static void setTypeCodeForPath(const QString& path);

    void windowWillClose(QWidget* window) override;

    void avcConnected(KQGrabberController& controller) override;
    void avcDisconnected(KQGrabberController& controller) override;
    QString grabberNewFile(KQGrabberController& controller, const QString& path) override;
    void grabberFinishedWithFile(KQGrabberController&, const QString&, const QVariantMap&) override {}
    void grabberFinished(KQGrabberController&, const QString&, const QVariantMap&) override {}
    void grabberFailedWithFile(KQGrabberController& controller, const QString& path,
                               const QString& reason) override;
    void updateState(KQGrabberController& controller, const KQGrabberState& state) override;

    void _updateStorageSpaceRemaining();

protected:
    void _cleanUpBeforeClosingWindow();
    void setCaptureFolder(const QString& folder) { _captureFolder = folder; }
    QString windowTitleForFolder() const;

    Outlets m_outlets;
    bool _cameraIsConnected = false;
    std::unique_ptr<KQGrabberController> _grabberController;
    QDateTime _importDate;
    bool _isPlaying = false;
    bool _isImporting = false;
    bool _isRewinding = false;
    bool _isFFing = false;
    bool _isPaused = false;
    int _storageSpaceUpdateCounter = 0;
    qint64 _spaceRemainingMinValue = 0;

private:
    void clearMirrorFlags();
    void makeGrabberController();

    QString _captureFolder;
};

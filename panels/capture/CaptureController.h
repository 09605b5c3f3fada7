#pragma once

#include "panels/capture/AbstractCaptureController.h"
#include "platform/NotificationCenter.h"
#include "widgets/RQCaptureWindowState.h"
#include "widgets/RQInspectable.h"

#include <map>
#include <memory>
#include <vector>

class MainWindowController;
class QLabel;
class RQVideoClipListModel;
class RQCapturedClipsTableView;
class RQVideoClip;
class RQVideoTape;

// The capture window: one shared window that captures from the camera into
// one tape. The record button starts and stops a recording; every DV file the
// grabber finishes becomes a captured clip that waits in the window's list,
// where its name can be edited and the inspector shows it; the clips join the
// tape when the window closes, after the grab has ended. A recording keeps
// the capture folder it started in; a folder change waits for its end. The
// tape's saving is suspended from the start of a recording until the grabber
// stops (every stop) or the window closes. Main thread only.
class CaptureController : public AbstractCaptureController,
                          public RQInspectable,
                          public RQCaptureWindowState {
    Q_OBJECT

public:
    struct ClipOutlets {
        RQCapturedClipsTableView* capturedClipsTV = nullptr;
        QLabel* clipImage = nullptr;
        QLabel* clipSizeTF = nullptr;
        QLabel* dateRecordedTF = nullptr;
    };

    static CaptureController& sharedCaptureController();
    static CaptureController* existingSharedCaptureController();
    // Gives up the shared controller (tests).
    static void releaseSharedCaptureController();

    // The main window's capture command on a tape: refuses a locked tape and a
    // capture folder on a missing volume or one that cannot be made, with
    // their alerts; else shows the window for the tape.
    static void captureVideo(const std::shared_ptr<RQVideoTape>& tape, QWidget* mainWindow);

    CaptureController();
    ~CaptureController() override;

    void init() override;
    QString nibName() const override { return QStringLiteral("CaptureWindow"); }
    QString windowFrameAutosaveName() const override { return QStringLiteral("CaptureWindow"); }
    bool buildInterface() override;
    void windowDidLoad() override;
    ClipOutlets& clipOutlets() { return m_clipOutlets; }

    bool isWindowVisible() const override;
    void showWindowAndMakeKey() override { AbstractCaptureController::showWindowAndMakeKey(); }
    bool isImportingOrPlaying() const override { return AbstractCaptureController::isImportingOrPlaying(); }
    bool didCaptureClips() const override { return !_capturedClips.empty(); }
    void endCaptureAndSaveClips() override;

    bool windowShouldClose(QWidget* window) override;
    void windowWillClose(QWidget* window) override;
    void closeButtonClicked() override;

    std::shared_ptr<RQVideoTape> videoTape() const { return _capturingVideoTape; }
    void setVideoTape(const std::shared_ptr<RQVideoTape>& tape);
    const std::vector<std::shared_ptr<RQVideoClip>>& capturedClips() const { return _capturedClips; }
    void record() override;

    std::vector<platform::ObjectPtr> objectsToInspect() const override;
    QString inspectingContext() const override { return {}; }

    QString grabberNewFile(KQGrabberController& controller, const QString& path) override;
    void grabberFinishedWithFile(KQGrabberController& controller, const QString& path,
                                 const QVariantMap& fileInfo) override;
    void grabberFinished(KQGrabberController& controller, const QString& path,
                         const QVariantMap& fileInfo) override;
    void grabberFailedWithFile(KQGrabberController& controller, const QString& path,
                               const QString& reason) override;

private:
    void _reloadClipsRetainSelection();
    std::vector<std::shared_ptr<RQVideoClip>> _selectedClips() const;
    void _listenForChangesForClip(const std::shared_ptr<RQVideoClip>& clip);
    void _stopListeningForChangesForClip(const std::shared_ptr<RQVideoClip>& clip);
    void _updateClipUI();
    void _saveCapturedClipsToTape();
    void _preferencesChanged(const platform::Notification& notice);
    void _updateCaptureFolder();
    void addCapturedClip(const QString& path, const QVariantMap& fileInfo);
    void suspendSaving();
    void resumeSaving();
    void selectionChanged();
    void updateTexts();

    ClipOutlets m_clipOutlets;
    RQVideoClipListModel* m_model = nullptr;
    std::shared_ptr<RQVideoTape> _capturingVideoTape;
    std::vector<std::shared_ptr<RQVideoClip>> _capturedClips;
    QStringList _captureClipPaths;
    int _currentClipPathIndex = 0;
    QString _newCaptureFolder;
    bool m_savingSuspended = false;
    platform::ObserverToken m_prefsObserver;
    std::map<RQVideoClip*, platform::ObserverToken> m_clipObservers;
};

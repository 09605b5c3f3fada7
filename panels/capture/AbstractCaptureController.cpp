/*
 * Drives a camera through a grabber controller and keeps a window in step with it. Button clicks
 * call the grabber and adjust local flags; the grabber's reports then arrive in updateState, which
 * overwrites those flags, so the device has the last word. updateUIForChanges turns the flags into
 * enabled and checked buttons and has to follow a change to them. The grabber controller exists
 * from windowDidLoad on, after the outlets have been built. Free space is checked when the window
 * is displayed and again after a fixed number of reports, and too little of it ends the grab.
 */
#include "panels/capture/AbstractCaptureController.h"

#include "KQ/KQDeviceFactory.h"
#include "KQ/KQGrabberController.h"
#include "catalog/display/RQUserDisplayValues.h"
#include "catalog/files/ZRFileUtilities.h"
#include "catalog/support/Prefs.h"
#include "catalog/support/RQLogger.h"
#include "panels/capture/CameraStatusView.h"
#include "panels/capture/KQGrabberView.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"
#include "widgets/RQAlertService.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStorageInfo>
#include <QToolButton>
#include <QVBoxLayout>

#include <sys/xattr.h>

namespace {

// 100 MiB, or 104857600 bytes, registered in init as the fallback threshold.
constexpr qint64 DefaultMinimumSpace = 100LL * 1024 * 1024;
// The counter starts at 0 and is raised before the test, so the check falls on the 151st report,
// then on the 302nd.
constexpr int ReportsBetweenSpaceChecks = 151;

// One probe for all capture controllers, handed out by reference so the setter can replace it in
// place.
AbstractCaptureController::FreeSpaceProbe& freeSpaceProbe()
{
    static AbstractCaptureController::FreeSpaceProbe probe;
    return probe;
}

// A negative result means the space is unknown; QStorageInfo gives -1 when it finds no valid
// volume for the folder.
qint64 freeSpace(const QString& folder)
{
    if (freeSpaceProbe())
        return freeSpaceProbe()(folder);
    return QStorageInfo(folder).bytesAvailable();
}

// Also runs after a click: a checkable button has already flipped itself, and this puts it back to
// what the flag says. setChecked does not emit clicked, so no transport action starts from here.
void setState(QPushButton* button, bool on)
{
    if (button && button->isChecked() != on)
        button->setChecked(on);
}

} // namespace

// An empty function brings back the QStorageInfo lookup.
void AbstractCaptureController::setFreeSpaceProbe(FreeSpaceProbe probe)
{
    freeSpaceProbe() = std::move(probe);
}

QString AbstractCaptureController::timecodeText(const KQGrabberState& s)
{
    // Values out of range become 0 instead of being clamped, and the limits are exclusive: 60
    // seconds still reads 60 while 61 reads 00, and frame 30 is kept while 31 reads 00.
    auto shown = [](std::uint32_t value, std::uint32_t limit) { return value >= limit ? 0u : value; };
    return QString::asprintf("%02u:%02u:%02u;%02u", shown(s.hours, 61), shown(s.minutes, 61),
                             shown(s.seconds, 61), shown(s.frames, 31));
}

AbstractCaptureController::AbstractCaptureController(QObject* parent) : RQWindowController(parent) {}

AbstractCaptureController::~AbstractCaptureController()
{
    // The derived part is already destroyed here, and _grabberController itself goes only after
    // this body. The delegate is cut first because a late report would otherwise reach a
    // half-destroyed object.
    if (_grabberController) {
        _grabberController->setDelegate(nullptr);
        _grabberController->setGrabberView(nullptr);
    }
}

void AbstractCaptureController::init()
{
    RQWindowController::init();
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    // Has to come before the value is read, so that the fallback is in place by then.
    defaults.registerDefaults({{minimumSpaceKey(), QString::number(DefaultMinimumSpace)}});
    // A 64-bit number: thresholds of 2 GiB and more are kept whole.
    _spaceRemainingMinValue = defaults.integerForKey(minimumSpaceKey());
    _captureFolder = Prefs::sharedPrefs().captureFolderPath();
}

void AbstractCaptureController::buildCommonInterface(QWidget* window, QVBoxLayout* layout)
{
    Outlets& o = m_outlets;
    o.tabView = new QStackedWidget(window);
    o.cameraStatusView = new CameraStatusView(o.tabView);
    o.grabberView = new KQGrabberView(o.tabView);
    // Page order matters: index 0 is the status view and index 1 the preview, and the controllers
    // switch pages by these numbers.
    o.tabView->addWidget(o.cameraStatusView);
    o.tabView->addWidget(o.grabberView);
    layout->addWidget(o.tabView, 1);

    auto* status = new QHBoxLayout;
    o.connectedDisconnectedTF = new QLabel(window);
    o.cameraTimecodeTF = new QLabel(QStringLiteral("00:00:00;00"), window);
    o.cameraTimecodeTF->setObjectName(QStringLiteral("cameraTimecodeTF"));
    status->addWidget(o.connectedDisconnectedTF, 1);
    status->addWidget(o.cameraTimecodeTF);
    layout->addLayout(status);

    auto* transport = new QHBoxLayout;
    auto button = [&](const QString& title, void (AbstractCaptureController::*action)()) {
        auto* b = new QPushButton(title, window);
        b->setCheckable(true);
        connect(b, &QPushButton::clicked, this, action);
        transport->addWidget(b);
        return b;
    };
    o.rewindButton = button(platform::tr("Rewind"), &AbstractCaptureController::rewind);
    o.playButton = button(platform::tr("Play"), &AbstractCaptureController::play);
    o.pauseButton = button(platform::tr("Pause"), &AbstractCaptureController::pause);
    o.stopButton = button(platform::tr("Stop"), &AbstractCaptureController::stop);
    o.fastForwardButton = button(platform::tr("Fast Forward"), &AbstractCaptureController::fastForward);
    // record is virtual, and a call through the member pointer still reaches the subclass's
    // override.
    o.importButton = button(platform::tr("Record"), &AbstractCaptureController::record);
    // Stop has no flag behind it, so it must not stay pressed after a click.
    o.stopButton->setCheckable(false);
    layout->addLayout(transport);

    auto* sound = new QHBoxLayout;
    o.muteSwitch = new QCheckBox(platform::tr("Mute"), window);
    connect(o.muteSwitch, &QCheckBox::toggled, this, [this] { volumeChanged(); });
    o.volumeSlider = new QSlider(Qt::Horizontal, window);
    o.spaceRemainingTF = new QLabel(window);
    sound->addWidget(o.muteSwitch);
    sound->addWidget(o.volumeSlider);
    sound->addStretch(1);
    sound->addWidget(o.spaceRemainingTF);
    layout->addLayout(sound);

    auto* bottom = new QHBoxLayout;
    o.helpButton = new QToolButton(window);
    o.helpButton->setText(QStringLiteral("?"));
    o.grabberStatusTF = new QLabel(window);
    o.closeButton = new QPushButton(platform::tr("Close"), window);
    connect(o.closeButton, &QPushButton::clicked, this, [this] { closeButtonClicked(); });
    bottom->addWidget(o.helpButton);
    bottom->addWidget(o.grabberStatusTF, 1);
    bottom->addWidget(o.closeButton);
    layout->addLayout(bottom);
}

// The delegate is set last, so this object is registered for reports only once the preview and the
// clip-breaking preference are in place.
void AbstractCaptureController::makeGrabberController()
{
    _grabberController = std::make_unique<KQGrabberController>(KQDeviceFactory::makeDevice());
    _grabberController->setGrabberView(m_outlets.grabberView);
    _grabberController->setBreaksClipsOnDVStartStop(
        platform::UserDefaults::standardUserDefaults().boolForKey(PrefsKey::BreaksClipsOnDVStartStop));
    _grabberController->setDelegate(this);
}

void AbstractCaptureController::windowDidLoad()
{
    RQWindowController::windowDidLoad();
    m_outlets.tabView->setCurrentIndex(0);
    // Needs the outlets already built, because the grabber is given the preview view from them;
    // activate then needs the grabber.
    makeGrabberController();
    _grabberController->activate();
    window()->setWindowTitle(windowTitleForFolder());
    updateUIForChanges();
}

QString AbstractCaptureController::windowTitleForFolder() const
{
    return platform::tr("Capture Video to '%1'").arg(ZRFileUtilities::userDisplayablePath(_captureFolder));
}

void AbstractCaptureController::displayCaptureWindow()
{
    // Null until windowDidLoad has run. For a window shown again, this reactivates the grabber
    // that closing had deactivated.
    if (_grabberController && _grabberController->isConnected()) {
        _cameraIsConnected = true;
        _grabberController->activate();
        updateUIForChanges();
    }
    if (!window())
        return;
    // With too little space this ends the grab and sets the low-space text before the window is
    // shown.
    _updateStorageSpaceRemaining();
    showWindowAndMakeKey();
}

void AbstractCaptureController::clearMirrorFlags()
{
    _isPlaying = _isImporting = _isRewinding = _isFFing = _isPaused = false;
}

// Clears the flags without waiting for a report, so the close button becomes usable at once. Needs
// the grabber made by windowDidLoad.
void AbstractCaptureController::stop()
{
    _grabberController->stop();
    clearMirrorFlags();
    updateUIForChanges();
}

void AbstractCaptureController::play()
{
    m_outlets.tabView->setCurrentIndex(1);
    // A running wind is ended before play is sent to the grabber.
    if (_isRewinding)
        _grabberController->endRewind();
    else if (_isFFing)
        _grabberController->endForward();
    _grabberController->play();
    volumeChanged();
    // A guess that lets the button react at once; the next updateState corrects it if the camera
    // reports something else.
    _isPlaying = !_isPlaying;
    updateUIForChanges();
}

void AbstractCaptureController::rewind()
{
    // While playing, a click flips the flag first and then starts or ends the rewind to match its
    // new value.
    if (_isPlaying) {
        _isRewinding = !_isRewinding;
        if (_isRewinding)
            _grabberController->beginRewind();
        else
            _grabberController->endRewind();
    } else {
        _isRewinding = true;
        _grabberController->endRewind();
    }
    updateUIForChanges();
}

void AbstractCaptureController::fastForward()
{
    // While playing, the flag is read but not changed, so the button keeps its old look until a
    // report brings the new state.
    if (_isPlaying) {
        if (!_isFFing)
            _grabberController->beginForward();
        else
            _grabberController->endForward();
    } else {
        _isFFing = true;
        _grabberController->endForward();
    }
    updateUIForChanges();
}

void AbstractCaptureController::pause()
{
    _grabberController->pause();
    _isPaused = !_isPaused;
    updateUIForChanges();
}

// Hiding a widget sends no close event, so the cleanup that windowWillClose does for a real close
// is called here directly.
void AbstractCaptureController::closeButtonClicked()
{
    if (QWidget* w = window())
        w->hide();
    _cleanUpBeforeClosingWindow();
}

void AbstractCaptureController::windowWillClose(QWidget* w)
{
    RQWindowController::windowWillClose(w);
    _cleanUpBeforeClosingWindow();
}

// Two levels: 0 when muted, otherwise 512. Sent again after play and record, so the current mute
// setting is applied to them. The mute box may change before the grabber exists, hence the test.
void AbstractCaptureController::volumeChanged()
{
    if (_grabberController)
        _grabberController->setCaptureVolume(m_outlets.muteSwitch && m_outlets.muteSwitch->isChecked() ? 0
                                                                                                       : 512);
}

void AbstractCaptureController::endGrab()
{
    if (_grabberController)
        _grabberController->terminate();
}

// Ends the grab before deactivating the grabber. The controller object is kept, so the window can
// be displayed again.
void AbstractCaptureController::_cleanUpBeforeClosingWindow()
{
    endGrab();
    if (_grabberController)
        _grabberController->deactivate();
}

void AbstractCaptureController::updateUIForChanges()
{
    const Outlets& o = m_outlets;
    // The play button stands for the whole interface: buildCommonInterface fills these outlets
    // together, so without it there is nothing to refresh.
    if (!o.playButton)
        return;
    for (QPushButton* b :
         {o.importButton, o.rewindButton, o.fastForwardButton, o.stopButton, o.playButton, o.pauseButton})
        b->setEnabled(_cameraIsConnected);
    o.connectedDisconnectedTF->setText(_cameraIsConnected ? platform::tr("Camera is connected")
                                                          : platform::tr("No camera is connected"));
    setState(o.rewindButton, _isRewinding);
    setState(o.fastForwardButton, _isFFing);
    setState(o.importButton, _isImporting);
    setState(o.pauseButton, _isPaused);
    setState(o.playButton, _isPlaying);
    o.closeButton->setEnabled(!_isPlaying && !_isImporting);
}

void AbstractCaptureController::setTypeCodeForPath(const QString& path)
{
    // Linux has no type codes; the shared MIME attribute says the same where
    // the file system keeps user attributes, and nothing is lost where not.
    static const QByteArray type("video/dv");
    ::setxattr(QFile::encodeName(path).constData(), "user.mime_type", type.constData(),
               static_cast<size_t>(type.size()), 0);
}

void AbstractCaptureController::avcConnected(KQGrabberController&)
{
    _cameraIsConnected = true;
    updateUIForChanges();
}

void AbstractCaptureController::avcDisconnected(KQGrabberController&)
{
    if (m_outlets.tabView)
        m_outlets.tabView->setCurrentIndex(0);
    _cameraIsConnected = _isPlaying = _isRewinding = _isFFing = false;
    updateUIForChanges();
}

QString AbstractCaptureController::grabberNewFile(KQGrabberController&, const QString&)
{
    return {};
}

void AbstractCaptureController::grabberFailedWithFile(KQGrabberController&, const QString& path,
                                                      const QString& reason)
{
    RQAlert alert;
    alert.title = platform::tr("The captured clip could not be saved");
    // Both values go into one arg call, so a '%2' inside the reason stays plain text instead of
    // being replaced by the path.
    alert.message = path.isEmpty() ? reason
                                   : platform::tr("%1\n\nThe footage captured so far is kept in '%2'.")
                                         .arg(reason, ZRFileUtilities::userDisplayablePath(path));
    alert.style = RQAlert::Style::Critical;
    RQAlertService::shared().beginSheet(alert, isWindowLoaded() ? window() : nullptr, [](int) {});
}

void AbstractCaptureController::updateState(KQGrabberController&, const KQGrabberState& state)
{
    // A report can only take the connection away here; avcConnected and displayCaptureWindow are
    // what set it.
    if (!state.connected)
        _cameraIsConnected = false;
    if (m_outlets.cameraTimecodeTF)
        m_outlets.cameraTimecodeTF->setText(timecodeText(state));
    // Pairs each flag with the camera's own state. A report that agrees with all five leaves the
    // buttons alone.
    const std::pair<bool*, bool> mirrors[] = {{&_isPlaying, state.playing},
                                              {&_isRewinding, state.rewinding},
                                              {&_isFFing, state.fastForwarding},
                                              {&_isImporting, state.importing},
                                              {&_isPaused, state.paused}};
    for (const auto& [flag, value] : mirrors) {
        if (*flag == value)
            continue;
        *flag = value;
        updateUIForChanges();
    }
    if (++_storageSpaceUpdateCounter >= ReportsBetweenSpaceChecks) {
        _storageSpaceUpdateCounter = 0;
        _updateStorageSpaceRemaining();
    }
}

void AbstractCaptureController::_updateStorageSpaceRemaining()
{
    // Asks about the current folder, so after a folder switch the figure is that of the new
    // volume.
    const qint64 free = freeSpace(_captureFolder);
    if (free < 0) // the file system could not be asked
        return;
    if (m_outlets.spaceRemainingTF)
        m_outlets.spaceRemainingTF->setText(platform::tr("%1 free").arg(
            RQUserDisplayValues::userReadableStringForSpaceRemainingInBytes(free)));
    // Exactly the minimum is still enough: with the default, 104857600 free bytes go on and
    // 104857599 end the grab.
    if (free >= _spaceRemainingMinValue)
        return;
    RQLogger::appendln(
        QStringLiteral("The minimum amount of hard drive space has been reached. Ending capture."));
    if (m_outlets.grabberStatusTF)
        m_outlets.grabberStatusTF->setText(platform::tr("Capture stopped - free disk space is low"));
    endGrab();
    // Cleared before the refresh, so the buttons pop out and closing is allowed without waiting
    // for a report.
    clearMirrorFlags();
    updateUIForChanges();
}

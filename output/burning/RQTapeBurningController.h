#pragma once

#include "output/burning/RQBurnDeviceMonitor.h"
#include "platform/NotificationCenter.h"
#include "widgets/RQWindowController.h"

#include <QPointer>
#include <QProgressDialog>

#include <atomic>
#include <memory>
#include <thread>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class RQTapeBurningHandler;
class RQTapeBurningHost;
class RQTapeBurningTableModel;

// The Burn Disc sheet on the main window: the user ticks tapes (the selected
// ones come ticked), picks a burner, names the disc and chooses whether DV
// files are left out; Burn writes the tapes' folders as one data disc on a
// worker thread with a progress sheet that can cancel, and the result, failure
// included, is told in an alert. The application's burning flag is set for
// exactly the time the burn runs.
//
// Interface "BurnWindow". The controller owns itself: create it with
// create<RQTapeBurningController>(host, monitor), call showWindow() and keep no
// pointer; it goes, with its host, when its sheet is cancelled or its burn has
// ended. Main thread only.
class RQTapeBurningController : public RQWindowController {
    Q_OBJECT

public:
    struct Outlets {
        QTableView* tapeTableView = nullptr;
        QPushButton* burnButton = nullptr;
        QPushButton* cancelButton = nullptr;
        QLabel* selectedStatusTF = nullptr;
        QLabel* insertMediaTF = nullptr;
        QComboBox* burnerPopUp = nullptr;
        QLineEdit* discNameTF = nullptr;
        QCheckBox* excludeDVSwitch = nullptr;
        QToolButton* helpButton = nullptr;
    };

    // The monitor watches the burners; none: the system's burners.
    RQTapeBurningController(std::unique_ptr<RQTapeBurningHost> host,
                            std::unique_ptr<RQBurnDeviceMonitor> monitor = nullptr);
    ~RQTapeBurningController() override;

    void init() override;
    QString nibName() const override { return QStringLiteral("BurnWindow"); }
    bool buildInterface() override;
    bool loadsNibWhenControllerCreated() const override { return true; }
    QString windowFrameAutosaveName() const override { return QStringLiteral("BurnWindow"); }
    void windowDidLoad() override;
    void showWindow() override;

    // The burn is running (between its start and its end).
    bool isBurning() const { return m_burnThread.joinable(); }
    std::shared_ptr<RQTapeBurningHandler> handler() const { return m_handler; }
    const Outlets& outlets() const { return m_outlets; }
    QProgressDialog* progressSheet() const { return m_progress; }

    // Actions.
    void changedBurners(int index);
    void excludeDVChanged();
    void burnDisc();
    void cancel();
    void showHelp();

    // For the interface builder.
    void setOutlets(const Outlets& outlets) { m_outlets = outlets; }
    QWidget* mainWindow() const;

signals:
    // The burn ended: an empty text when the disc was written, else why not.
    void burnFinished(const QString& error);

private:
    void recordingDevicesChanged();
    void loadBurnerPopUp();
    void updateUI();
    void burnEnded(const QString& error);
    QDialog* sheet();

    std::unique_ptr<RQTapeBurningHost> m_host;
    std::shared_ptr<RQTapeBurningHandler> m_handler;
    std::unique_ptr<RQBurnDeviceMonitor> m_monitor;
    RQTapeBurningTableModel* m_model = nullptr;
    Outlets m_outlets;
    QString m_selectedStatusString;
    platform::ObserverToken m_devicesObserver;
    QPointer<QProgressDialog> m_progress;
    std::thread m_burnThread;
    std::atomic<bool> m_cancelBurn = false;
    bool m_ended = false;
};

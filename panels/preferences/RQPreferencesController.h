#pragma once

#include "media/RQCompressionSetting.h"
#include "widgets/RQWindowController.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;

// The preferences window: every check box writes its preference at once;
// the catalog and capture folders are chosen with a folder panel and must be
// writable (a new catalog folder makes the open catalog read itself from
// there); the sound played after compressing; and the "Compressing" tab,
// which lists the compression settings with the selected one marked, lets the
// user rename, edit and delete their own settings and make new ones in our
// encoder settings dialog. System settings are locked.
//
// Interface "PreferencesWindow", built when the controller is created. The
// controller owns itself; showPreferences() reuses an open window. Main thread only.
class RQPreferencesController : public RQWindowController {
    Q_OBJECT

public:
    // One check box and the preference it writes.
    struct Switch {
        QString key;
        QCheckBox* box = nullptr;
        std::function<bool()> read;
        std::function<void(bool)> write;
    };
    struct Outlets {
        QTabWidget* tabView = nullptr;
        QLineEdit* catalogLocationTF = nullptr;
        QLineEdit* captureLocationTF = nullptr;
        QPushButton* changeCatalogLocationButton = nullptr;
        QPushButton* changeCaptureLocationButton = nullptr;
        QLineEdit* currentSoundFilenameToPlayTF = nullptr;
        QPushButton* changeSoundButton = nullptr;
        QTableWidget* compressionSettingsTV = nullptr;
        QPushButton* newCompressionSettingButton = nullptr;
        QPushButton* editCompressionSettingButton = nullptr;
        QPushButton* deleteCompressionSettingButton = nullptr;
        QLabel* compressionNameTF = nullptr;
        QLabel* compressionFpsTF = nullptr;
        QLabel* compressionKeyFrameRateTF = nullptr;
        QLabel* compressionDimensionsTF = nullptr;
    };
    // The encoder dialog as it runs: fills and answers the data, false when cancelled.
    using EncoderDialogRunner = std::function<bool(QWidget* parent, QByteArray& settingsData)>;
    using FileChooser = std::function<QString(QWidget* parent)>;

    // Shows the open window, or makes one. catalogLocationWasChanged tells the
    // open catalog to read itself from the new folder.
    static RQPreferencesController* showPreferences(std::function<void()> catalogLocationWasChanged = {});
    // Seams for tests: null restores the real dialogs.
    static void setEncoderDialogRunner(EncoderDialogRunner runner);
    static void setSoundFileChooser(FileChooser chooser);

    explicit RQPreferencesController(std::function<void()> catalogLocationWasChanged = {});
    ~RQPreferencesController() override;

    QString nibName() const override { return QStringLiteral("PreferencesWindow"); }
    bool loadsNibWhenControllerCreated() const override { return true; }
    bool windowIsReleasedWhenClosed() const override { return true; }
    bool controllerIsReleasedWhenWindowClosed() const override { return true; }
    QString windowFrameAutosaveName() const override { return QStringLiteral("Preferences Window"); }
    bool buildInterface() override;
    void windowDidLoad() override;

    const Outlets& outlets() const { return m_outlets; }
    const std::vector<Switch>& switches() const { return m_switches; }

    // Actions.
    void changeCatalogLocation();
    void changeCaptureLocation();
    void changeSoundFile();
    void addNewCompressionSetting(qint32 type);
    void editCompressionSetting();
    void deleteCompressionSetting();
    // The table's name cell was edited.
    void renameCompressionSetting(int row, const QString& name);
    void selectCompressionSettingInRow(int row);

    RQCompressionSettingPtr compressionSettingForRow(int row) const;
    RQCompressionSettingPtr selectedCompressionSetting() const;

private:
    void addSwitches(QWidget* page);
    void pushDefaultsToUI();
    void reloadCompressionTable();
    void updateCompressionTabUI();
    void compressionItemChanged(QTableWidgetItem* item);
    void selectRowOfSetting(const RQCompressionSettingPtr& setting);

    Outlets m_outlets;
    std::vector<Switch> m_switches;
    std::vector<RQCompressionSettingPtr> m_settings;
    std::function<void()> m_catalogLocationWasChanged;
    bool m_reloading = false;
};

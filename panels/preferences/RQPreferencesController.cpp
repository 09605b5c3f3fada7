/*
 * Builds and runs the preferences window, of which at most one is open through showPreferences.
 * Switches and folders go straight to Prefs, while compression settings go through the shared
 * manager. m_settings is a snapshot of the manager's list whose index equals the table row, so
 * reloadCompressionTable has to follow any change to the list. Two kinds of selection exist side
 * by side: the highlighted row, which the buttons and the summary act on, and the check mark,
 * which shows the setting the manager has chosen.
 */
#include "panels/preferences/RQPreferencesController.h"

#include "catalog/support/Prefs.h"
#include "media/RQCompressionSettingFolder.h"
#include "media/RQCompressionSettingManager.h"
#include "panels/preferences/RQEncoderSettingsDialog.h"
#include "panels/preferences/RQFolderChoice.h"
#include "panels/startup/RQStartupTexts.h"
#include "platform/Localization.h"
#include "widgets/RQAlertService.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The table is created with two columns in this order. compressionItemChanged uses the column to
// tell a rename from a moved mark.
enum Column { SelectedColumn = 0, NameColumn = 1 };

// The QPointer turns null by itself when the controller is destroyed, so the next showPreferences
// builds a new one instead of using a dangling pointer.
QPointer<RQPreferencesController>& openController()
{
    static QPointer<RQPreferencesController> controller;
    return controller;
}

RQPreferencesController::EncoderDialogRunner& encoderDialogRunner()
{
    static RQPreferencesController::EncoderDialogRunner runner;
    return runner;
}

RQPreferencesController::FileChooser& soundFileChooser()
{
    static RQPreferencesController::FileChooser chooser;
    return chooser;
}

// data is both input and output. With the real dialog it changes only on OK, so after a cancel the
// caller still holds what it passed in.
bool runEncoderDialog(QWidget* parent, QByteArray& data)
{
    if (encoderDialogRunner())
        return encoderDialogRunner()(parent, data);
    RQEncoderSettingsDialog dialog(parent);
    dialog.setSettingsData(data);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    data = dialog.settingsData();
    return true;
}

// The returned row has no parent yet. The caller has to add it to a page's layout, which then owns
// it. The field is read-only because its text may be a shortened form of the stored path; only the
// button changes the value.
QHBoxLayout* pathRow(QLineEdit* field, QPushButton* button)
{
    field->setReadOnly(true);
    field->setMinimumWidth(280);
    auto* row = new QHBoxLayout;
    row->addWidget(field);
    row->addWidget(button);
    return row;
}

} // namespace

RQPreferencesController*
RQPreferencesController::showPreferences(std::function<void()> catalogLocationWasChanged)
{
    // The callback is used only when a controller is created. If the window is already open, that
    // controller keeps the callback it was made with.
    if (!openController())
        openController() =
            RQWindowController::create<RQPreferencesController>(std::move(catalogLocationWasChanged));
    openController()->showWindowAndMakeKey();
    return openController();
}

void RQPreferencesController::setEncoderDialogRunner(EncoderDialogRunner runner)
{
    encoderDialogRunner() = std::move(runner);
}

void RQPreferencesController::setSoundFileChooser(FileChooser chooser)
{
    soundFileChooser() = std::move(chooser);
}

RQPreferencesController::RQPreferencesController(std::function<void()> catalogLocationWasChanged)
    : m_catalogLocationWasChanged(std::move(catalogLocationWasChanged))
{
}

RQPreferencesController::~RQPreferencesController() = default;

// Fills m_switches by appending, so it must run once per window, and before the loops in
// buildInterface that lay the boxes out. Each entry pairs a check box with the functions that read
// and write its preference.
void RQPreferencesController::addSwitches(QWidget* page)
{
    // The lambdas below capture the shared object behind this reference, not a local copy, so they
    // can still be called after this method has returned.
    Prefs& p = Prefs::sharedPrefs();
    const auto add = [&](const QString& key, const QString& title, std::function<bool()> read,
                         std::function<void(bool)> write) {
        // Here the key serves as the box's object name and to find the sound switch later. Reading
        // and writing go through the two functions, not the key.
        m_switches.push_back({key, new QCheckBox(title, page), std::move(read), std::move(write)});
    };
    add(
        QStringLiteral("OnlyImportsFilenamesThatStartWithClip"),
        platform::tr("Only import files whose names start with \"Clip\""),
        [&p] { return p.onlyImportsFilenamesThatStartWithClip(); },
        [&p](bool on) { p.setOnlyImportsFilenamesThatStartWithClip(on); });
    add(
        QStringLiteral("OnlyImportsClipsWithCorrectTypeCode"),
        platform::tr("Only import files marked as DV movies"),
        [&p] { return p.onlyImportsClipsWithCorrectTypeCode(); },
        [&p](bool on) { p.setOnlyImportsClipsWithCorrectTypeCode(on); });
    add(
        QStringLiteral("CreatesCompressedMoviesWhenImporting"),
        platform::tr("Make compressed previews when importing"),
        [&p] { return p.createsCompressedMoviesWhenImporting(); },
        [&p](bool on) { p.setCreatesCompressedMoviesWhenImporting(on); });
    add(
        QStringLiteral("DetectsDVStartStopsDuringImport"),
        platform::tr("Split clips at recording breaks when importing"),
        [&p] { return p.detectsDVStartStopsDuringImporting(); },
        [&p](bool on) { p.setDetectsDVStartStopDuringImporting(on); });
    // The key speaks of breaking clips, but the preference behind it is start/stop detection while
    // capturing. The import switch above has its own preference.
    add(
        QStringLiteral("BreaksClipsOnDVStartStop"),
        platform::tr("Split clips at recording breaks when capturing"),
        [&p] { return p.detectsDVStartStopsDuringCapturing(); },
        [&p](bool on) { p.setDetectsDVStartStopDuringCapturing(on); });
    add(
        QStringLiteral("InspectorFlaotsAboveOtherWindows"),
        platform::tr("Inspector floats above other windows"),
        [&p] { return p.inspectorFloatsAboveOtherWindows(); },
        [&p](bool on) { p.setInspectorFloatsAboveOtherWindows(on); });
    add(
        QStringLiteral("ChecksForNewerVersionOnStartup"),
        platform::tr("Check for a newer version at startup"),
        [&p] { return p.checksForNewerVersionOnStartup(); },
        [&p](bool on) { p.setChecksForNewerVersionOnStartup(on); });
    add(
        QStringLiteral("AlwaysPlayCompressedClipsIfAvailable"),
        platform::tr("Always play compressed previews when there are some"),
        [&p] { return p.alwaysPlayCompressedClipsIfAvailable(); },
        [&p](bool on) { p.setAlwaysPlayCompressedClipsIfAvailable(on); });
    add(
        QStringLiteral("DeleteCapturedDVClipsWhenClipDeleted"),
        platform::tr("Delete captured DV files of deleted clips"),
        [&p] { return p.deleteCapturedDVClipsWhenClipDeleted(); },
        [&p](bool on) { p.setDeleteCapturedDVClipsWhenClipDeleted(on); });
    add(
        QStringLiteral("UsesClipFilenamesAsClipNames"), platform::tr("Name imported clips after their files"),
        [&p] { return p.usesClipFilenamesAsClipNames(); },
        [&p](bool on) { p.setUsesClipFilenamesAsClipNames(on); });
    add(
        QStringLiteral("UsesClipNamePrefixes"), platform::tr("Begin new clip names with the tape's prefix"),
        [&p] { return p.usesClipNamePrefixes(); }, [&p](bool on) { p.setUsesClipNamePrefixes(on); });
    // buildInterface looks for this key by its text to place the box next to the sound file. A
    // changed spelling here has to be changed there in both loops, or the box lands on the General
    // page.
    add(
        QStringLiteral("PlaysSoundWhenFinishedCompressing"),
        platform::tr("Play a sound when compressing is done"),
        [&p] { return p.playsSoundWhenFinishedCompressing(); },
        [&p](bool on) { p.setPlaysSoundWhenFinishedCompressing(on); });
    for (const Switch& s : m_switches) {
        s.box->setObjectName(s.key);
        // Written at once; there is no OK or Cancel.
        connect(s.box, &QCheckBox::toggled, this, [write = s.write](bool on) { write(on); });
    }
}

// Creates the three pages, fills m_outlets and connects the controls. Values are not loaded here:
// windowDidLoad does that and relies on the outlets set in this method. It has no failure path and
// returns true.
bool RQPreferencesController::buildInterface()
{
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("preferencesWindow"));
    window->setWindowTitle(platform::tr("Preferences"));
    Outlets& o = m_outlets;
    o.tabView = new QTabWidget(window);

    auto* general = new QWidget;
    addSwitches(general);
    auto* generalLayout = new QVBoxLayout(general);
    for (const Switch& s : m_switches) {
        // The sound switch is left out here and added to the Compressing page below. It was
        // created as a child of this page and changes parent when its row joins the other page's
        // layout.
        if (s.key != QLatin1String("PlaysSoundWhenFinishedCompressing"))
            generalLayout->addWidget(s.box);
    }
    generalLayout->addStretch();
    o.tabView->addTab(general, platform::tr("General"));

    auto* folders = new QWidget;
    o.catalogLocationTF = new QLineEdit(folders);
    o.captureLocationTF = new QLineEdit(folders);
    o.changeCatalogLocationButton = new QPushButton(platform::tr("Change..."), folders);
    o.changeCaptureLocationButton = new QPushButton(platform::tr("Change..."), folders);
    auto* folderForm = new QFormLayout(folders);
    folderForm->addRow(platform::tr("Catalog folder:"),
                       pathRow(o.catalogLocationTF, o.changeCatalogLocationButton));
    folderForm->addRow(platform::tr("Capture folder:"),
                       pathRow(o.captureLocationTF, o.changeCaptureLocationButton));
    o.tabView->addTab(folders, platform::tr("Folders"));

    auto* compressing = new QWidget;
    // The tab handler below recognises the page by this object name and not by its index or
    // translated title, so pages can be reordered.
    compressing->setObjectName(QStringLiteral("Compressing"));
    o.compressionSettingsTV = new QTableWidget(0, 2, compressing);
    o.compressionSettingsTV->setHorizontalHeaderLabels({QString(), platform::tr("Compression setting")});
    o.compressionSettingsTV->horizontalHeader()->setStretchLastSection(true);
    o.compressionSettingsTV->verticalHeader()->hide();
    o.compressionSettingsTV->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, since selectedCompressionSetting takes the first selected row and the
    // Edit and Delete buttons act on that one setting.
    o.compressionSettingsTV->setSelectionMode(QAbstractItemView::SingleSelection);
    QPalette palette = o.compressionSettingsTV->palette();
    palette.setColor(QPalette::Base, Prefs::sharedPrefs().tableViewBackgroundColor());
    o.compressionSettingsTV->setPalette(palette);
    o.newCompressionSettingButton = new QPushButton(platform::tr("New"), compressing);
    auto* newMenu = new QMenu(o.newCompressionSettingButton);
    // The number is the type passed on to createNewCompressionSettingWithType; 0 belongs to the
    // MPEG-4 entry and 1 to the QuickTime entry.
    newMenu->addAction(platform::tr("MPEG-4 Preview..."), this, [this] { addNewCompressionSetting(0); });
    newMenu->addAction(platform::tr("QuickTime Movie Preview..."), this,
                       [this] { addNewCompressionSetting(1); });
    o.newCompressionSettingButton->setMenu(newMenu);
    o.editCompressionSettingButton = new QPushButton(platform::tr("Edit..."), compressing);
    o.deleteCompressionSettingButton = new QPushButton(platform::tr("Delete"), compressing);
    o.compressionNameTF = new QLabel(compressing);
    o.compressionFpsTF = new QLabel(compressing);
    o.compressionKeyFrameRateTF = new QLabel(compressing);
    o.compressionDimensionsTF = new QLabel(compressing);
    o.currentSoundFilenameToPlayTF = new QLineEdit(compressing);
    o.changeSoundButton = new QPushButton(platform::tr("Choose..."), compressing);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(o.newCompressionSettingButton);
    buttons->addWidget(o.editCompressionSettingButton);
    buttons->addWidget(o.deleteCompressionSettingButton);
    buttons->addStretch();
    auto* summary = new QFormLayout;
    summary->addRow(platform::tr("Compressor:"), o.compressionNameTF);
    summary->addRow(platform::tr("Frame rate:"), o.compressionFpsTF);
    summary->addRow(platform::tr("Key frames:"), o.compressionKeyFrameRateTF);
    summary->addRow(platform::tr("Size:"), o.compressionDimensionsTF);
    auto* sound = new QHBoxLayout;
    for (const Switch& s : m_switches) {
        if (s.key == QLatin1String("PlaysSoundWhenFinishedCompressing"))
            sound->addWidget(s.box);
    }
    sound->addLayout(pathRow(o.currentSoundFilenameToPlayTF, o.changeSoundButton));
    auto* compressingLayout = new QVBoxLayout(compressing);
    compressingLayout->addWidget(o.compressionSettingsTV);
    compressingLayout->addLayout(buttons);
    compressingLayout->addLayout(summary);
    compressingLayout->addLayout(sound);
    o.tabView->addTab(compressing, platform::tr("Compressing"));

    auto* layout = new QVBoxLayout(window);
    layout->addWidget(o.tabView);
    connect(o.changeCatalogLocationButton, &QPushButton::clicked, this,
            &RQPreferencesController::changeCatalogLocation);
    connect(o.changeCaptureLocationButton, &QPushButton::clicked, this,
            &RQPreferencesController::changeCaptureLocation);
    connect(o.changeSoundButton, &QPushButton::clicked, this, &RQPreferencesController::changeSoundFile);
    connect(o.editCompressionSettingButton, &QPushButton::clicked, this,
            &RQPreferencesController::editCompressionSetting);
    connect(o.deleteCompressionSettingButton, &QPushButton::clicked, this,
            &RQPreferencesController::deleteCompressionSetting);
    // Highlighting another row changes which buttons are enabled and what the summary shows, but
    // not the chosen setting.
    connect(o.compressionSettingsTV, &QTableWidget::itemSelectionChanged, this,
            &RQPreferencesController::updateCompressionTabUI);
    // itemChanged is also emitted when code puts items into the table, not only after user edits.
    // m_reloading lets the handler tell the two apart.
    connect(o.compressionSettingsTV, &QTableWidget::itemChanged, this,
            &RQPreferencesController::compressionItemChanged);
    // Connected after the pages were added, because adding the first tab already emits
    // currentChanged, before the outlets are complete.
    connect(o.tabView, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_outlets.tabView->widget(index)->objectName() == QLatin1String("Compressing"))
            updateCompressionTabUI();
    });
    setWindow(window);
    return true;
}

// The table is filled before updateCompressionTabUI, which looks the highlighted row up in
// m_settings. With no row highlighted, Edit and Delete start disabled and the summary is blank.
void RQPreferencesController::windowDidLoad()
{
    RQWindowController::windowDidLoad();
    pushDefaultsToUI();
    m_outlets.tabView->setCurrentIndex(0);
    reloadCompressionTable();
    updateCompressionTabUI();
}

void RQPreferencesController::pushDefaultsToUI()
{
    for (const Switch& s : m_switches) {
        // Without the blocker, setChecked would emit toggled and write the value just read back to
        // Prefs.
        const QSignalBlocker blocker(s.box);
        s.box->setChecked(s.read());
    }
    const Prefs& prefs = Prefs::sharedPrefs();
    // Only the file name is shown; Prefs holds the full path.
    m_outlets.currentSoundFilenameToPlayTF->setText(
        QFileInfo(prefs.pathToSoundToPlayWhenFinishedCompressing()).fileName());
    m_outlets.catalogLocationTF->setText(
        RQStartupTexts::pathOrNotSet(prefs.userDisplayableCatalogLocation()));
    m_outlets.captureLocationTF->setText(
        RQStartupTexts::pathOrNotSet(prefs.userDisplayableCaptureFolderPath()));
}

void RQPreferencesController::changeCatalogLocation()
{
    // The class prefix is needed: the local variable named window hides the inherited function
    // from its own initialiser on.
    QWidget* window = RQWindowController::window();
    const QString folder = RQFolderChoice::chooseFolder(window, platform::tr("Catalog Folder"));
    if (folder.isEmpty())
        return;
    // Tested before anything is stored, so a refused folder leaves the preference, the field and
    // the catalog callback untouched.
    if (!RQFolderChoice::isWritableFolder(folder)) {
        RQFolderChoice::explainUnwritableFolder(window);
        return;
    }
    Prefs::sharedPrefs().setCatalogLocation(folder);
    // Called after the preference is stored, so the callback can read the new location. It also
    // runs when the user picks the same folder again, as the old and new values are not compared.
    if (m_catalogLocationWasChanged)
        m_catalogLocationWasChanged();
    m_outlets.catalogLocationTF->setText(Prefs::sharedPrefs().userDisplayableCatalogLocation());
}

// Follows the same steps as changeCatalogLocation, except that nobody is told about the change.
void RQPreferencesController::changeCaptureLocation()
{
    QWidget* window = RQWindowController::window();
    const QString folder = RQFolderChoice::chooseFolder(window, platform::tr("Capture Folder"));
    if (folder.isEmpty())
        return;
    if (!RQFolderChoice::isWritableFolder(folder)) {
        RQFolderChoice::explainUnwritableFolder(window);
        return;
    }
    Prefs::sharedPrefs().setCaptureFolderPath(folder);
    // The text is read back from Prefs instead of using folder, so the field shows the display
    // form that pushDefaultsToUI starts from.
    m_outlets.captureLocationTF->setText(Prefs::sharedPrefs().userDisplayableCaptureFolderPath());
}

void RQPreferencesController::changeSoundFile()
{
    QWidget* window = RQWindowController::window();
    // A chooser that has been set replaces the file panel. In both cases an empty path means that
    // nothing was picked and the old sound stays.
    const QString path =
        soundFileChooser()
            ? soundFileChooser()(window)
            : QFileDialog::getOpenFileName(window, platform::tr("Sound"), QString(),
                                           platform::tr("Sounds (*.wav *.aiff *.aif *.ogg *.flac *.mp3)"));
    if (path.isEmpty())
        return;
    m_outlets.currentSoundFilenameToPlayTF->setText(QFileInfo(path).fileName());
    Prefs::sharedPrefs().setPathToSoundToPlayWhenFinishedCompressing(path);
}

// --- Compressing

RQCompressionSettingPtr RQPreferencesController::compressionSettingForRow(int row) const
{
    // Any row outside the snapshot gives null, including -1 for no row and a row number equal to
    // the list's size. Callers test for null instead of checking the range.
    return row >= 0 && row < static_cast<int>(m_settings.size()) ? m_settings[row] : nullptr;
}

// Returns the setting of the highlighted row, or null without one. This is not the manager's
// selectedCompressionSetting, which is the one with the check mark: a user can highlight row 2 to
// edit it while row 0 stays chosen.
RQCompressionSettingPtr RQPreferencesController::selectedCompressionSetting() const
{
    const QModelIndexList rows = m_outlets.compressionSettingsTV->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : compressionSettingForRow(rows.front().row());
}

// Takes a new snapshot from the manager and rebuilds the items, so edits the table showed but
// nobody stored disappear. The other methods use this to undo a refused rename or a removed mark.
// It doesn't refresh the summary or buttons itself.
void RQPreferencesController::reloadCompressionTable()
{
    RQCompressionSettingManager& manager = RQCompressionSettingManager::sharedManager();
    m_settings = manager.compressionSettings();
    const RQCompressionSettingPtr chosen = manager.selectedCompressionSetting();
    QTableWidget* table = m_outlets.compressionSettingsTV;
    // setItem emits itemChanged. Without this flag, filling the name column would count as
    // renaming each setting, and the renames would start further reloads.
    m_reloading = true;
    table->setRowCount(static_cast<int>(m_settings.size()));
    for (int row = 0; row < table->rowCount(); ++row) {
        const RQCompressionSettingPtr& setting = m_settings[row];
        auto* mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Compares pointers, so the mark appears only if the manager returns the chosen setting as
        // the same object that is in its list.
        mark->setCheckState(setting == chosen ? Qt::Checked : Qt::Unchecked);
        auto* name = new QTableWidgetItem(setting->name());
        // System settings are locked: never renamed here.
        name->setFlags(setting->isSystemSetting()
                           ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                           : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        // The table owns the new items and deletes the ones they replace. Item pointers from
        // before a reload must not be used afterwards.
        table->setItem(row, SelectedColumn, mark);
        table->setItem(row, NameColumn, name);
    }
    m_reloading = false;
}

// Finds a setting again after a reload and highlights it. With null or an unknown setting the
// highlight stays where it is.
void RQPreferencesController::selectRowOfSetting(const RQCompressionSettingPtr& setting)
{
    for (int row = 0; row < static_cast<int>(m_settings.size()); ++row) {
        // The path is compared as well because, once the manager's cache was dropped, the same
        // setting may come back as a different object.
        if (m_settings[row] == setting ||
            (setting && m_settings[row]->settingPath() == setting->settingPath())) {
            m_outlets.compressionSettingsTV->selectRow(row);
            m_outlets.compressionSettingsTV->scrollToItem(m_outlets.compressionSettingsTV->item(row, 0));
            return;
        }
    }
}

// Routes a user's edit in the table. Each branch may reload and thereby delete item, so its row
// and text are read first and passed on as values.
void RQPreferencesController::compressionItemChanged(QTableWidgetItem* item)
{
    if (m_reloading)
        return;
    if (item->column() == NameColumn)
        renameCompressionSetting(item->row(), item->text());
    else if (item->checkState() == Qt::Checked)
        selectCompressionSettingInRow(item->row());
    else
        reloadCompressionTable(); // a mark is never taken off, only moved
}

// Moves the check mark. If row 0 was chosen and the user ticks row 2, both are ticked for a
// moment; the manager then gets row 2's setting, and the reload leaves only the mark that matches
// the manager's choice.
void RQPreferencesController::selectCompressionSettingInRow(int row)
{
    if (const RQCompressionSettingPtr setting = compressionSettingForRow(row))
        RQCompressionSettingManager::sharedManager().setSelectedCompressionSetting(setting);
    reloadCompressionTable();
}

// Accepts a name only if it is not empty after trimming and no other setting has it. Typing " Web
// " stores "Web". A refused name is never stored, and the reload puts the old one back into the
// cell.
void RQPreferencesController::renameCompressionSetting(int row, const QString& typed)
{
    const RQCompressionSettingPtr setting = compressionSettingForRow(row);
    // The name cells of system settings are not editable, but the rule is kept here too, for calls
    // that don't come from the table's editor.
    if (!setting || setting->isSystemSetting()) {
        reloadCompressionTable();
        return;
    }
    const QString name = typed.trimmed();
    bool taken = false;
    // The setting itself is skipped, so confirming its unchanged name raises no alert. The
    // comparison is case-sensitive: "web" and "Web" can exist together.
    for (const auto& other : m_settings)
        taken = taken || (other != setting && other->name() == name);
    if (name.isEmpty() || taken) {
        RQAlert alert;
        alert.title = name.isEmpty() ? platform::tr("A compression setting needs a name.")
                                     : platform::tr("Another compression setting has this name.");
        alert.message = platform::tr("Choose another name.");
        alert.style = RQAlert::Style::Informational;
        RQAlertService::shared().beginSheet(alert, RQWindowController::window(), {});
        reloadCompressionTable();
        return;
    }
    // The choice is stored by name: it follows the rename.
    const bool wasChosen = Prefs::sharedPrefs().compressionQuality() == setting->name();
    // The comparison above has to come before this line. Afterwards setting->name() is the new
    // name and would no longer match the stored choice.
    setting->setName(name);
    if (wasChosen)
        Prefs::sharedPrefs().setCompressionQuality(name);
    // Setting and preference already carry the new name when the list is read again, so the reload
    // can't look for the choice under the old one.
    RQCompressionSettingManager::sharedManager().removeCachedCompressionSettings();
    reloadCompressionTable();
    selectRowOfSetting(setting);
}

// Shows the highlighted setting. Call it after changing that setting's data too, since only a
// change of highlight or of tab triggers it by itself.
void RQPreferencesController::updateCompressionTabUI()
{
    const Outlets& o = m_outlets;
    const RQCompressionSettingPtr setting = selectedCompressionSetting();
    // System settings can be viewed but neither edited nor deleted. Without a highlighted row both
    // buttons are disabled.
    const bool editable = setting && !setting->isSystemSetting();
    o.editCompressionSettingButton->setEnabled(editable);
    o.deleteCompressionSettingButton->setEnabled(editable);
    // With no setting the map is empty, each lookup gives an invalid value and its text is empty,
    // so the labels are cleared instead of keeping the last setting's values.
    const QVariantMap summary = setting ? setting->settingsDictionary() : QVariantMap();
    o.compressionNameTF->setText(summary.value(QStringLiteral("compressor")).toString());
    o.compressionFpsTF->setText(summary.value(QStringLiteral("fps")).toString());
    o.compressionKeyFrameRateTF->setText(summary.value(QStringLiteral("keyFrameRate")).toString());
    o.compressionDimensionsTF->setText(summary.value(QStringLiteral("dimensions")).toString());
}

// The dialog comes first and starts from empty data, that is, from the defaults. A cancel
// therefore leaves no half-made setting behind.
void RQPreferencesController::addNewCompressionSetting(qint32 type)
{
    QByteArray data;
    if (!runEncoderDialog(RQWindowController::window(), data))
        return;
    RQCompressionSettingManager& manager = RQCompressionSettingManager::sharedManager();
    const auto folder = manager.userAppSupportSettingsFolder();
    // Both a missing user folder and a failed creation end as null, and the method then returns
    // without changing the table.
    const RQCompressionSettingPtr setting =
        folder ? folder->createNewCompressionSettingWithType(type) : nullptr;
    if (!setting)
        return;
    setting->setSettingsData(data);
    manager.removeCachedCompressionSettings();
    reloadCompressionTable();
    // The new setting is highlighted, ready for Edit, but not chosen: the check mark stays where
    // it was.
    selectRowOfSetting(setting);
    updateCompressionTabUI();
}

void RQPreferencesController::editCompressionSetting()
{
    const RQCompressionSettingPtr setting = selectedCompressionSetting();
    // The same rule that disables the button, repeated for calls that reach this method another
    // way.
    if (!setting || setting->isSystemSetting())
        return;
    QByteArray data = setting->settingsData();
    if (!runEncoderDialog(RQWindowController::window(), data))
        return;
    setting->setSettingsData(data);
    // No table reload is needed, because editing changes neither the name nor the list. Only the
    // summary has to be read again.
    updateCompressionTabUI();
}

void RQPreferencesController::deleteCompressionSetting()
{
    const RQCompressionSettingPtr setting = selectedCompressionSetting();
    if (!setting || setting->isSystemSetting())
        return;
    RQCompressionSettingManager& manager = RQCompressionSettingManager::sharedManager();
    // Asked before the deletion, because afterwards the manager can't be expected to return the
    // deleted setting as its choice.
    const bool wasChosen = manager.selectedCompressionSetting() == setting;
    manager.deleteCompressionSetting(setting);
    // The choice falls back to the default setting, and the table shows it.
    if (wasChosen)
        manager.setSelectedCompressionSetting(manager.selectedCompressionSetting());
    // Rows below the deleted one move up, so m_settings has to be replaced before the summary
    // looks up the highlighted row.
    reloadCompressionTable();
    updateCompressionTabUI();
}

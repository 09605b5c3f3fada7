#include "catalog/support/Prefs.h"
#include "media/RQCompressionSettingFolder.h"
#include "media/RQCompressionSettingManager.h"
#include "panels/preferences/RQEncoderSettingsDialog.h"
#include "panels/preferences/RQFolderChoice.h"
#include "panels/preferences/RQPreferencesController.h"
#include "platform/UserDefaults.h"
#include "tests/panels/PanelsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

class PreferencesWindowTest : public PanelsFixture {
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        prefs = RQPreferencesController::showPreferences([this] { ++catalogMoves; });
        ASSERT_TRUE(prefs);
    }
    void TearDown() override
    {
        RQFolderChoice::setChooser({});
        RQFolderChoice::setWritabilityTest({});
        RQPreferencesController::setEncoderDialogRunner({});
        if (prefs)
            prefs->window()->close();
        endSheetPass();
        PanelsFixture::TearDown();
    }
    // A user setting of our own, saved in the user's settings folder.
    RQCompressionSettingPtr userSetting(const QString& name)
    {
        auto& manager = RQCompressionSettingManager::sharedManager();
        auto setting = manager.userAppSupportSettingsFolder()->createNewCompressionSettingWithType(0);
        setting->setName(name);
        manager.removeCachedCompressionSettings();
        return setting;
    }
    int rowNamed(const QString& name) const
    {
        QTableWidget* table = prefs->outlets().compressionSettingsTV;
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, 1)->text() == name)
                return row;
        return -1;
    }

    QPointer<RQPreferencesController> prefs;
    int catalogMoves = 0;
    QTemporaryDir folder;
};

TEST_F(PreferencesWindowTest, EveryCheckBoxWritesItsPreferenceAtOnce)
{
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    ASSERT_EQ(prefs->switches().size(), 12u);
    for (const auto& s : prefs->switches()) {
        EXPECT_EQ(s.box->isChecked(), s.read()) << s.key.toStdString();
        for (bool on : {!s.read(), s.read()}) {
            s.box->setChecked(on);
            EXPECT_EQ(s.read(), on) << s.key.toStdString();
            EXPECT_EQ(defaults.boolForKey(s.key), on) << s.key.toStdString();
        }
    }
}

TEST_F(PreferencesWindowTest, FoldersMustBeWritableAndANewCatalogFolderIsRead)
{
    Prefs& p = Prefs::sharedPrefs();
    const QString oldCatalog = p.catalogLocation();
    RQFolderChoice::setChooser([this](QWidget*, const QString&) { return folder.path(); });
    RQFolderChoice::setWritabilityTest([](const QString&) { return false; });
    prefs->outlets().changeCatalogLocationButton->click();
    rqtest::endPass();
    ASSERT_EQ(alerts->alerts().size(), 1u);
    EXPECT_EQ(alerts->alerts()[0].title, QStringLiteral("Chosen folder is not writable"));
    EXPECT_EQ(alerts->alerts()[0].message,
              QStringLiteral("You need to choose a folder that you have permission to write to."));
    EXPECT_EQ(p.catalogLocation(), oldCatalog);
    EXPECT_EQ(catalogMoves, 0);

    RQFolderChoice::setWritabilityTest({});
    prefs->outlets().changeCatalogLocationButton->click();
    EXPECT_EQ(QDir(p.catalogLocation()).canonicalPath(), QDir(folder.path()).canonicalPath());
    EXPECT_EQ(catalogMoves, 1);
    EXPECT_EQ(prefs->outlets().catalogLocationTF->text(), p.userDisplayableCatalogLocation());
}

TEST_F(PreferencesWindowTest, RenamingAndDeletingTheChosenSettingKeepAChoiceThatExists)
{
    auto& manager = RQCompressionSettingManager::sharedManager();
    const auto mine = userSetting(QStringLiteral("Mine"));
    manager.setSelectedCompressionSetting(mine);
    prefs->outlets().compressionSettingsTV->setRowCount(0);
    prefs->selectCompressionSettingInRow(-1); // reloads
    const int row = rowNamed(QStringLiteral("Mine"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(prefs->outlets().compressionSettingsTV->item(row, 0)->checkState(), Qt::Checked);

    prefs->renameCompressionSetting(row, QStringLiteral("Holiday H.264"));
    EXPECT_EQ(Prefs::sharedPrefs().compressionQuality(), QStringLiteral("Holiday H.264"));
    ASSERT_TRUE(manager.selectedCompressionSetting());
    EXPECT_EQ(manager.selectedCompressionSetting()->settingPath(), mine->settingPath());

    // Empty and taken names are refused.
    const auto system = manager.compressionSettings().front();
    ASSERT_TRUE(system->isSystemSetting());
    for (const QString& refused : {QStringLiteral("  "), system->name()}) {
        prefs->renameCompressionSetting(rowNamed(QStringLiteral("Holiday H.264")), refused);
        EXPECT_GE(rowNamed(QStringLiteral("Holiday H.264")), 0);
    }
    // A system setting is locked.
    const int systemRow = rowNamed(system->name());
    EXPECT_FALSE(prefs->outlets().compressionSettingsTV->item(systemRow, 1)->flags() & Qt::ItemIsEditable);
    prefs->outlets().compressionSettingsTV->selectRow(systemRow);
    EXPECT_FALSE(prefs->outlets().deleteCompressionSettingButton->isEnabled());

    prefs->outlets().compressionSettingsTV->selectRow(rowNamed(QStringLiteral("Holiday H.264")));
    ASSERT_TRUE(prefs->outlets().deleteCompressionSettingButton->isEnabled());
    prefs->outlets().deleteCompressionSettingButton->click();
    EXPECT_EQ(rowNamed(QStringLiteral("Holiday H.264")), -1);
    const auto fallback = manager.selectedCompressionSetting();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(Prefs::sharedPrefs().compressionQuality(), fallback->name());
    EXPECT_EQ(prefs->outlets().compressionSettingsTV->item(rowNamed(fallback->name()), 0)->checkState(),
              Qt::Checked);
}

TEST_F(PreferencesWindowTest, AnH264SettingOfOurOwnRoundTripsThroughItsFile)
{
    RQPreferencesController::setEncoderDialogRunner([](QWidget*, QByteArray& data) {
        RQEncoderSettingsDialog dialog;
        dialog.setSettingsData(data);
        dialog.codecPopUp()->setCurrentIndex(dialog.codecPopUp()->findText(QStringLiteral("H.264")));
        dialog.frameRateField()->setValue(15);
        dialog.keyFrameRateField()->setValue(30);
        dialog.widthField()->setValue(320);
        dialog.heightField()->setValue(240);
        dialog.dataRateField()->setValue(800);
        data = dialog.settingsData();
        return true;
    });
    const size_t before = RQCompressionSettingManager::sharedManager().compressionSettings().size();
    prefs->addNewCompressionSetting(0);
    const auto setting = prefs->selectedCompressionSetting();
    ASSERT_TRUE(setting);
    EXPECT_FALSE(setting->isSystemSetting());
    EXPECT_EQ(RQCompressionSettingManager::sharedManager().compressionSettings().size(), before + 1);
    EXPECT_EQ(prefs->outlets().compressionNameTF->text(), QStringLiteral("H.264"));
    EXPECT_EQ(prefs->outlets().compressionFpsTF->text(), QStringLiteral("15.00 fps"));
    EXPECT_EQ(prefs->outlets().compressionKeyFrameRateTF->text(), QStringLiteral("Key frame rate: 30"));
    EXPECT_EQ(prefs->outlets().compressionDimensionsTF->text(), QStringLiteral("320 x 240"));

    // Read back from its file, the form shows the same values.
    const auto reread = RQCompressionSetting::nonSystemSettingWithPath(setting->settingPath());
    ASSERT_TRUE(reread);
    RQEncoderSettingsDialog dialog;
    dialog.setSettingsData(reread->settingsData());
    EXPECT_EQ(dialog.codecPopUp()->currentText(), QStringLiteral("H.264"));
    EXPECT_DOUBLE_EQ(dialog.frameRateField()->value(), 15);
    EXPECT_EQ(dialog.keyFrameRateField()->value(), 30);
    EXPECT_EQ(dialog.widthField()->value(), 320);
    EXPECT_EQ(dialog.heightField()->value(), 240);
    EXPECT_EQ(dialog.dataRateField()->value(), 800);
    RQCompressionSettingManager::sharedManager().deleteCompressionSetting(setting);
}

} // namespace

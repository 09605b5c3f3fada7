/*
 * Tests the preferences window from its controls down to stored values, and for compression
 * settings as far as the finished movie. The static hooks for the folder chooser, the writability
 * test and the encoder dialog are replaced, so no modal dialog waits for a user; TearDown clears
 * them again. The settings tests work on the shared manager and the user's settings folder, so
 * settings made there are deleted by the test that made them. The last test encodes a short DV
 * recording and has ffprobe read the preview independently.
 */
#include "catalog/support/Prefs.h"
#include "media/RQClipPreviewCreator.h"
#include "media/RQCompressionSettingFolder.h"
#include "media/RQCompressionSettingManager.h"
#include "panels/preferences/RQEncoderSettingsDialog.h"
#include "panels/preferences/RQFolderChoice.h"
#include "panels/preferences/RQPreferencesController.h"
#include "platform/UserDefaults.h"
#include "tests/panels/PanelsFixture.h"
#include "tests/support/dv/DVFixture.h"
#include "tests/support/dv/DVWithSound.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// ffprobe's view of a movie: its streams and its video packets.
QJsonObject probeMovie(const QString& ffprobe, const QString& path)
{
    QProcess process;
    process.start(ffprobe,
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                   QStringLiteral("json"), QStringLiteral("-show_streams"), QStringLiteral("-select_streams"),
                   QStringLiteral("v"), QStringLiteral("-show_entries"),
                   QStringLiteral("stream=codec_type,codec_name,width,height,avg_frame_rate,bit_rate:"
                                  "packet=flags"),
                   path});
    // If ffprobe fails to start or prints no valid JSON, parsing yields an empty object, and the
    // checks on it fail later instead of crashing here.
    process.waitForFinished(60000);
    QJsonObject facts = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    // The sound stream, which the packet selection above leaves out.
    QProcess sound;
    sound.start(ffprobe, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                          QStringLiteral("json"), QStringLiteral("-show_streams"),
                          QStringLiteral("-select_streams"), QStringLiteral("a"), path});
    sound.waitForFinished(60000);
    // toArray returns a copy, so the sound streams are appended to that copy and the whole array
    // is put back under the same key.
    QJsonArray streams = facts.value(QStringLiteral("streams")).toArray();
    for (const QJsonValue& stream : QJsonDocument::fromJson(sound.readAllStandardOutput())
                                        .object()
                                        .value(QStringLiteral("streams"))
                                        .toArray())
        streams.append(stream);
    facts.insert(QStringLiteral("streams"), streams);
    return facts;
}

// Returns the first stream of the given type. Without a match the object is empty, so its strings
// read as empty and its numbers as 0.
QJsonObject streamOfType(const QJsonObject& facts, const QString& type)
{
    for (const QJsonValue& stream : facts.value(QStringLiteral("streams")).toArray())
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return stream.toObject();
    return {};
}

class PreferencesWindowTest : public PanelsFixture {
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        // The callback only counts, which lets a test tell a refused catalog move from one that
        // was carried out.
        prefs = RQPreferencesController::showPreferences([this] { ++catalogMoves; });
        ASSERT_TRUE(prefs);
    }
    void TearDown() override
    {
        // These hooks are static and outlive the test, while the chooser set below captures the
        // fixture; an empty function removes them.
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
        // A list cached before this point would lack the new setting or its name, so it is
        // dropped.
        manager.removeCachedCompressionSettings();
        return setting;
    }
    // Searches the name column and returns the first match, or -1. Column 0 carries the check mark
    // of the chosen setting. Callers ask again after a change, as a reload may move rows.
    int rowNamed(const QString& name) const
    {
        QTableWidget* table = prefs->outlets().compressionSettingsTV;
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, 1)->text() == name)
                return row;
        return -1;
    }

    // A QPointer turns null when the controller is destroyed, which is what the test in TearDown
    // relies on.
    QPointer<RQPreferencesController> prefs;
    int catalogMoves = 0;
    QTemporaryDir folder;
};

TEST_F(PreferencesWindowTest, EveryCheckBoxWritesItsPreferenceAtOnce)
{
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // Pins the number of switches, so a check box added or lost shows up here and the loop cannot
    // pass on a shorter list.
    ASSERT_EQ(prefs->switches().size(), 12u);
    for (const auto& s : prefs->switches()) {
        EXPECT_EQ(s.box->isChecked(), s.read()) << s.key.toStdString();
        // The list is built once, before the first change. A switch that starts true is set to
        // false and then to true, so both values are tried and the preference ends as it began.
        for (bool on : {!s.read(), s.read()}) {
            s.box->setChecked(on);
            EXPECT_EQ(s.read(), on) << s.key.toStdString();
            // Reads the stored default by key as well, which catches a switch whose reader and key
            // belong to different preferences.
            EXPECT_EQ(defaults.boolForKey(s.key), on) << s.key.toStdString();
        }
    }
}

TEST_F(PreferencesWindowTest, FoldersMustBeWritableAndANewCatalogFolderIsRead)
{
    Prefs& p = Prefs::sharedPrefs();
    const QString oldCatalog = p.catalogLocation();
    RQFolderChoice::setChooser([this](QWidget*, const QString&) { return folder.path(); });
    // The folder itself is a real temporary one; the replaced test alone makes it count as not
    // writable.
    RQFolderChoice::setWritabilityTest([](const QString&) { return false; });
    prefs->outlets().changeCatalogLocationButton->click();
    rqtest::endPass();
    ASSERT_EQ(alerts->alerts().size(), 1u);
    EXPECT_EQ(alerts->alerts()[0].title, QStringLiteral("Chosen folder is not writable"));
    EXPECT_EQ(alerts->alerts()[0].message,
              QStringLiteral("You need to choose a folder that you have permission to write to."));
    EXPECT_EQ(p.catalogLocation(), oldCatalog);
    EXPECT_EQ(catalogMoves, 0);

    // With the replacement gone, the same folder passes, and the callback count reaches 1 because
    // the refused attempt added nothing.
    RQFolderChoice::setWritabilityTest({});
    prefs->outlets().changeCatalogLocationButton->click();
    // Canonical paths are compared because a temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(p.catalogLocation()).canonicalPath(), QDir(folder.path()).canonicalPath());
    EXPECT_EQ(catalogMoves, 1);
    EXPECT_EQ(prefs->outlets().catalogLocationTF->text(), p.userDisplayableCatalogLocation());
}

TEST_F(PreferencesWindowTest, RenamingAndDeletingTheChosenSettingKeepAChoiceThatExists)
{
    auto& manager = RQCompressionSettingManager::sharedManager();
    const auto mine = userSetting(QStringLiteral("Mine"));
    manager.setSelectedCompressionSetting(mine);
    // Emptied first, so that a row found afterwards can only come from the reload.
    prefs->outlets().compressionSettingsTV->setRowCount(0);
    prefs->selectCompressionSettingInRow(-1); // reloads
    const int row = rowNamed(QStringLiteral("Mine"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(prefs->outlets().compressionSettingsTV->item(row, 0)->checkState(), Qt::Checked);

    // The preference stores the choice by name, so a rename has to update it or the choice would
    // point at nothing. The unchanged path shows that it is still the same setting.
    prefs->renameCompressionSetting(row, QStringLiteral("Holiday H.264"));
    EXPECT_EQ(Prefs::sharedPrefs().compressionQuality(), QStringLiteral("Holiday H.264"));
    ASSERT_TRUE(manager.selectedCompressionSetting());
    EXPECT_EQ(manager.selectedCompressionSetting()->settingPath(), mine->settingPath());

    // Empty and taken names are refused.
    const auto system = manager.compressionSettings().front();
    ASSERT_TRUE(system->isSystemSetting());
    // The first name is only blanks and the second belongs to a system setting. The row is looked
    // up anew each time, and finding it again proves that the old name stayed.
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
    // Deleting the chosen setting must leave another one chosen, with the preference and the check
    // mark both naming it.
    const auto fallback = manager.selectedCompressionSetting();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(Prefs::sharedPrefs().compressionQuality(), fallback->name());
    EXPECT_EQ(prefs->outlets().compressionSettingsTV->item(rowNamed(fallback->name()), 0)->checkState(),
              Qt::Checked);
}

TEST_F(PreferencesWindowTest, AnH264SettingOfOurOwnRoundTripsAndMakesPreviewsWithItsValues)
{
    // Stands in for the modal dialog: it loads the data into a real form, fills in the fields,
    // writes the result back through the reference and returns true as if the user had accepted.
    RQPreferencesController::setEncoderDialogRunner([](QWidget*, QByteArray& data) {
        RQEncoderSettingsDialog dialog;
        dialog.setSettingsData(data);
        dialog.codecPopUp()->setCurrentIndex(dialog.codecPopUp()->findText(QStringLiteral("H.264")));
        dialog.frameRateField()->setValue(15);
        dialog.keyFrameRateField()->setValue(30);
        dialog.widthField()->setValue(320);
        dialog.heightField()->setValue(240);
        dialog.dataRateField()->setValue(800);
        dialog.soundBitRateField()->setValue(96);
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
    EXPECT_EQ(dialog.soundBitRateField()->value(), 96);

    // A preview made with it has those values, as an outside reader finds them.
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty()) {
        // The skip leaves the test at once, so the setting is removed from the user's folder
        // beforehand.
        RQCompressionSettingManager::sharedManager().deleteCompressionSetting(setting);
        GTEST_SKIP() << "ffprobe is not installed";
    }
    rqtest::DVFixture fixture;
    // At DV's 25 frames per second, 100 frames last four seconds.
    fixture.recordings.front().frames = 100; // four seconds
    const QString source = folder.filePath(QStringLiteral("tone.dv"));
    rqtest::writeDVWithTone(fixture.frames(), source);
    RQClipPreviewCreator creator;
    creator.setCompressionSetting(reread);
    RQClipPreviewCreator::Request request;
    request.clipName = QStringLiteral("Tone");
    request.sourcePath = source;
    request.previewBasePath = folder.filePath(QStringLiteral("Tone"));
    const auto result = creator.createCompressedMovie(request);
    ASSERT_TRUE(result.completed);
    const QJsonObject facts = probeMovie(ffprobe, result.path);
    const QJsonObject video = streamOfType(facts, QStringLiteral("video"));
    const QJsonObject sound = streamOfType(facts, QStringLiteral("audio"));
    EXPECT_EQ(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), 320);
    EXPECT_EQ(video.value(QStringLiteral("height")).toInt(), 240);
    // ffprobe gives the rate as a fraction, so "15/1" splits into 15 and 1 and divides to 15. A
    // missing value splits into a single part and stops at the size check before the indexing.
    const QStringList rate = video.value(QStringLiteral("avg_frame_rate")).toString().split(QLatin1Char('/'));
    ASSERT_EQ(rate.size(), 2);
    EXPECT_NEAR(rate[0].toDouble() / rate[1].toDouble(), 15.0,
                0.5); // the last frame's length is the movie's guess
    EXPECT_EQ(sound.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    // The bit rate arrives as a string in bits per second: 96 in the form is 96000 here, and a
    // quarter either way accepts 72000 to 120000.
    EXPECT_NEAR(sound.value(QStringLiteral("bit_rate")).toString().toDouble(), 96000, 96000 * 0.25);
    // Key frames every 30 frames; the encoder's own record of its settings
    // names the video bit rate (a still picture uses less than it may).
    QList<int> keyFrames;
    int index = 0;
    for (const QJsonValue& packet : facts.value(QStringLiteral("packets")).toArray()) {
        // ffprobe starts a packet's flags with K when it holds a key frame; the index counts video
        // packets only, since the first probe selected just those.
        if (packet.toObject().value(QStringLiteral("flags")).toString().startsWith(QLatin1Char('K')))
            keyFrames << index;
        ++index;
    }
    // Four seconds at 15 frames per second make 60 packets. Key frames fall on 0 and 30, and the
    // next would be 60, just past the end.
    EXPECT_EQ(index, 60);
    EXPECT_EQ(keyFrames, (QList<int>{0, 30}));
    QFile movie(result.path);
    ASSERT_TRUE(movie.open(QIODevice::ReadOnly));
    const QByteArray bytes = movie.readAll();
    // x264 writes its options as plain text into the stream. The space after the number matters:
    // without it "bitrate=800" would also match 8000, and "keyint=30" would match 300.
    EXPECT_TRUE(bytes.contains("bitrate=800 ")) << "no x264 rate record";
    EXPECT_TRUE(bytes.contains("keyint=30 "));
    RQCompressionSettingManager::sharedManager().deleteCompressionSetting(setting);
}

} // namespace

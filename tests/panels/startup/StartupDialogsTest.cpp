#include "catalog/model/RQVideoClip.h"
#include "catalog/support/Prefs.h"
#include "panels/preferences/RQFolderChoice.h"
#include "panels/startup/CatalogNotFoundController.h"
#include "panels/startup/InitialSetupController.h"
#include "panels/startup/RQClipTypeSettingWindowController.h"
#include "platform/UserDefaults.h"
#include "tests/panels/PanelsFixture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class StartupDialogsTest : public PanelsFixture {
protected:
    void TearDown() override
    {
        RQFolderChoice::setChooser({});
        RQFolderChoice::setWritabilityTest({});
        PanelsFixture::TearDown();
    }
    // The next folder panels answer these folders, in turn.
    void chooseFolders(QStringList folders)
    {
        auto queue = std::make_shared<QStringList>(std::move(folders));
        RQFolderChoice::setChooser(
            [queue](QWidget*, const QString&) { return queue->isEmpty() ? QString() : queue->takeFirst(); });
    }
    QTemporaryDir folder;
};

TEST_F(StartupDialogsTest, FirstLaunchSetsUpWritableFoldersOnlyAndIsShownUntilOK)
{
    Prefs& prefs = Prefs::sharedPrefs();
    prefs.setHasDisplayedIntialSetupWindow(false);
    const QString oldCapture = prefs.userDisplayableCaptureFolderPath();
    int catalogMoves = 0;
    InitialSetupController setup([&] { ++catalogMoves; });
    ASSERT_TRUE(setup.shouldDisplaySetupWindow());
    setup.displaySetupWindow();
    ASSERT_TRUE(setup.outlets().setupWindow->isVisible());

    // Unwritable (as for a read-only mount): refused with the explanation.
    RQFolderChoice::setWritabilityTest([](const QString&) { return false; });
    chooseFolders({folder.path()});
    setup.outlets().changeCaptureButton->click();
    rqtest::endPass();
    ASSERT_EQ(alerts->alerts().size(), 1u);
    EXPECT_EQ(alerts->alerts()[0].title, QStringLiteral("Chosen folder is not writable"));
    EXPECT_EQ(prefs.userDisplayableCaptureFolderPath(), oldCapture);

    RQFolderChoice::setWritabilityTest({});
    const QString catalogFolder = folder.filePath(QStringLiteral("Catalog"));
    QDir().mkpath(catalogFolder);
    chooseFolders({catalogFolder, folder.path()});
    setup.outlets().changeCatalogButton->click();
    setup.outlets().changeCaptureButton->click();
    EXPECT_EQ(catalogMoves, 1);
    EXPECT_EQ(QDir(prefs.catalogLocation()).canonicalPath(), QDir(catalogFolder).canonicalPath());
    EXPECT_EQ(setup.outlets().captureLocationTF->text(), prefs.userDisplayableCaptureFolderPath());
    // The probe file is gone again.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);

    setup.outlets().okButton->click();
    EXPECT_FALSE(setup.outlets().setupWindow->isVisible());
    EXPECT_FALSE(setup.shouldDisplaySetupWindow());
}

TEST_F(StartupDialogsTest, TheRealProbeRefusesAFolderThatCannotBeWritten)
{
    // A path below a file: no folder can be made there, whoever runs the test.
    QFile file(folder.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(RQFolderChoice::isWritableFolder(folder.filePath(QStringLiteral("plain/below"))));
    EXPECT_FALSE(RQFolderChoice::isWritableFolder(file.fileName()));
    EXPECT_TRUE(RQFolderChoice::isWritableFolder(folder.path()));
}

TEST_F(StartupDialogsTest, CatalogNotFoundContinuesOnlyWithAWritableFolderOrQuits)
{
    struct Case {
        bool chooseWritable;
        bool continues;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        int terminated = 0;
        CatalogNotFoundController dialog([&] { ++terminated; });
        QTimer::singleShot(0, [&] {
            const auto& o = dialog.outlets();
            EXPECT_FALSE(o.continueTF->isEnabled());
            RQFolderChoice::setWritabilityTest([&](const QString&) { return c.chooseWritable; });
            chooseFolders({folder.path()});
            o.changeButton->click();
            EXPECT_EQ(o.continueTF->isEnabled(), c.chooseWritable);
            // Continue does nothing while disabled; Quit always ends the run.
            o.continueTF->click();
            if (o.window->isVisible())
                o.quitButton->click();
        });
        EXPECT_EQ(dialog.displayWindow(), c.continues);
        EXPECT_EQ(terminated, c.continues ? 0 : 1);
    }
}

TEST_F(StartupDialogsTest, ClipTypeSheetSimpleAndPerTapeModes)
{
    std::vector<std::shared_ptr<RQVideoSource>> tapes;
    for (const QString& name : {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}) {
        auto tape = addTape(name);
        auto clip = RQVideoClip::create();
        tape->addToClips(clip);
        tapes.push_back(tape);
    }
    rqtest::endPass();
    auto& defaults = platform::UserDefaults::standardUserDefaults();

    // Per tape: rows 1 and 3 get PAL, row 2 keeps no type.
    auto* sheet = RQWindowController::create<RQClipTypeSettingWindowController>(mainWindow->mainWindow());
    sheet->setVideoSourcesWithoutClipTypes(tapes);
    sheet->displaySheet();
    const auto& o = sheet->outlets();
    o.perTapeOrBackButton->click();
    EXPECT_FALSE(sheet->isSimpleMode());
    EXPECT_EQ(o.perTapeOrBackButton->text(), QStringLiteral("Back"));
    EXPECT_FALSE(o.setClipTypeButton->isEnabled());
    o.videoTapeTableView->setSelectionMode(QAbstractItemView::MultiSelection);
    o.videoTapeTableView->selectRow(0);
    o.videoTapeTableView->selectRow(2);
    ASSERT_TRUE(o.setClipTypeButton->isEnabled());
    o.clipTypePopUp->setCurrentIndex(o.clipTypePopUp->findData(2));
    o.setClipTypeButton->click();
    EXPECT_EQ(o.videoTapeTableView->item(1, 1)->text(), QStringLiteral("Unknown"));
    EXPECT_EQ(o.videoTapeTableView->item(2, 1)->text(), QStringLiteral("PAL"));
    o.dontAskAgainCheckbox->setChecked(true);
    o.doneButton->click();
    EXPECT_EQ(tapes[0]->allClips()[0]->clipType(), 2);
    EXPECT_EQ(tapes[1]->allClips()[0]->clipType(), 0);
    EXPECT_EQ(tapes[2]->allClips()[0]->clipType(), 2);
    EXPECT_TRUE(defaults.boolForKey(RQClipTypeSettingWindowController::dontAskForClipTypesKey()));

    // Simple: every listed tape gets the one type, also clips that had one.
    auto* simple = RQWindowController::create<RQClipTypeSettingWindowController>(mainWindow->mainWindow());
    simple->setVideoSourcesWithoutClipTypes(tapes);
    simple->displaySheet();
    EXPECT_TRUE(simple->isSimpleMode());
    simple->outlets().clipTypeChoice->button(1)->setChecked(true);
    simple->outlets().doneButton->click();
    for (const auto& tape : tapes)
        EXPECT_EQ(tape->allClips()[0]->clipType(), 1);
    EXPECT_FALSE(defaults.boolForKey(RQClipTypeSettingWindowController::dontAskForClipTypesKey()));
    delete sheet;
    delete simple;
}

} // namespace

#include "app/shell/AppDelegate.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/support/Prefs.h"
#include "panels/preferences/RQPreferencesController.h"
#include "panels/startup/RQClipTypeSettingWindowController.h"
#include "platform/UserDefaults.h"
#include "tests/panels/PanelsFixture.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>

namespace {

QWidget* visibleTopLevel(const QString& objectName)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == objectName && widget->isVisible())
            return widget;
    return nullptr;
}

class StartupInApplicationTest : public PanelsFixture {
protected:
    void launch()
    {
        delegate = std::make_unique<AppDelegate>([this]() -> RQMainWindowHost& { return *mainWindow; });
        delegate->applicationDidFinishLaunching();
        rqtest::endPass();
    }
    void SetUp() override
    {
        PanelsFixture::SetUp();
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        defaults.setBool(true, AppDelegate::viewedCatalogFormatWarningKey());
        Prefs::sharedPrefs().setInspectorWindowVisible(false);
        Prefs::sharedPrefs().setChecksForNewerVersionOnStartup(false);
    }
    void TearDown() override
    {
        delegate.reset();
        endSheetPass();
        PanelsFixture::TearDown();
    }
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(StartupInApplicationTest, FirstLaunchShowsTheSetUpWindowAndUntypedClipsTheClipTypeSheet)
{
    Prefs::sharedPrefs().setHasDisplayedIntialSetupWindow(false);
    platform::UserDefaults::standardUserDefaults().setBool(false, AppDelegate::dontAskForClipTypesKey());
    const auto tape = addTape(QStringLiteral("Old tape"));
    tape->addToClips(RQVideoClip::create());
    rqtest::endPass();

    launch();
    QWidget* setup = visibleTopLevel(QStringLiteral("initialSetupWindow"));
    ASSERT_TRUE(setup);
    QWidget* window = RQWindowController::findWindowForControllerClass<RQClipTypeSettingWindowController>();
    ASSERT_TRUE(window && window->isVisible());
    auto* sheet =
        qobject_cast<RQClipTypeSettingWindowController*>(RQWindowController::delegateOfWindow(window));
    ASSERT_TRUE(sheet);
    sheet->outlets().doneButton->click();
    EXPECT_NE(tape->allClips().front()->clipType(), 0);
    static_cast<QDialog*>(setup)->reject(); // closing counts as OK
    EXPECT_TRUE(Prefs::sharedPrefs().hasDisplayedInitialSetupWindow());

    // The Preferences command opens the window, and opens it once.
    delegate->showPreferences();
    delegate->showPreferences();
    int shown = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        shown += widget->objectName() == QLatin1String("preferencesWindow") && widget->isVisible();
    EXPECT_EQ(shown, 1);
    if (QWidget* preferences = visibleTopLevel(QStringLiteral("preferencesWindow")))
        preferences->close();
}

} // namespace

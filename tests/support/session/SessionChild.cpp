// The application as the entry function runs it, as a child process of the
// tests that end it by a signal. What it does once launched comes from the
// environment (the command line names files to open):
//   RQ_CHILD_ACTION=ready                  nothing more
//   RQ_CHILD_ACTION=capture-folder:<path>  sets the capture folder, as the preferences window does
//   RQ_CHILD_ACTION=preferences:<w>x<h>    opens the preferences window and resizes it, as the user's drag
//   does RQ_CHILD_ACTION=import:<folder>        imports every DV file of the folder into a new tape "Imports"
//   RQ_CHILD_ACTION=report                 prints what it found, then quits
// It prints "ready" once the action has begun, every alert as "alert: <title>"
// (answered with its default button), and "exited workers=<n>" at the end.
#include "app/import/ClipImportController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/MainWindowController.h"
#include "app/shell/RQApplicationAssembly.h"
#include "app/shell/RQApplicationMain.h"
#include "app/shell/RQWorkerRegistry.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "catalog/support/Prefs.h"
#include "panels/preferences/RQPreferencesController.h"
#include "platform/NotificationCenter.h"
#include "widgets/RQAlertService.h"

#include <QCheckBox>
#include <QDir>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

class PrintingAlerts : public RQAlertService {
public:
    int runAlert(const RQAlert& alert) override
    {
        say(QStringLiteral("alert: ") + alert.title);
        return DefaultButton;
    }
    void beginSheet(const RQAlert& alert, QWidget*, Completion completion) override
    {
        say(QStringLiteral("alert: ") + alert.title);
        QTimer::singleShot(0, [completion] {
            if (completion)
                completion(DefaultButton);
        });
    }
};

QWidget* showPreferences()
{
    AppDelegate::current()->showPreferences();
    return RQWindowController::findWindowForControllerClass<RQPreferencesController>();
}

void report(MainWindowController& main)
{
    say(QStringLiteral("capture-folder=") + Prefs::sharedPrefs().captureFolderPath());
    if (QWidget* preferences = showPreferences()) {
        const QSize size = preferences->size();
        say(QStringLiteral("preferences=%1x%2").arg(size.width()).arg(size.height()));
    }
    for (const auto& tape : main.masterCatalog()->allVideoTapes())
        say(QStringLiteral("tape=%1 clips=%2").arg(tape->name(), QString::number(tape->allClips().size())));
    QTimer::singleShot(0, [] { AppDelegate::current()->terminate(); });
}

void startImport(MainWindowController& main, const QString& folder)
{
    const auto catalog = main.masterCatalog();
    const auto tape = RQVideoTape::create();
    catalog->setupNewVideoSource(tape, QStringLiteral("Imports"));
    catalog->addToVideoSourceCache(tape);
    catalog->ungroupedVideoSourceGroup()->addToVideoSources(tape);
    QStringList paths;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.dv")}, QDir::Files, QDir::Name))
        paths << QDir(folder).filePath(name);
    // "ready" once the first clip is in the tape: the run is under way, the
    // tape's saving held back until it ends.
    static platform::ObserverToken token;
    token = platform::NotificationCenter::defaultCenter().addObserver(
        RQNotice::VideoSourceDidChange,
        [tape](const platform::Notification&) {
            if (!tape->allClips().empty() && token.isActive()) {
                token = {};
                say(QStringLiteral("ready"));
            }
        },
        tape);
    main.importFilesIntoTape(tape, paths);
    QWidget* sheet = RQWindowController::findWindowForControllerClass<ClipImportController>();
    auto* controller =
        sheet ? qobject_cast<ClipImportController*>(RQWindowController::delegateOfWindow(sheet)) : nullptr;
    if (!controller) {
        say(QStringLiteral("no import sheet"));
        return;
    }
    controller->outlets().compressClipsDuringImportingCB->setChecked(false);
    controller->outlets().importOrCloseButton->click();
}

void act(RQApplicationAssembly& assembly)
{
    MainWindowController& main = *assembly.mainWindowController();
    const QString action = qEnvironmentVariable("RQ_CHILD_ACTION");
    const QString argument = action.section(QLatin1Char(':'), 1);
    if (action == QLatin1String("report")) {
        report(main);
        return;
    }
    if (action.startsWith(QLatin1String("import:"))) {
        startImport(main, argument);
        return;
    }
    if (action.startsWith(QLatin1String("capture-folder:"))) {
        Prefs::sharedPrefs().setCaptureFolderPath(argument);
    } else if (action.startsWith(QLatin1String("preferences:"))) {
        if (QWidget* preferences = showPreferences())
            preferences->resize(argument.section(QLatin1Char('x'), 0, 0).toInt(),
                                argument.section(QLatin1Char('x'), 1).toInt());
    }
    say(QStringLiteral("ready"));
}

} // namespace

int main(int argc, char* argv[])
{
    RQAlertService::setShared(std::make_unique<PrintingAlerts>());
    const int status = RQApplicationMain::run(argc, argv, &act);
    say(QStringLiteral("exited workers=%1").arg(RQWorkerRegistry::shared().count()));
    return status;
}

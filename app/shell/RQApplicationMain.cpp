#include "app/shell/RQApplicationMain.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/MainWindowController.h"
#include "app/shell/RQApplicationAssembly.h"
#include "app/shell/RQSingleInstance.h"
#include "platform/CrashLog.h"
#include "platform/Localization.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>
#include <QUrl>

namespace {

// The files named on the command line: paths, or file addresses as a desktop may hand them.
QStringList filesFromArguments(const QStringList& arguments)
{
    QStringList files;
    for (const QString& argument : arguments.mid(1)) {
        if (argument.startsWith(QLatin1Char('-')))
            continue;
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        files << QFileInfo(path).absoluteFilePath();
    }
    return files;
}

} // namespace

int RQApplicationMain::run(int argc, char* argv[], const Launched& launched)
{
    // A crash leaves its backtrace for the feedback window; the console lines go beside it.
    platform::CrashLog::installCrashHandler();
    QApplication app(argc, argv);
    platform::CrashLog::installConsoleCopy();
    QApplication::setApplicationName(QStringLiteral("Reelquill"));
    QApplication::setApplicationVersion(QStringLiteral(REELQUILL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("reelquill"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/ov_tape.png")));
    // Quitting goes through the delegate's termination rules only.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::installTranslation();

    const QStringList files = filesFromArguments(QApplication::arguments());
    RQSingleInstance instance;
    if (instance.sendToRunningInstance(files))
        return 0;
    instance.listen();

    RQApplicationAssembly assembly;
    AppDelegate& delegate = assembly.delegate();
    QObject::connect(
        &instance, &RQSingleInstance::filesReceived, &delegate, [&delegate](const QStringList& paths) {
            if (MainWindowController* controller = MainWindowController::existingSharedController())
                controller->showWindow();
            delegate.openFiles(paths);
        });
    // A signal that arrives before the launch sequence has run waits for it.
    platform::TerminationSignals terminationSignals;
    terminationSignals.install([&delegate](int) {
        if (delegate.hasFinishedLaunching())
            delegate.terminateWithoutAsking();
        else
            QTimer::singleShot(0, &delegate, [&delegate] { delegate.terminateWithoutAsking(); });
    });
    QTimer::singleShot(0, &delegate, [&assembly, &delegate, files, launched] {
        assembly.finishLaunching(files);
        if (launched && !delegate.isTerminating())
            launched(assembly);
    });
    return app.exec();
}

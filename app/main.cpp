#include "app/shell/AppDelegate.h"
#include "app/shell/MainWindowController.h"
#include "app/shell/RQApplicationAssembly.h"
#include "app/shell/RQSingleInstance.h"
#include "platform/Localization.h"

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

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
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
    QTimer::singleShot(0, &delegate, [&assembly, files] { assembly.finishLaunching(files); });
    return app.exec();
}

/*
 * Asks for a folder and tests it by writing, with a replaceable function in front of each of the
 * two steps. The replacements live in function-local statics, and an empty one means that the real
 * panel or the real probe runs.
 */
#include "panels/preferences/RQFolderChoice.h"

#include "platform/Localization.h"
#include "widgets/RQAlertService.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QUuid>

namespace {

RQFolderChoice::Chooser& chooser()
{
    static RQFolderChoice::Chooser instance;
    return instance;
}

RQFolderChoice::WritabilityTest& writabilityTest()
{
    static RQFolderChoice::WritabilityTest instance;
    return instance;
}

bool probeFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    const QString probe = QDir(folder).filePath(
        QStringLiteral(".reelquill-write-test-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
    QFile file(probe);
    // NewOnly refuses to open an existing file, so the probe can't overwrite anything; the random
    // name makes a clash unlikely.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // write may only fill QFile's buffer. The flush brings out errors such as a full disk.
    const bool written = file.write("x", 1) == 1 && file.flush();
    file.close();
    // remove stands first so that the probe file is deleted even when writing failed. A probe that
    // can't be removed also counts as failure.
    return QFile::remove(probe) && written;
}

} // namespace

QString RQFolderChoice::chooseFolder(QWidget* parent, const QString& title)
{
    if (chooser())
        return chooser()(parent, title);
    return QFileDialog::getExistingDirectory(parent, title, QString(), QFileDialog::ShowDirsOnly);
}

bool RQFolderChoice::isWritableFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    return writabilityTest() ? writabilityTest()(folder) : probeFolder(folder);
}

void RQFolderChoice::explainUnwritableFolder(QWidget* window)
{
    RQAlert alert;
    alert.title = platform::tr("Chosen folder is not writable");
    alert.message = platform::tr("You need to choose a folder that you have permission to write to.");
    alert.buttons = {platform::tr("OK")};
    alert.style = RQAlert::Style::Informational;
    RQAlertService::shared().beginSheet(alert, window, {});
}

void RQFolderChoice::setChooser(Chooser newChooser)
{
    chooser() = std::move(newChooser);
}

void RQFolderChoice::setWritabilityTest(WritabilityTest test)
{
    writabilityTest() = std::move(test);
}

// The main window's commands: each opens its window of a lower layer directly
// or acts on the catalog.
#include "app/shell/MainWindowController.h"

#include "app/import/ClipImportController.h"
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/search/RQClipSearchMatching.h"
#include "catalog/support/RQLogger.h"
#include "panels/RQDateChangeController.h"
#include "panels/RQNewGroupController.h"
#include "panels/RQNewTapeController.h"
#include "panels/editors/RQSmartGroupEditController.h"
#include "panels/inspector/RQInspectorController.h"

#include <QMainWindow>
#include <QScreen>

void MainWindowController::zoom()
{
    if (!m_window)
        return;
    QScreen* screen = m_window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = m_window->geometry();
    const QRect zoomed(frame.x(), available.y(), frame.width(), available.height());
    if (frame == zoomed && m_unzoomedFrame.isValid()) {
        m_window->setGeometry(m_unzoomedFrame);
        m_unzoomedFrame = QRect();
        return;
    }
    m_unzoomedFrame = frame;
    m_window->setGeometry(zoomed);
}

void MainWindowController::newTape()
{
    if (!m_masterCatalog)
        return;
    auto* sheet = RQWindowController::create<RQNewTapeController>(*this);
    sheet->setMasterCatalog(m_masterCatalog);
    sheet->displayNewTapeSheet();
}

void MainWindowController::newGroup()
{
    // A tape, or a clip group inside a tape; catalog-wide and smart groups
    // get no clip groups.
    const platform::ObjectPtr selected = singleSelectedObjectInOutline();
    RQVideoClipContainerPtr container = std::dynamic_pointer_cast<RQVideoSource>(selected);
    if (!container) {
        const auto group = std::dynamic_pointer_cast<RQClipGroup>(selected);
        if (group && !group->isNonTapeGroup())
            container = group;
    }
    if (!container || !container->isEditable())
        return;
    auto* sheet = RQWindowController::create<RQNewGroupController>(*this);
    sheet->setSelectedVideoClips(selectedVideoClips());
    sheet->setSelectedVideoClipContainer(container);
    sheet->displayNewGroupSheet();
}

void MainWindowController::changeDateRecorded()
{
    if (selectedVideoClips().empty())
        return;
    auto* sheet = new RQDateChangeController(*this);
    sheet->setVideoClips(selectedVideoClips());
    sheet->displayOurWindow();
}

void MainWindowController::importFilesIntoTape(const std::shared_ptr<RQVideoTape>& tape,
                                               const QStringList& paths)
{
    ClipImportController::importFilesIntoTape(*this, tape, paths);
}

void MainWindowController::newSmartGroup()
{
    if (!m_masterCatalog)
        return;
    auto* sheet = RQWindowController::create<RQSmartGroupEditController>(*this);
    sheet->createAndEditNewSmartClipGroup();
    sheet->displaySheet();
}

void MainWindowController::editSmartGroup()
{
    const auto group = selectedSmartClipGroup();
    if (!group)
        return;
    auto* sheet = RQWindowController::create<RQSmartGroupEditController>(*this);
    sheet->setSmartClipGroup(group);
    sheet->displaySheet();
}

bool MainWindowController::deleteSelectedOutlineItem()
{
    return false;
}

void MainWindowController::deleteOriginalCapturedClips() {}

std::shared_ptr<RQClipSearchMatching> MainWindowController::currentSearchCriteria() const
{
    return nullptr;
}

void MainWindowController::toggleInspector()
{
    RQInspectorController::sharedController().toggleInspectorWindowVisibility();
}

void MainWindowController::debugDumpSelectedClipInfo()
{
    if (m_selectedVideoClips.empty()) {
        RQLogger::appendln(QStringLiteral("No video clips selected"));
        return;
    }
    for (const auto& clip : m_selectedVideoClips)
        RQLogger::appendln(clip->name());
}

// The main window's menu items of the commands that open other windows or act
// in the clip area, the context menus of the outline and the clip area, and
// the check marks and titles that follow the state.
#include "app/shell/MainWindowInterface.h"

#include "app/cliparea/RQVideoClipMatrix.h"
#include "app/outline/RQSourceOutline.h"
#include "app/outline/RQVideoSourceOutlineView.h"
#include "app/shell/MainWindowController.h"
#include "catalog/support/Prefs.h"
#include "platform/Localization.h"
#include "widgets/RQCollapsibleSplitView.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <initializer_list>

namespace {

// Builds menu items from small tables of action names and keeps their marks and titles in step
// with the display-mode preference and the keyword pane. An item made by addItems passes its
// action name to performCommand, while the display-mode and keyword items call their controller
// methods directly. The builders expect the menu bar to hold fileMenu, editMenu, viewMenu and
// windowMenu already. Marks and the keyword title are recomputed in updateMenuItemStates alone,
// which the setters, the preference notice and the split view's signal lead to.
struct WindowCommandItem {
    const char* action = nullptr; // the rule table's name; none: a separator
    const char* title = nullptr;
    const char* objectName = nullptr;
    // Rows that leave this out, such as Burn Disc, get an empty key sequence and so no shortcut.
    QKeySequence shortcut = {};
};

// Null when no menu below the menu bar has this object name. The builders use the result
// unchecked, so the names must exist before they run.
QMenu* menuNamed(QMainWindow* window, const char* name)
{
    return window->menuBar()->findChild<QMenu*>(QString::fromLatin1(name));
}

// Each item runs its command through the window's dispatch and follows its rule.
void addItems(QMenu* menu, MainWindowController& owner, std::initializer_list<WindowCommandItem> items)
{
    for (const WindowCommandItem& entry : items) {
        // An empty row {} leaves the action null and becomes a separator.
        if (!entry.action) {
            menu->addSeparator();
            continue;
        }
        QAction* item = menu->addAction(platform::tr(entry.title));
        item->setObjectName(QString::fromLatin1(entry.objectName));
        item->setShortcut(entry.shortcut);
        // The lambda below holds its own copy of the name, as the table row is gone once the menu
        // is built.
        const QString action = QString::fromLatin1(entry.action);
        // With the owner as context object, Qt drops the connection when the owner is destroyed,
        // so the captured reference is not used after that.
        QObject::connect(item, &QAction::triggered, &owner,
                         [&owner, action] { owner.performCommand(action); });
        owner.registerCommand(action, item);
    }
}

void addFileItems(QMainWindow* window, MainWindowController& owner)
{
    // Two print commands sit here: "showPrintWindow:" prints the selection through
    // RQOutputCommands and has the Print shortcut, while "print:" asks the current clip-area
    // controller to print itself.
    addItems(menuNamed(window, "fileMenu"), owner,
             {{"importClips:", "Import...", "importMenuItem", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)},
              {"captureVideo:", "Capture Video...", "captureVideoMenuItem",
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)},
              {"archiveClipsInVideoSource:", "Compress Clips...", "compressMenuItem",
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)},
              {},
              {"export:", "Export...", "exportMenuItem", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
              {"showEyeMovieEventGenerator:", "Generate iMovie Events...", "iMovieEventsMenuItem"},
              {"burnDisc:", "Burn Disc...", "burnDiscMenuItem"},
              {},
              {"showPrintWindow:", "Print...", "printMenuItem", QKeySequence::Print},
              {"print:", "Print Clip Area...", "printClipAreaMenuItem"}});
}

void addEditItems(QMainWindow* window, MainWindowController& owner)
{
    QMenu* edit = menuNamed(window, "editMenu");
    edit->addSeparator();
    addItems(edit, owner, {{"selectAll:", "Select All", "selectAllMenuItem", QKeySequence::SelectAll}});
}

// These items are wired by hand instead of through addItems: the two display modes share one
// action name and differ only by a tag, and their check marks need a refresh after a click.
void addViewItems(QMainWindow* window, MainWindowController& owner)
{
    QMenu* view = menuNamed(window, "viewMenu");
    std::vector<QAction*> modes;
    const struct {
        const char* title;
        const char* objectName;
        // Stored as the item's data and passed to changedClipDisplayMode; updateMenuItemStates
        // reads it back with the same meaning, 0 for icons and 1 for details.
        int tag;
        Qt::Key key;
    } modeItems[] = {{"as Icons", "iconDisplayModeMenuItem", 0, Qt::Key_1},
                     {"as Details", "detailDisplayModeMenuItem", 1, Qt::Key_2}};
    for (const auto& entry : modeItems) {
        QAction* item = view->addAction(platform::tr(entry.title));
        item->setObjectName(QString::fromLatin1(entry.objectName));
        item->setData(entry.tag);
        item->setShortcut(QKeySequence(Qt::CTRL | entry.key));
        item->setCheckable(true);
        const int tag = entry.tag;
        QObject::connect(item, &QAction::triggered, &owner, [&owner, tag] {
            // Qt has already flipped the mark when triggered arrives. Choosing "as Icons" while
            // icons are the preference unchecks the item, and changedClipDisplayMode may return
            // without any notice, so only the refresh after it restores the mark.
            owner.changedClipDisplayMode(tag);
            // The mark follows the preference, not the click.
            owner.updateMenuItemStates();
        });
        owner.registerCommand(QStringLiteral("changedClipDisplayMode:"), item);
        modes.push_back(item);
    }
    // Called once both items carry their tags, because the setter replaces the whole list and sets
    // the marks at once.
    owner.setDisplayModeMenuItems(modes);
    view->addSeparator();
    QAction* keywords = view->addAction(platform::tr("Show Keywords"));
    keywords->setObjectName(QStringLiteral("keywordsMenuItem"));
    keywords->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    QObject::connect(keywords, &QAction::triggered, &owner, [&owner] { owner.toggleKeywords(); });
    owner.registerCommand(QStringLiteral("toggleKeywords:"), keywords);
    // The title given above is only a start; the setter replaces it at once if the pane is open.
    owner.setKeywordsMenuItem(keywords);
    view->addSeparator();
}

// A Clip menu, in front of the Window menu, for the commands on the selected clips.
void addClipItems(QMainWindow* window, MainWindowController& owner)
{
    QMenuBar* bar = window->menuBar();
    auto* clip = new QMenu(platform::tr("&Clip"), bar);
    clip->setObjectName(QStringLiteral("clipMenu"));
    // insertMenu places the new menu before the given action and does not take ownership; the menu
    // bar owns it as its parent.
    bar->insertMenu(menuNamed(window, "windowMenu")->menuAction(), clip);
    addItems(
        clip, owner,
        {{"openMovieViewerForClips:", "Play Clips", "playClipsMenuItem", QKeySequence(Qt::CTRL | Qt::Key_Y)},
         {"openDVMovieViewerForClips:", "Play DV Clips", "playDVClipsMenuItem"},
         {"openCompressedMovieViewerForClips:", "Play Compressed Clips", "playCompressedClipsMenuItem"},
         {"splitAtFront:", "Split Clip at Current Frame", "splitAtFrontMenuItem"},
         {},
         {"changeDateRecordedDates:", "Change Recording Date...", "changeDateRecordedMenuItem"},
         {},
         {"revealDVClipInFinder:", "Show DV Clip in File Manager", "revealDVClipMenuItem"},
         {"revealCompressedClipInFinder:", "Show Compressed Clip in File Manager",
          "revealCompressedClipMenuItem"}});
}

} // namespace

void addWindowCommandMenus(QMainWindow* window, MainWindowController& owner)
{
    addFileItems(window, owner);
    addEditItems(window, owner);
    addViewItems(window, owner);
    addClipItems(window, owner);
    // The zoom item is looked up, not created, and is skipped when absent.
    if (auto* zoom = window->menuBar()->findChild<QAction*>(QStringLiteral("zoomMenuItem")))
        owner.registerCommand(QStringLiteral("performZoom:"), zoom);
}

// --- Context menus

void MainWindowController::registerContextMenuItem(const QString& action, QAction* item)
{
    if (item)
        m_contextCommandItems.emplace_back(action, item);
}

// Lists the context menu items under their action names, which these items carry as object names.
// Items are appended without clearing the list, so a second call would enter them twice.
void MainWindowController::registerContextMenus()
{
    // The outline's menu: its items name their actions.
    if (auto* outline = dynamic_cast<RQSourceOutline*>(m_outline.get())) {
        if (RQVideoSourceOutlineView* view = outline->outlineView()) {
            for (QAction* item : view->defaultMenu()->actions())
                if (!item->isSeparator())
                    registerContextMenuItem(item->objectName(), item);
        }
    }
    // The clip matrices' shared menu; the matrix deletes its own selected
    // clips, so Delete Clip follows the matrix, not the window's rule.
    for (QAction* item : RQVideoClipMatrix::defaultMenu()->actions())
        if (!item->isSeparator() && item->objectName() != QLatin1String("delete:"))
            registerContextMenuItem(item->objectName(), item);
}

// --- Check marks and titles

void MainWindowController::setDisplayModeMenuItems(const std::vector<QAction*>& items)
{
    // Replaces the earlier list; items that are null later are skipped in updateMenuItemStates.
    m_displayModeMenuItems.assign(items.begin(), items.end());
    // A display mode chosen anywhere (the toolbar's switch too) moves the mark.
    m_displayModeMenuObserver = platform::NotificationCenter::defaultCenter().addObserver(
        PrefsValue::DidChangeNotification, [this](const platform::Notification& notice) {
            // The notice's value is the key of the changed preference, so changes to other
            // preferences are ignored.
            if (notice.value.toString() == PrefsKey::ClipDisplayMode)
                updateMenuItemStates();
        });
    // The observer hears only of later changes, so the present mode is marked here.
    updateMenuItemStates();
}

void MainWindowController::setKeywordsMenuItem(QAction* item)
{
    m_keywordsMenuItem = item;
    // Follows the collapse changes the split view reports, so the title is also right when
    // toggleKeywords did not cause them.
    if (auto* split = qobject_cast<RQCollapsibleSplitView*>(m_tapeKeywordSplitView.data()))
        connect(split, &RQCollapsibleSplitView::subviewCollapsedChanged, this,
                &MainWindowController::updateMenuItemStates);
    updateMenuItemStates();
}

// Looks the pane up by object name on each call, so no stored index can go stale. The result is -1
// without a split view, window or pane, and toggleKeywords stops on that.
int MainWindowController::keywordPaneIndex() const
{
    if (!m_tapeKeywordSplitView || !m_window)
        return -1;
    QWidget* pane = m_window->findChild<QWidget*>(QStringLiteral("keywordPanePlace"));
    return pane ? m_tapeKeywordSplitView->indexOf(pane) : -1;
}

bool MainWindowController::isKeywordPaneCollapsed() const
{
    const auto* split = qobject_cast<const RQCollapsibleSplitView*>(m_tapeKeywordSplitView.data());
    // Without a collapsible split view the pane counts as collapsed, which gives the title "Show
    // Keywords".
    return !split || split->isSubviewCollapsed(keywordPaneIndex());
}

// Reads the preference and the pane afresh and keeps no state, so it can be called at any time and
// repeatedly.
void MainWindowController::updateMenuItemStates()
{
    const QString mode = Prefs::sharedPrefs().clipDisplayMode();
    for (QAction* item : m_displayModeMenuItems) {
        if (!item)
            continue;
        const int tag = item->data().toInt();
        // In detail mode item 0 is unchecked and item 1 checked. setChecked does not emit
        // triggered, so setting a mark cannot run the command again.
        if (tag == 0)
            item->setChecked(mode == PrefsValue::IconDisplayMode);
        else if (tag == 1)
            item->setChecked(mode == PrefsValue::DetailDisplayMode);
    }
    if (m_keywordsMenuItem)
        m_keywordsMenuItem->setText(isKeywordPaneCollapsed() ? platform::tr("Show Keywords")
                                                             : platform::tr("Hide Keywords"));
}

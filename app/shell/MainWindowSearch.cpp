// The main window's toolbar, its search field and the search it runs.
#include "app/shell/MainWindowController.h"

#include "app/outline/RQOutline.h"
#include "app/shell/RQClipDisplayModeToolbarItem.h"
#include "app/shell/RQDebounceTimer.h"
#include "app/shell/RQMainToolbar.h"
#include "app/shell/RQSearchScope.h"
#include "app/shell/RQToolbarCustomizeDialog.h"
#include "app/shell/WBSearchTextField.h"
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/search/RQSearchCriteria.h"
#include "catalog/search/RQSmartClipGroup.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "catalog/support/Prefs.h"
#include "platform/Localization.h"

#include <QAction>
#include <QDebug>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

// Sets up the toolbar and turns the search field's text into a search of tapes or of the selected
// groups. Typing reaches searchClips after a delay, while clearing the field or changing the scope
// calls it directly. searchClips builds the criteria from the text, m_searchType and
// m_searchSubType and keeps them in m_currentSearchCriteria; empty text ends the search
// everywhere. setupToolbar has to run first, because the field belongs to the toolbar and a search
// without a field counts as one with empty text.
constexpr int searchDelayMsec = 500;

} // namespace

void MainWindowController::setupToolbar()
{
    // A timer handed in earlier through setSearchDebounceTimer is kept.
    if (!m_searchDebounce)
        m_searchDebounce = std::make_unique<RQDebounceTimer>();
    m_toolbar = std::make_unique<RQMainToolbar>(*this);
    // Needs the toolbar made just above, since searchField gives null without it.
    setupSearchFieldMenu();
    m_displayModeObserver = platform::NotificationCenter::defaultCenter().addObserver(
        PrefsValue::DidChangeNotification, [this](const platform::Notification& notice) {
            if (notice.value.toString() == PrefsKey::ClipDisplayMode && m_toolbar)
                m_toolbar->clipDisplayModeItem()->validate();
        });

    // The View menu shows or hides the toolbar and customises it; the Edit
    // menu's Find puts the keyboard into the search field.
    QMenuBar* menus = m_window->menuBar();
    // A menu that is not found is passed over, and the toolbar still works without its items.
    if (auto* view = menus->findChild<QMenu*>(QStringLiteral("viewMenu"))) {
        view->addSeparator();
        // Qt's own checkable action, which follows the toolbar's visibility by itself.
        view->addAction(m_toolbar->toolBar()->toggleViewAction());
        view->addAction(m_toolbar->customizeToolbarMenuItem());
    }
    if (auto* edit = menus->findChild<QMenu*>(QStringLiteral("editMenu"))) {
        edit->addSeparator();
        QAction* find = edit->addAction(platform::tr("Find…"));
        find->setObjectName(QStringLiteral("gotoSearchFieldMenuItem"));
        find->setShortcut(QKeySequence::Find);
        connect(find, &QAction::triggered, this, &MainWindowController::gotoSearchField);
    }
}

WBSearchTextField* MainWindowController::searchField() const
{
    return m_toolbar ? m_toolbar->searchField() : nullptr;
}

void MainWindowController::setSearchDebounceTimer(std::unique_ptr<RQDebounceTimer> timer)
{
    // Takes ownership and destroys the former timer. With null, controlTextDidChange does nothing
    // until setupToolbar makes a timer.
    m_searchDebounce = std::move(timer);
}

std::shared_ptr<RQClipSearchMatching> MainWindowController::currentSearchCriteria() const
{
    return m_currentSearchCriteria;
}

void MainWindowController::setSearchCriteria(const std::shared_ptr<RQSearchCriteria>& criteria)
{
    // Stores the criteria and searches nothing; null stands for no search.
    m_currentSearchCriteria = criteria;
}

void MainWindowController::setupSearchFieldMenu()
{
    WBSearchTextField* field = searchField();
    if (!field || !field->menu())
        return;
    // The items carry scope tags as data, so the stored type and subtype are turned into one tag
    // and only the checkable items equal to it get the mark.
    const int tag = RQSearchScope::normalized(m_searchType, m_searchSubType).tag();
    for (QAction* item : field->menu()->actions())
        if (item->isCheckable())
            item->setChecked(item->data().toInt() == tag);
    field->displayGraySearchScopeIfAppropriate(true);
}

void MainWindowController::controlTextDidChange()
{
    WBSearchTextField* field = searchField();
    if (!field || !m_searchDebounce)
        return;
    // Each change starts the wait of 500 ms again: letters typed at 0, 200 and 400 ms lead to one
    // search at about 900 ms.
    m_searchDebounce->restart(searchDelayMsec, [this] { searchClips(); });
    field->showCancelButton(!field->text().isEmpty());
}

void MainWindowController::searchClips(WBSearchTextField* sender)
{
    // A direct call replaces a waiting one; otherwise the same search would run again when the
    // delay ends.
    if (m_searchDebounce)
        m_searchDebounce->cancel();
    WBSearchTextField* field = searchField();
    const QString text = field ? field->text() : QString();
    if (text.isEmpty()) {
        setSearchCriteria(nullptr);
        endEverySearch();
        // The message view may still show "No clips match" from the last search, so the ordinary
        // view is chosen again once the search has ended.
        if (m_currentClipViewController == m_messageClipViewController.get())
            chooseAndSetupCurrentClipViewController();
    } else {
        auto criteria = std::make_shared<RQSearchCriteria>();
        criteria->setSearchString(text);
        const RQSearchScope scope{m_searchType, m_searchSubType};
        // Unless the scope covers all fields, the subtype is the one key searched.
        if (!scope.searchesAllFields())
            criteria->setSearchKeys({m_searchSubType});
        // Stored before the outline selection changes, so currentSearchCriteria already gives the
        // new criteria during that change.
        setSearchCriteria(criteria);

        const auto tapeGroup = selectedVideoSourceGroup();
        // Tapes are searched as a set when the top tapes row or a tape group is selected or the
        // scope asks for all tapes. Otherwise the selected containers filter their own clips.
        if (isTopLevelTapesSelected() || tapeGroup || scope.searchesAllTapes()) {
            RQMasterCatalog::VideoSourceList tapes;
            if (isTopLevelTapesSelected() || scope.searchesAllTapes()) {
                for (const auto& tape : m_masterCatalog->allVideoTapes())
                    tapes.push_back(tape);
            } else {
                // tapeGroup cannot be null here: with the other two conditions false, it alone let
                // the code in.
                tapes = tapeGroup->videoSources();
            }
            selectAndDisplayTapes(m_masterCatalog->searchTapes(tapes, criteria));
        } else if (!isTopLevelGroupsSelected()) {
            // With "Groups" selected the criteria wait for the groups selected later.
            for (const auto& container : selectedVideoClipContainers())
                container->searchClipsUsingSearchCriteria(criteria);
        }
    }
    updateClipView();
    // Selects the text so that the next typing replaces it. The delayed search passes no sender,
    // so it leaves the cursor alone while the user types.
    if (sender)
        sender->selectAll();
}

// Goes over the whole catalog and not just the selection, because an earlier search may have
// reached tapes or groups that are no longer selected.
void MainWindowController::endEverySearch()
{
    for (const auto& tape : m_masterCatalog->videoSources())
        tape->clearSearchCriteria();
    // The list mixes group types, and the clearing method is called on the two concrete types
    // found by the casts; other groups are passed over.
    for (const auto& group : m_masterCatalog->nonTapeClipGroups()) {
        if (auto clipGroup = std::dynamic_pointer_cast<RQClipGroup>(group))
            clipGroup->clearSearchCriteria();
        else if (auto smartGroup = std::dynamic_pointer_cast<RQSmartClipGroup>(group))
            smartGroup->clearSearchCriteria();
    }
}

void MainWindowController::selectAndDisplayTapes(const std::vector<std::shared_ptr<RQVideoSource>>& tapes)
{
    // Without a match the outline keeps its selection and only the message appears.
    if (tapes.empty()) {
        displayMessageViewerWithMessage(platform::tr("No clips match your search criteria"));
        return;
    }
    std::vector<int> rows;
    for (const auto& tape : tapes) {
        // A tape without an outline row is logged and left out; the others are still selected.
        const int row = findRowForOutlineItem(tape);
        if (row >= 0)
            rows.push_back(row);
        else
            qInfo().noquote() << QStringLiteral("_selectAndDisplayTapes: could not find row for tape '%1'")
                                     .arg(tape->name());
    }
    if (m_outline && !rows.empty()) {
        // The first tape's row alone, even when it was selected before, then the others.
        m_outline->deselectAll();
        // The flag says whether to extend the selection. Rows 4, 7 and 9 give 4 alone, then 7 and
        // 9 added, with row 4 scrolled into view.
        m_outline->selectRow(rows.front(), false);
        for (size_t i = 1; i < rows.size(); ++i)
            m_outline->selectRow(rows[i], true);
        m_outline->scrollRowToVisible(rows.front());
    }
    // An earlier search without matches may have left the message view up, so the clip view is
    // brought back.
    if (m_currentClipViewController == m_messageClipViewController.get())
        chooseAndSetupCurrentClipViewController();
}

void MainWindowController::clearSearchField()
{
    if (WBSearchTextField* field = searchField()) {
        field->clear();
        field->showCancelButton(false);
    }
    // Searches at once with the now empty text, which ends the search without waiting for the
    // delay.
    searchClips();
}

void MainWindowController::changedSearchType(QAction* item)
{
    if (!item)
        return;
    // The marks exclude each other by hand: all checkable items of the menu are cleared before the
    // chosen one is set.
    if (QMenu* menu = qobject_cast<QMenu*>(item->parent())) {
        for (QAction* other : menu->actions())
            if (other->isCheckable())
                other->setChecked(false);
    }
    item->setChecked(true);
    // The new scope is derived from the present one and the chosen tag, so both stored values must
    // still be the old ones here.
    const RQSearchScope scope =
        RQSearchScope{m_searchType, m_searchSubType}.choosingTag(item->data().toInt());
    m_searchType = scope.type;
    m_searchSubType = scope.subType;
    Prefs::sharedPrefs().setSearchType(m_searchType, m_searchSubType);
    if (WBSearchTextField* field = searchField())
        field->displayGraySearchScopeIfAppropriate(true);
    // The text has not changed but its scope has, so the search runs again.
    searchClips();
}

void MainWindowController::gotoSearchField()
{
    // The user can take the search item off the toolbar; the command then does nothing.
    if (m_toolbar && m_toolbar->isShowingItem(RQMainToolbar::SearchItem))
        m_toolbar->searchField()->selectText();
}

void MainWindowController::customizeToolbar()
{
    if (!m_toolbar || !m_window)
        return;
    // A dialog that is still open is left as it is, so there is one at a time.
    if (m_window->findChild<RQToolbarCustomizeDialog*>())
        return;
    auto* dialog = new RQToolbarCustomizeDialog(m_toolbar->itemIdentifiers(), m_window);
    // Deletion on close also lets the check above find no dialog the next time.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // open() below returns at once, so this runs later and tests the toolbar again.
        if (m_toolbar)
            m_toolbar->setItemIdentifiers(dialog->itemIdentifiers());
    });
    dialog->open();
}

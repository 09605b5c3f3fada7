// The toolbar and its search field in the application as it is assembled:
// typing filters the clip area, the search menu chooses scope and field, and
// the toolbar's arrangement is customised and survives a restart.
#include "app/cliparea/MultiVideoClipViewController.h"
#include "app/cliparea/RQMessageClipViewController.h"
#include "app/cliparea/RQVideoClipMatrix.h"
#include "app/cliparea/SingleContainerVideoClipViewController.h"
#include "app/shell/RQClipDisplayModeToolbarItem.h"
#include "app/shell/RQDebounceTimer.h"
#include "app/shell/RQMainToolbar.h"
#include "app/shell/RQToolbarClipViewMatrix.h"
#include "app/shell/RQToolbarCustomizeDialog.h"
#include "app/shell/WBSearchTextField.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "tests/app/AssembledApplication.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>

#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so it stands in the global namespace
// beside QString and not in the unnamed namespace below. A failed comparison then shows readable
// text, and the quotes keep an empty string visible as "".
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// The container printer calls this for each inner list of a std::vector<QStringList>, so a failed
// clip area check prints one bracketed list per section. Elements are not quoted: a name that
// contains ", " would read as two names.
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace {

// The search field's delay, fired by the test.
class ManualDebounce : public RQDebounceTimer {
public:
    // No clock is started. Each call replaces the action that was waiting, so after several keys
    // only the latest one is left to run, while restarts tells how many calls there were.
    void restart(int msec, std::function<void()> action) override
    {
        ++restarts;
        lastDelay = msec;
        pending = std::move(action);
    }
    void cancel() override { pending = nullptr; }
    bool isPending() const override { return pending != nullptr; }
    void fire()
    {
        // The action is taken out before it runs, so isPending() is already false inside it and an
        // action that calls restart() leaves its new one waiting. With nothing pending, fire()
        // does nothing.
        auto action = std::move(pending);
        // A moved-from std::function is valid but its content is unspecified. Only the explicit
        // null makes isPending() dependable here.
        pending = nullptr;
        if (action)
            action();
    }
    // Counts from the moment this timer was installed. The fixture's restart() installs a fresh
    // one, which begins again at 0.
    int restarts = 0;
    int lastDelay = 0;
    std::function<void()> pending;
};

// Fixture for an application whose search waits on a timer that the test fires by hand. Typing
// leaves a search pending, fireSearch() runs it, and the shown names or message tell the outcome.
// The toolbar arrangement and the search type live in the user defaults, which outlast each
// application, so both ends of a test reset them.
class ToolbarAndSearchTest : public AssembledApplicationTest {
protected:
    void SetUp() override
    {
        // Must come before the base SetUp() launches the application, because the window takes its
        // arrangement and search type from these stored values at launch.
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(RQMainToolbar::AutosaveKey);
        Prefs::sharedPrefs().setSearchType(PrefsValue::SelectionSearch, PrefsValue::AllFieldsSubType);
        AssembledApplicationTest::SetUp();
        // Needs the window that the base SetUp() has just made.
        installManualDebounce();
    }
    void TearDown() override
    {
        // The application goes first and the defaults are reset after it, so that a value stored
        // on its way out would be cleared as well.
        AssembledApplicationTest::TearDown();
        platform::UserDefaults::standardUserDefaults().removeObjectForKey(RQMainToolbar::AutosaveKey);
        Prefs::sharedPrefs().setSearchType(PrefsValue::SelectionSearch, PrefsValue::AllFieldsSubType);
    }
    void installManualDebounce()
    {
        auto timer = std::make_unique<ManualDebounce>();
        // The raw pointer is taken before the move, since the window owns the timer afterwards. It
        // is good only as long as that window keeps this timer.
        debounce = timer.get();
        window->setSearchDebounceTimer(std::move(timer));
    }
    // Quits the assembled application and launches it anew over the same catalog.
    void restart()
    {
        endPass();
        // The old assembly is destroyed before the new one is built, so that the two do not exist
        // side by side. Until they are assigned again below, window and debounce point to objects
        // of the old one and must not be used.
        assembly.reset();
        endPass();
        assembly = std::make_unique<RQApplicationAssembly>();
        assembly->finishLaunching();
        window = assembly->mainWindowController();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(window, nullptr);
        window->mainWindow()->activateWindow();
        endPass();
        // The new window knows nothing of the earlier manual timer. Without this call fireSearch()
        // would follow a pointer into the old window.
        installManualDebounce();
    }

    // With no group given the tape goes to the ungrouped one, the group the outline test selects.
    // Clips are added once the tape is in its group, and endPass() runs before the return, so
    // callers can select the tape at once.
    std::shared_ptr<RQVideoTape> makeTape(const QString& name, const QStringList& clipNames,
                                          std::shared_ptr<RQVideoSourceGroup> group = nullptr)
    {
        auto tape = RQVideoTape::create();
        catalog()->setupNewVideoSource(tape, name);
        catalog()->addToVideoSourceCache(tape);
        (group ? group : catalog()->ungroupedVideoSourceGroup())->addToVideoSources(tape);
        for (const QString& clipName : clipNames) {
            auto clip = RQVideoClip::create();
            clip->setName(clipName);
            tape->addToClips(clip);
        }
        endPass();
        return tape;
    }
    // Asked of the window on every call, so it is still right after restart() has replaced the
    // window. A pointer kept by a test would not be.
    WBSearchTextField* field() const { return window->searchField(); }
    QToolBar* toolBar() const { return window->mainToolbar()->toolBar(); }
    void typeInSearchField(const QString& text)
    {
        field()->setFocus();
        // Sends one key at a time, so the search delay starts over for each character. The search
        // itself is still pending on return: fireSearch() or the Return key has to follow.
        QTest::keyClicks(field(), text);
        endPass();
    }
    void fireSearch()
    {
        debounce->fire();
        endPass();
    }
    // The names of the clips the clip area shows, section by section, sorted.
    std::vector<QStringList> shownClipNames() const
    {
        // One list per section, in section order. The result is empty when something other than
        // the clip browser is shown, such as the message view, and that differs from a browser
        // with one section without clips, which gives one empty list.
        std::vector<QStringList> shown;
        auto* browser = dynamic_cast<MultiVideoClipViewController*>(window->currentClipViewController());
        if (!browser)
            return shown;
        for (const auto* section : browser->activeSections()) {
            QStringList names;
            for (const auto& clip : section->imageMatrix()->videoClips())
                names << clip->name();
            // Sorted so that the checks do not depend on the order of clips within a section. The
            // order of the sections themselves is kept and does count.
            names.sort();
            shown.push_back(names);
        }
        return shown;
    }
    QString shownMessage() const
    {
        // Gives a null string when the message view is not the one shown, so comparing with
        // QString() also serves to check that no message is up.
        auto* viewer = dynamic_cast<RQMessageClipViewController*>(window->currentClipViewController());
        return viewer ? viewer->message() : QString();
    }
    QAction* searchMenuItemWithTag(int tag) const
    {
        // The checkable test matters for tag 0: toInt() yields 0 for an action without data, so a
        // plain menu item could otherwise pass for it. An unknown tag gives nullptr, which the
        // callers do not expect.
        for (QAction* item : field()->menu()->actions())
            if (item->isCheckable() && item->data().toInt() == tag)
                return item;
        return nullptr;
    }
    QStringList toolbarItemNames() const
    {
        // Separators become "|". A flexible space has no object name and so shows up as an empty
        // string, as in the default arrangement checked below.
        QStringList names;
        for (QAction* item : toolBar()->actions())
            names << (item->isSeparator() ? QStringLiteral("|") : item->objectName());
        return names;
    }

    // Owned by the window; replaced whenever installManualDebounce() runs.
    ManualDebounce* debounce = nullptr;
};

TEST_F(ToolbarAndSearchTest, TypingRunsOneSearchAfterTheLastKeyAndFiltersTheSelectedTape)
{
    const auto tape =
        makeTape(QStringLiteral("Summer"),
                 {QStringLiteral("Beach day"), QStringLiteral("Birthday"), QStringLiteral("Garden")});
    window->selectItemInOutline(tape);
    endPass();
    ASSERT_EQ(shownClipNames(), (std::vector<QStringList>{{"Beach day", "Birthday", "Garden"}}));

    typeInSearchField(QStringLiteral("bea"));
    // "bea" is three keys, hence three restarts, yet only the last action is still waiting.
    EXPECT_EQ(debounce->restarts, 3) << "every key starts the delay over";
    EXPECT_EQ(debounce->lastDelay, 500);
    EXPECT_TRUE(field()->isShowingCancelButton());
    EXPECT_EQ(shownClipNames(), (std::vector<QStringList>{{"Beach day", "Birthday", "Garden"}}))
        << "nothing is searched before the delay ends";

    fireSearch();
    EXPECT_FALSE(debounce->isPending());
    EXPECT_EQ(shownClipNames(), (std::vector<QStringList>{{"Beach day"}}));
    auto* browser = dynamic_cast<MultiVideoClipViewController*>(window->currentClipViewController());
    ASSERT_TRUE(browser && browser->activeSections().size() == 1);
    // The title is matched only in part: the count of 1 is the number of clips left by the search,
    // not the three on the tape, and whatever follows "clips" is left open.
    EXPECT_TRUE(browser->activeSections()[0]->titleForContainer().contains(
        QStringLiteral("Summer (1 matching clips")))
        << browser->activeSections()[0]->titleForContainer().toStdString();

    // Deleting the text ends the search and hides the cancel button.
    field()->selectAll();
    // With all the text selected one Backspace empties the field. The cancel button goes at that
    // key, while the full list returns only when the delay has ended.
    QTest::keyClick(field(), Qt::Key_Backspace);
    EXPECT_FALSE(field()->isShowingCancelButton());
    fireSearch();
    EXPECT_EQ(shownClipNames(), (std::vector<QStringList>{{"Beach day", "Birthday", "Garden"}}));
    // An empty field leaves no criteria at all, rather than criteria with an empty text.
    EXPECT_EQ(window->currentSearchCriteria(), nullptr);
}

TEST_F(ToolbarAndSearchTest, ASelectionSearchAppliesToTapesSelectedLaterAndReturnSearchesAtOnce)
{
    const auto first =
        makeTape(QStringLiteral("Summer"), {QStringLiteral("Beach day"), QStringLiteral("Garden")});
    const auto second =
        makeTape(QStringLiteral("Winter"), {QStringLiteral("Ski"), QStringLiteral("Beach walk")});
    window->selectItemInOutline(first);
    endPass();
    typeInSearchField(QStringLiteral("beach"));
    // fireSearch() is not called here. The results below can only come from the Return key, which
    // must also drop the delayed action or the same search would run a second time.
    QTest::keyClick(field(), Qt::Key_Return);
    endPass();
    EXPECT_FALSE(debounce->isPending()) << "Return searches now";
    // The text stays selected, so that the next typing replaces it.
    EXPECT_EQ(field()->selectedText(), QStringLiteral("beach"));
    EXPECT_EQ(shownClipNames(), (std::vector<QStringList>{{"Beach day"}}));

    window->selectItemInOutline(second);
    endPass();
    // Nothing was typed after the second tape was selected. Of its two clips "Ski" is left out, so
    // the earlier search was applied to the new selection.
    EXPECT_EQ(shownClipNames(), (std::vector<QStringList>{{"Beach walk"}}));
}

TEST_F(ToolbarAndSearchTest, AnAllTapesSearchSelectsTheMatchingTapesAloneOrSaysNothingMatches)
{
    const auto summer =
        makeTape(QStringLiteral("Summer"), {QStringLiteral("Beach day"), QStringLiteral("Garden")});
    const auto winter = makeTape(QStringLiteral("Winter"), {QStringLiteral("Ski")});
    const auto spring = makeTape(QStringLiteral("Spring"), {QStringLiteral("Beach walk")});
    // Summer and Winter selected, Summer first: Summer's row must end up
    // with Spring's and without Winter's.
    window->selectItemInOutline(summer);
    // Passing true adds Winter's row to the selection and keeps Summer's.
    window->outline()->selectRow(window->outline()->rowForItem(winter), true);
    endPass();
    searchMenuItemWithTag(1)->trigger(); // names in all tapes
    endPass();
    EXPECT_EQ(window->searchType(), PrefsValue::AllTapesSearch);
    EXPECT_EQ(window->searchSubType(), PrefsValue::NameSubType);
    // The choice is stored in the preferences too, not just held by the window.
    EXPECT_EQ(Prefs::sharedPrefs().searchSubType(), PrefsValue::NameSubType);
    // Scope and field form one set of marks over both ranges of tags, 0 to 3 and 10 to 13. Only
    // the chosen tag 1 may be checked, so the mark set at launch has to go.
    for (int tag : {0, 1, 2, 3, 10, 11, 12, 13})
        EXPECT_EQ(searchMenuItemWithTag(tag)->isChecked(), tag == 1) << tag;
    EXPECT_EQ(field()->placeholderText(), QStringLiteral("Search Names in All Tapes"));

    typeInSearchField(QStringLiteral("beach"));
    fireSearch();
    const auto selected = window->selectedVideoClipContainers();
    // A size of two together with both tapes found means exactly Summer and Spring, whatever their
    // order. Winter has lost its selection because "Ski" does not match.
    EXPECT_EQ(selected.size(), 2u);
    EXPECT_NE(std::find(selected.begin(), selected.end(), summer), selected.end());
    EXPECT_NE(std::find(selected.begin(), selected.end(), spring), selected.end());
    EXPECT_EQ(shownClipNames(), (std::vector<QStringList>{{"Beach day"}, {"Beach walk"}}));

    field()->selectAll();
    // The first key replaces the selected text, so the search is for "volcano" alone, which no
    // clip of the three tapes has in its name.
    QTest::keyClicks(field(), QStringLiteral("volcano"));
    fireSearch();
    EXPECT_EQ(shownMessage(), QStringLiteral("No clips match your search criteria"));

    // The cancel button empties the field and brings the clip area back.
    ASSERT_TRUE(field()->isShowingCancelButton());
    field()->cancelButton()->trigger();
    endPass();
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_EQ(shownMessage(), QString());
    EXPECT_EQ(window->currentSearchCriteria(), nullptr);
    // Asked of the tape itself, because cleared criteria in the window do not show that the tape
    // has stopped filtering its clips.
    EXPECT_FALSE(summer->isCurrentlySearchingClips());
}

TEST_F(ToolbarAndSearchTest, ASelectionSearchOnATapeGroupSelectsItsMatchingTapesOnly)
{
    const auto inGroup = makeTape(QStringLiteral("Summer"), {QStringLiteral("Beach day")});
    makeTape(QStringLiteral("Spare"), {QStringLiteral("Garden")});
    // Winter has a matching clip but lies in another group, so it would appear if the search went
    // beyond the selected group. Spare is the opposite case: in the group, without a match.
    makeTape(QStringLiteral("Winter"), {QStringLiteral("Beach walk")},
             catalog()->createNewVideoSourceGroup());
    // The user opens "Tapes" and clicks the tape group.
    window->outline()->expandItem(RQOutlineTopLevelItem::tapes());
    window->selectItemInOutline(catalog()->ungroupedVideoSourceGroup());
    endPass();
    // Makes sure the group alone is selected before typing; with another selection the search
    // below would cover something else.
    ASSERT_EQ(window->singleSelectedObjectInOutline(), catalog()->ungroupedVideoSourceGroup());
    typeInSearchField(QStringLiteral("beach"));
    fireSearch();
    EXPECT_EQ(window->selectedVideoClipContainers(), RQVideoClipContainerList{inGroup});
    EXPECT_EQ(shownClipNames(), (std::vector<QStringList>{{"Beach day"}}));
}

TEST_F(ToolbarAndSearchTest, TheScopeButtonStartsEditingAndPopsUpTheMenuBelowTheField)
{
    field()->setText(QStringLiteral("beach"));
    // The call returns with the menu still open, so the checks that follow look at the live popup.
    field()->scopeButton()->trigger();
    QMenu* menu = field()->menu();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), field());
    EXPECT_EQ(field()->selectedText(), QStringLiteral("beach"));
    // The field's lower left corner in screen coordinates, the ones in which a popup reports its
    // geometry. The menu may start at or below this height and up to 10 pixels to either side.
    const QPoint below = field()->mapToGlobal(QPoint(0, field()->height()));
    EXPECT_GE(menu->geometry().top(), below.y());
    EXPECT_NEAR(menu->geometry().left(), below.x(), 10);
    // An open popup would keep grabbing mouse and keyboard input.
    menu->hide();
}

TEST_F(ToolbarAndSearchTest, AnUnknownStoredFieldIsSearchedAsAllFields)
{
    makeTape(QStringLiteral("Summer"), {QStringLiteral("Beach day"), QStringLiteral("Garden")});
    // Written straight to the user defaults, since the menu offers no such value. It is read at
    // the launch in restart(), and the search type stays the selection search that SetUp() stored.
    platform::UserDefaults::standardUserDefaults().setString(QStringLiteral("colour"),
                                                             PrefsKey::SearchSubType);
    restart();
    EXPECT_EQ(window->searchSubType(), PrefsValue::AllFieldsSubType);
    EXPECT_TRUE(searchMenuItemWithTag(10)->isChecked());
    // The field's hint repeats the text of the checked menu item, without the blanks that may
    // surround it in the menu.
    EXPECT_EQ(field()->placeholderText(), searchMenuItemWithTag(10)->text().trimmed());

    window->selectItemInOutline(tapeNamed(QStringLiteral("Summer")));
    endPass();
    typeInSearchField(QStringLiteral("garden"));
    fireSearch();
    // "garden" finds "Garden" by its name: the unknown field did not narrow the search to nothing,
    // and case does not matter.
    EXPECT_EQ(shownClipNames(), (std::vector<QStringList>{{"Garden"}}));
}

TEST_F(ToolbarAndSearchTest, ToolbarItemsFollowTheCommandRulesAndTheDisplayModeSwitchSetsTheMode)
{
    // This is the default arrangement, as SetUp() removed any stored one. The empty string between
    // the burn and search items is the flexible space.
    EXPECT_EQ(toolbarItemNames(),
              (QStringList{RQMainToolbar::CaptureItem, RQMainToolbar::ImportItem, RQMainToolbar::CompressItem,
                           RQMainToolbar::ExportItem, "|", RQMainToolbar::KeywordsItem,
                           RQMainToolbar::BurnDiscItem, QString(), RQMainToolbar::SearchItem, "|",
                           RQMainToolbar::ClipDisplayModeItem, RQMainToolbar::InspectorItem}));
    EXPECT_EQ(toolBar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QAction* import = window->mainToolbar()->itemForItemIdentifier(RQMainToolbar::ImportItem);
    window->outline()->deselectAll();
    endPass();
    EXPECT_FALSE(import->isEnabled()) << "no tape selected";
    window->selectItemInOutline(makeTape(QStringLiteral("Summer"), {QStringLiteral("Garden")}));
    endPass();
    EXPECT_TRUE(import->isEnabled());
    // The Keywords item shows and hides the keyword pane, clicked in the toolbar.
    const bool collapsed = window->isKeywordPaneCollapsed();
    QAction* keywords = window->mainToolbar()->itemForItemIdentifier(RQMainToolbar::KeywordsItem);
    QTest::mouseClick(toolBar()->widgetForAction(keywords), Qt::LeftButton);
    endPass();
    // Compared with the state before the click, so the test does not depend on how the pane was at
    // launch.
    EXPECT_EQ(window->isKeywordPaneCollapsed(), !collapsed);

    // Starts from the icon mode, tag 0, so that the click on tag 1 is a real change.
    Prefs::sharedPrefs().setClipDisplayMode(PrefsValue::IconDisplayMode);
    endPass();
    RQToolbarClipViewMatrix* matrix = window->mainToolbar()->clipDisplayModeItem()->matrix();
    EXPECT_EQ(matrix->selectedTag(), 0);
    QTest::mouseClick(matrix->cellWithTag(1), Qt::LeftButton);
    endPass();
    EXPECT_EQ(Prefs::sharedPrefs().clipDisplayMode(), PrefsValue::DetailDisplayMode);
    // A change from elsewhere shows in the switch.
    Prefs::sharedPrefs().setClipDisplayMode(PrefsValue::IconDisplayMode);
    endPass();
    EXPECT_EQ(matrix->selectedTag(), 0);
}

TEST_F(ToolbarAndSearchTest, TheCustomisedToolbarSurvivesARestartAndFindFollowsTheSearchItem)
{
    pressKeys(QKeySequence::Find);
    EXPECT_EQ(QApplication::focusWidget(), field());
    // Takes the focus away from the field. Otherwise the later check that Find does not reach it
    // would start with the field already focused.
    mainWindow()->setFocus();

    QMenu* view = mainWindow()->menuBar()->findChild<QMenu*>(QStringLiteral("viewMenu"));
    QAction* customize = nullptr;
    for (QAction* item : view->actions())
        if (item->text() == QStringLiteral("Customize Toolbar…"))
            customize = item;
    ASSERT_NE(customize, nullptr);
    customize->trigger();
    endPass();
    auto* dialog = mainWindow()->findChild<RQToolbarCustomizeDialog*>();
    ASSERT_TRUE(dialog && dialog->isVisible());

    // Take out the search item and the burn item, put Print first.
    QListWidget* current = dialog->currentList();
    // Gives -1 when the identifier is not listed; setCurrentRow(-1) then leaves no current row.
    const auto rowOf = [](QListWidget* list, const QString& identifier) {
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->data(Qt::UserRole).toString() == identifier)
                return row;
        return -1;
    };
    for (const QString& gone : {RQMainToolbar::SearchItem, RQMainToolbar::BurnDiscItem}) {
        // Looked up anew in each round, because removing an item moves the rows below it up.
        current->setCurrentRow(rowOf(current, gone));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("removeButton")), Qt::LeftButton);
    }
    // With Capture at row 0 as the current row, Print is inserted at row 0 in front of it. One
    // step down then puts it at row 1, between Capture and Import.
    current->setCurrentRow(0);
    dialog->availableList()->setCurrentRow(rowOf(dialog->availableList(), RQMainToolbar::PrintItem));
    auto* add = dialog->findChild<QPushButton*>(QStringLiteral("addButton"));
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_FALSE(add->isEnabled()) << "the print item is there once";
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("moveDownButton")), Qt::LeftButton);
    // The twelve default items less Search and Burn, plus Print, make eleven. The separator is
    // listed twice, so the rule that stops a second Print does not apply to it.
    const QStringList chosen = {
        RQMainToolbar::CaptureItem,         RQMainToolbar::PrintItem,         RQMainToolbar::ImportItem,
        RQMainToolbar::CompressItem,        RQMainToolbar::ExportItem,        RQMainToolbar::SeparatorItem,
        RQMainToolbar::KeywordsItem,        RQMainToolbar::FlexibleSpaceItem, RQMainToolbar::SeparatorItem,
        RQMainToolbar::ClipDisplayModeItem, RQMainToolbar::InspectorItem};
    EXPECT_EQ(dialog->itemIdentifiers(), chosen);
    dialog->accept();
    endPass();
    EXPECT_EQ(window->mainToolbar()->itemIdentifiers(), chosen);
    EXPECT_FALSE(toolBar()->actions().contains(
        window->mainToolbar()->itemForItemIdentifier(RQMainToolbar::SearchItem)));

    // Without the search item Find does nothing.
    pressKeys(QKeySequence::Find);
    EXPECT_NE(QApplication::focusWidget(), field());

    restart();
    EXPECT_EQ(window->mainToolbar()->itemIdentifiers(), chosen);
    // Looks at the toolbar's real actions, not just the list of identifiers. value(1) gives a null
    // pointer instead of failing an assertion if the toolbar is too short.
    EXPECT_EQ(toolBar()->actions().value(1),
              window->mainToolbar()->itemForItemIdentifier(RQMainToolbar::PrintItem));
}

TEST_F(ToolbarAndSearchTest, AStoredArrangementWithUnknownItemsKeepsTheKnownOnes)
{
    // Four stored entries become two: the unknown identifier and the second Inspector are dropped.
    // The others keep their order, and no default items are filled in.
    platform::UserDefaults::standardUserDefaults().setObject(
        QStringList{QStringLiteral("Colour TBItem Identifier"), RQMainToolbar::InspectorItem,
                    RQMainToolbar::InspectorItem, RQMainToolbar::SearchItem},
        RQMainToolbar::AutosaveKey);
    restart();
    EXPECT_EQ(toolbarItemNames(), (QStringList{RQMainToolbar::InspectorItem, RQMainToolbar::SearchItem}));
}

} // namespace

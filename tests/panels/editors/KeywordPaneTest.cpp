/*
 * Drives the keyword pane of the main window: ticking keywords for selected clips, creating,
 * deleting and dragging keywords, and finding tagged clips again through a smart group. The
 * fixture gives each test the same small keyword tree and two clips without keywords. Tests act
 * through the pane's outlets or its outline model, then read the outcome from the keyword handler,
 * the clips or the pane itself. A tick is held by the pane until Assign is clicked, so the order
 * is select, tick, assign.
 */
#include "catalog/keywords/RQKeywordHandler.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/search/RQKeywordCondition.h"
#include "catalog/search/RQOrCondition.h"
#include "catalog/search/RQSmartClipGroup.h"
#include "panels/editors/RQKeywordController.h"
#include "panels/editors/RQKeywordOutlineModel.h"
#include "panels/editors/RQSingleConditionController.h"
#include "panels/editors/RQSmartGroupEditController.h"
#include "platform/UndoManager.h"
#include "tests/panels/PanelsFixture.h"
#include "widgets/RQPrivateDragData.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeView>

namespace {

using Checkbox = RQKeywordController::Checkbox;

class KeywordPaneTest : public PanelsFixture {
protected:
    void SetUp() override
    {
        // Each test's catalog gets its own keyword store.
        RQKeywordHandler::invalidateSharedKeywordHandler();
        // The shared handler is dropped before the base set-up runs, so the pane installed below
        // cannot pick up keywords left by an earlier test.
        PanelsFixture::SetUp();
        pane = RQKeywordController::installInMainWindow(*mainWindow);
        // A fatal failure inside SetUp() makes GoogleTest skip the test body, so the tests can use
        // pane and handler without checking them again.
        ASSERT_TRUE(pane);
        rqtest::endPass();
        handler = pane->keywordHandler();
        ASSERT_TRUE(handler);
        // The loop runs over a copy of the root list, because removing a root changes the list
        // that the handler holds.
        for (const auto& root : RQKeyword::List(handler->rootKeywords()))
            handler->removeFromKeywords(root);
        // Places > (Beach, City); People
        places = RQKeyword::create(QStringLiteral("Places"));
        beach = RQKeyword::create(QStringLiteral("Beach"));
        city = RQKeyword::create(QStringLiteral("City"));
        people = RQKeyword::create(QStringLiteral("People"));
        handler->addToKeywords(places);
        handler->addToKeywords(people);
        // The order of these two calls fixes the child rows: Beach is 0 and City is 1. The sibling
        // and drop tests count on it.
        places->addToChildKeywords(beach);
        places->addToChildKeywords(city);
        tape = addTape(QStringLiteral("Trip"));
        for (int i = 0; i < 2; ++i) {
            auto clip = RQVideoClip::create();
            tape->addToClips(clip);
            clips.push_back(clip);
        }
        rqtest::endPass();
    }
    void select(const RQVideoClipList& selection)
    {
        // The pane takes its check boxes from the window's clip selection, so every test changes
        // the selection through this helper, which also ends the pass before anything is read.
        mainWindow->setSelectedVideoClips(selection, mainWindow->currentClipViewController());
        rqtest::endPass();
    }
    void selectKeyword(const RQKeyword::Ptr& keyword) { pane->selectItemInOutline(keyword); }
    // The names come in the handler's order, so comparing this list with an expected one checks
    // the order of the roots as well as their names.
    QStringList rootNames() const
    {
        QStringList names;
        for (const auto& keyword : handler->rootKeywords())
            names << keyword->name();
        return names;
    }

    // The fixture only keeps this pointer and does not delete the pane.
    RQKeywordController* pane = nullptr;
    std::shared_ptr<RQKeywordHandler> handler;
    RQKeyword::Ptr places, beach, city, people;
    std::shared_ptr<RQVideoTape> tape;
    RQVideoClipList clips;
};

TEST_F(KeywordPaneTest, CheckBoxesShowWhatTheSelectedClipsCarry)
{
    // Clips take keywords by id, not by object. Only the first clip gets one, which lets the table
    // below tell the clips apart.
    clips[0]->addToKeywords(beach->globallyUniqueId());
    rqtest::endPass();
    struct Case {
        RQVideoClipList selection;
        Checkbox places, beach, city, people;
    };
    // Mixed arises in two ways. With one clip selected, Places is Mixed because one of its two
    // children is on. With both selected, Beach itself is Mixed because one clip of two carries
    // it. An empty selection turns every box off.
    const Case cases[] = {
        {{}, Checkbox::Off, Checkbox::Off, Checkbox::Off, Checkbox::Off},
        {{clips[0]}, Checkbox::Mixed, Checkbox::On, Checkbox::Off, Checkbox::Off},
        {clips, Checkbox::Mixed, Checkbox::Mixed, Checkbox::Off, Checkbox::Off},
    };
    for (const Case& c : cases) {
        select(c.selection);
        EXPECT_EQ(pane->checkboxValueForKeyword(*places), c.places);
        EXPECT_EQ(pane->checkboxValueForKeyword(*beach), c.beach);
        EXPECT_EQ(pane->checkboxValueForKeyword(*city), c.city);
        EXPECT_EQ(pane->checkboxValueForKeyword(*people), c.people);
    }
    EXPECT_EQ(pane->outlets().numberSelectedTF->text(), QStringLiteral("2 selected video clips"));
    // A parent carried by every clip, with none of its children: off.
    select({});
    // The selection was emptied just above, so the later select(clips) is a real change of
    // selection and the check does not depend on the pane following edits to clips that stay
    // selected.
    clips[0]->removeFromKeywords(beach->globallyUniqueId());
    for (const auto& clip : clips)
        clip->addToKeywords(places->globallyUniqueId());
    rqtest::endPass();
    select(clips);
    // A parent's box follows its children: Beach and City are off for both clips, so Places is off
    // although both clips carry it.
    EXPECT_EQ(pane->checkboxValueForKeyword(*places), Checkbox::Off);
}

TEST_F(KeywordPaneTest, TickingIsPendingUntilAssignAndASelectionChangeDropsIt)
{
    RQKeywordOutlineModel* model = pane->model();
    // Nothing selected: ticking leaves Assign disabled.
    model->setData(model->indexForKeyword(people, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_FALSE(pane->outlets().assignButton->isEnabled());

    select(clips);
    EXPECT_FALSE(pane->hasPendingAssignments());
    // Ticking a parent ticks its children too, which is why City, never touched here, reads On in
    // the next check. The clips stay unchanged until Assign.
    model->setData(model->indexForKeyword(places, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(pane->checkboxValueForKeyword(*city), Checkbox::On);
    EXPECT_FALSE(clips[0]->hasKeywords());
    // Narrowing the selection from two clips to one is enough to drop the pending tick, so it
    // cannot be assigned to clips it was not made for.
    select({clips[0]});
    EXPECT_FALSE(pane->hasPendingAssignments());
    EXPECT_EQ(pane->checkboxValueForKeyword(*city), Checkbox::Off);

    select(clips);
    // The tick has to be made again, since the earlier one went away with the selection change.
    model->setData(model->indexForKeyword(places, 0), Qt::Checked, Qt::CheckStateRole);
    ASSERT_TRUE(pane->outlets().assignButton->isEnabled());
    pane->outlets().assignButton->click();
    rqtest::endPass();
    // Both clips receive the parent and its two children. People was ticked while nothing was
    // selected, and that tick must not turn up here.
    for (const auto& clip : clips) {
        EXPECT_TRUE(clip->hasKeyword(places));
        EXPECT_TRUE(clip->hasKeyword(beach));
        EXPECT_TRUE(clip->hasKeyword(city));
        EXPECT_FALSE(clip->hasKeyword(people));
    }
    EXPECT_FALSE(pane->hasPendingAssignments());
    // On rather than Mixed: every child of Places is now carried by every selected clip.
    EXPECT_EQ(pane->checkboxValueForKeyword(*places), Checkbox::On);
}

TEST_F(KeywordPaneTest, SiblingsAndChildrenAreAddedWhereAsked)
{
    // Nothing selected: a new root with the default name.
    pane->outlets().keywordOutlineView->clearSelection();
    // Without a selection the keyword is created at once. With one, newKeyword() opens a window
    // first and addKeyword() completes the job, as in the steps below.
    pane->newKeyword();
    ASSERT_EQ(handler->rootKeywords().size(), 3u);
    // The new root becomes the selection, and that is what makes the next newKeyword() open the
    // window.
    EXPECT_EQ(pane->selectedKeyword(), handler->rootKeywords().back());
    // The default name is read from the result instead of being spelled out, so the test holds
    // whatever its wording is.
    const QString defaultName = handler->rootKeywords().back()->name();

    // A sibling of the last root with a blank name: appended, default name.
    pane->newKeyword();
    ASSERT_TRUE(pane->outlets().addKeywordWindow->isVisible());
    pane->outlets().keywordTF->setText(QStringLiteral("   "));
    pane->outlets().siblingChoice->setChecked(true);
    pane->addKeyword();
    ASSERT_EQ(handler->rootKeywords().size(), 4u);
    EXPECT_EQ(handler->rootKeywords().back()->name(), defaultName);

    // A sibling of a child goes right after it; a child goes under the selection.
    selectKeyword(beach);
    pane->newKeyword();
    pane->outlets().keywordTF->setText(QStringLiteral("Harbour"));
    // Neither radio button is touched for this keyword, so it relies on the sibling choice being
    // in force. The children then read Beach, Harbour, City, which puts Harbour at index 1.
    pane->addKeyword();
    ASSERT_EQ(places->childKeywords().size(), 3u);
    EXPECT_EQ(places->childKeywords()[1]->name(), QStringLiteral("Harbour"));
    selectKeyword(city);
    pane->newKeyword();
    pane->outlets().keywordTF->setText(QStringLiteral("Old town"));
    pane->outlets().childChoice->setChecked(true);
    pane->addKeyword();
    ASSERT_EQ(city->childKeywords().size(), 1u);
    EXPECT_EQ(city->childKeywords()[0]->name(), QStringLiteral("Old town"));
    EXPECT_EQ(pane->selectedKeyword(), city->childKeywords()[0]);
}

TEST_F(KeywordPaneTest, DeletingSaysWhetherItCanBeUndone)
{
    selectKeyword(beach);
    // The answer is queued before the command that raises the alert.
    alerts->answerNext(RQAlertService::DefaultButton);
    pane->removeKeyword();
    rqtest::endPass();
    ASSERT_EQ(alerts->alerts().size(), 1u);
    EXPECT_EQ(alerts->alerts()[0].message, QStringLiteral("You can undo this with Undo in the Edit menu."));
    EXPECT_EQ(places->childKeywords().size(), 1u);
    // One undo brings the deleted child back under its parent.
    catalog->undoManager()->undo();
    EXPECT_EQ(places->childKeywords().size(), 2u);

    // Beach was a child, People is a root: deleting a root is announced as final. Here the alert
    // is cancelled, so both roots must remain.
    selectKeyword(people);
    alerts->answerNext(RQAlertService::AlternateButton); // Cancel
    pane->removeKeyword();
    rqtest::endPass();
    // Alerts accumulate over the test, so the latest one is at the back while the first is still
    // at index 0.
    EXPECT_EQ(alerts->alerts().back().message, QStringLiteral("This operation cannot be undone."));
    EXPECT_EQ(rootNames(), QStringList({"Places", "People"}));
}

TEST_F(KeywordPaneTest, DropsAreCheckedAndAMoveKeepsEveryKeyword)
{
    RQKeywordOutlineModel* model = pane->model();
    const QModelIndex top;
    const QModelIndex placesIndex = model->indexForKeyword(places, 0);
    // mimeData() returns a new object that belongs to the caller, hence the unique_ptr.
    std::unique_ptr<QMimeData> drag(model->mimeData({model->indexForKeyword(people, 1)}));
    ASSERT_TRUE(drag);

    // Another application's data with our type, onto a row, into the own subtree: refused.
    QMimeData foreign;
    foreign.setData(RQPrivateDragData::KeywordType, people->globallyUniqueId().toUtf8());
    // The data holds a valid keyword id under the right type and is still refused, so the id alone
    // does not make a drop acceptable.
    EXPECT_FALSE(model->canDropMimeData(&foreign, Qt::MoveAction, 0, 0, top));
    // In Qt's drop convention row -1 means onto the parent item itself, while a row of 0 or more
    // means the gap before that row.
    EXPECT_FALSE(model->canDropMimeData(drag.get(), Qt::MoveAction, -1, 0, placesIndex));
    // Starting this second drag also makes the first one stale, which a later check uses. Places
    // under its own child Beach would close a loop in the tree.
    std::unique_ptr<QMimeData> placesDrag(model->mimeData({placesIndex}));
    EXPECT_FALSE(
        model->canDropMimeData(placesDrag.get(), Qt::MoveAction, 0, 0, model->indexForKeyword(beach, 0)));
    // A stale drag: it names a keyword other than the one dragged now.
    EXPECT_FALSE(model->canDropMimeData(drag.get(), Qt::MoveAction, 0, 0, top));
    // Two rows start no drag.
    EXPECT_EQ(model->mimeData({placesIndex, model->indexForKeyword(people, 0)}), nullptr);

    // People into Places, between Beach and City; the view then removes the source row.
    drag.reset(model->mimeData({model->indexForKeyword(people, 1)}));
    // Row 1 under Places is the gap between Beach at 0 and City at 1.
    ASSERT_TRUE(model->dropMimeData(drag.get(), Qt::MoveAction, 1, 0, model->indexForKeyword(places, 0)));
    // Row 1 at the top level is where People used to be. The drop has already moved the keyword,
    // so this call must not delete it: Places, Beach, People and City still make 4.
    model->removeRows(1, 1, top);
    EXPECT_EQ(rootNames(), QStringList({"Places"}));
    ASSERT_EQ(places->childKeywords().size(), 3u);
    EXPECT_EQ(places->childKeywords()[1], people);
    EXPECT_EQ(handler->flattenedKeywords().size(), 4u);

    // Within the same parent: reordered.
    drag.reset(model->mimeData({model->indexForKeyword(city, 1)}));
    // City goes from row 2 to row 0. The total stays at 4, so the move neither duplicates nor
    // loses it.
    ASSERT_TRUE(model->dropMimeData(drag.get(), Qt::MoveAction, 0, 0, model->indexForKeyword(places, 0)));
    EXPECT_EQ(places->childKeywords()[0], city);
    EXPECT_EQ(handler->flattenedKeywords().size(), 4u);
}

TEST_F(KeywordPaneTest, AssignedKeywordsAreFoundThroughASmartGroup)
{
    // Only the second clip is tagged, so the group found at the end has to leave the first one
    // out.
    select({clips[1]});
    pane->model()->setData(pane->model()->indexForKeyword(beach, 0), Qt::Checked, Qt::CheckStateRole);
    pane->outlets().assignButton->click();
    rqtest::endPass();

    // The smart group editor on a new group: Keywords, then the keyword.
    mainWindow->addNewSmartGroup();
    QWidget* window = RQWindowController::findWindowForControllerClass<RQSmartGroupEditController>();
    auto* editor = qobject_cast<RQSmartGroupEditController*>(RQWindowController::delegateOfWindow(window));
    ASSERT_TRUE(editor);
    auto* row = editor->conditionControllers()[0].get();
    QComboBox* key = row->outlets().keyPopUp;
    // QComboBox emits activated() only for a user's choice, not for setCurrentIndex(), so the test
    // calls the row's handler itself. The same goes for the value list below.
    key->setCurrentIndex(key->findText(QStringLiteral("Keywords")));
    row->keyChanged();
    QComboBox* value = row->outlets().entryPopUp;
    ASSERT_EQ(row->outlets().entryTypeTabView->currentIndex(), RQSingleConditionController::ChoiceTab);
    int beachItem = -1;
    // Item texts are compared trimmed, so padding around a name in the list does not matter.
    // Without a match beachItem stays -1 and the assertion stops the test.
    for (int i = 0; i < value->count(); ++i)
        if (value->itemText(i).trimmed() == QStringLiteral("Beach"))
            beachItem = i;
    ASSERT_GE(beachItem, 0);
    value->setCurrentIndex(beachItem);
    row->entryPopUpChanged();
    editor->outlets().groupNameTF->setText(QStringLiteral("Beach clips"));
    editor->outlets().okButton->click();
    endSheetPass();
    // The new group is expected last in the list. The cast gives null for any other kind of group.
    const auto group = std::dynamic_pointer_cast<RQSmartClipGroup>(catalog->nonTapeClipGroups().back());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->name(), QStringLiteral("Beach clips"));
    EXPECT_EQ(group->allClips(), RQVideoClipList{clips[1]});
}

} // namespace

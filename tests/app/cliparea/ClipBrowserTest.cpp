/*
 * Tests the clip browser, which shows one section per selected container, each with a title and a
 * matrix of clips. The Browser helper opens a catalog with four tapes and puts a fake holder in
 * the place of the window. A test writes the selected containers into the holder, tells the
 * controller, and ends the pass so that queued updates are done before anything is read. Clicks
 * and keys are sent straight to a matrix as synthetic events. Preferences, alert service and
 * clip-area services are shared by the process, so tests that change them put them back.
 */
#include "app/cliparea/MultiVideoClipViewController.h"
#include "app/cliparea/RQClipAreaServices.h"
#include "app/cliparea/RQVideoClipMatrix.h"
#include "app/cliparea/SingleContainerVideoClipViewController.h"
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/support/Prefs.h"
#include "platform/NotificationQueue.h"
#include "tests/app/ClipAreaFixture.h"
#include "tests/catalog/CatalogFixture.h"
#include "tests/support/EventLoop.h"
#include "widgets/RQRecordingAlertService.h"
#include "widgets/RQVideoClipListModel.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Browser {
    rqtest::CatalogFixture catalog;
    rqtest::FakeHolder holder;
    MultiVideoClipViewController controller;
    std::vector<std::shared_ptr<RQVideoTape>> tapes;
    // Pending work is finished while the controller and the catalog still exist, and the folder is
    // removed after that.
    ~Browser()
    {
        rqtest::endPass();
        // Tests of one process share their home: later catalogs start without these tapes.
        QDir(catalog.folder).removeRecursively();
    }

    Browser()
    {
        // Preferences are shared, so size and mode are set before the view is made; the sizes and
        // slider steps tested below start from 120 by 90.
        Prefs::sharedPrefs().setDisplayClipImageSize(QSize(120, 90));
        Prefs::sharedPrefs().setClipDisplayMode(PrefsValue::IconDisplayMode);
        catalog.open();
        controller.setClipContainerHolder(&holder);
        controller.clipViewForDisplay()->resize(700, 500);
        controller.clipViewForDisplay()->show();
        // The tapes get 3, 4, 5 and 6 clips, so a count in a title also tells which tape it
        // belongs to.
        for (int i = 0; i < 4; ++i)
            tapes.push_back(catalog.addTape(QStringLiteral("Tape %1").arg(i + 1), 3 + i));
        controller.viewWillBeSwappedIn();
    }

    // The order of the indexes is kept and becomes the order of the sections. The controller reads
    // the containers from the holder, so they are filled in before it is told.
    void select(std::initializer_list<int> indexes)
    {
        holder.containers.clear();
        for (int i : indexes)
            holder.containers.push_back(tapes[size_t(i)]);
        controller.outlineSelectionHasChanged();
        rqtest::endPass();
    }

    // at() throws for a section that is not active, so a wrong index ends the test instead of
    // reading past the list.
    SingleContainerVideoClipViewController* section(size_t i) const
    {
        return controller.activeSections().at(i);
    }
    RQVideoClipMatrix* matrix(size_t i) const { return section(i)->imageMatrix(); }

    // Press and release go to the centre of the cell; the wait and the ended pass let delayed
    // selection work and its notices finish before the caller looks.
    void click(size_t sectionIndex, int cell)
    {
        RQVideoClipMatrix* m = matrix(sectionIndex);
        const QPointF at = m->layout().cellFrame(cell).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, m->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          {});
        QMouseEvent release(QEvent::MouseButtonRelease, at, m->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            {});
        QCoreApplication::sendEvent(m, &press);
        QCoreApplication::sendEvent(m, &release);
        QTest::qWait(150);
        rqtest::endPass();
    }

    // A section without a container is listed as "-", which keeps the positions of the others.
    QStringList sectionNames() const
    {
        QStringList names;
        for (auto* s : controller.activeSections())
            names << (s->ourContainer() ? s->ourContainer()->name() : QStringLiteral("-"));
        return names;
    }
};

// Goes from four sections to one and then to three, to see that the order follows the selection
// and that sections are reused.
TEST(ClipBrowser, SectionsFollowTheOutlineSelection)
{
    Browser b;
    b.select({0, 1, 2, 3});
    EXPECT_EQ(b.sectionNames(), (QStringList{"Tape 1", "Tape 2", "Tape 3", "Tape 4"}));
    b.select({2});
    EXPECT_EQ(b.sectionNames(), QStringList{"Tape 3"});
    EXPECT_EQ(b.matrix(0)->videoClips(), b.tapes[2]->displayClips());
    b.select({3, 0, 1});
    EXPECT_EQ(b.sectionNames(), (QStringList{"Tape 4", "Tape 1", "Tape 2"}));
    // Four sections were needed at most, so the pool stays at four although three are in use now.
    EXPECT_EQ(b.controller.poolSize(), 4u) << "sections are reused, never more than needed";
    // Stacked from the top, 15 apart, each its matrix plus 25 high.
    int y = 0;
    // y gathers the heights so far: a first section 200 high would put the second one at 215.
    for (size_t i = 0; i < 3; ++i) {
        QWidget* view = b.section(i)->holderView();
        EXPECT_EQ(view->pos(), QPoint(5, y));
        EXPECT_EQ(view->height(), b.matrix(i)->height() + 25);
        EXPECT_TRUE(view->isVisible());
        y += view->height() + 15;
    }
    // y already includes the 15 after the last section, so the whole view keeps that gap at its
    // bottom.
    EXPECT_EQ(b.controller.multiVideoClipView()->height(), y);
    EXPECT_EQ(b.section(0)->titleTF()->text(), QStringLiteral("Tape 4 (6 clips - 0 filtered)"));
}

// Selecting in one section must clear the other, and the holder must not hear of the clearing as
// an empty selection of its own.
TEST(ClipBrowser, OneSharedSelectionAndOneNoticeAcrossSections)
{
    Browser b;
    b.select({0, 1});
    b.click(0, 1);
    ASSERT_EQ(b.matrix(0)->selectedVideoClips().size(), 1u);
    EXPECT_EQ(b.section(0)->titleTF()->text(), QStringLiteral("Tape 1 (3 clips - 0 filtered) - 1 selected"));
    // Drops the reports of the first click, so the loop below judges just those of the second.
    b.holder.reports.clear();

    b.click(1, 2);
    EXPECT_TRUE(b.matrix(0)->selectedVideoClips().empty()) << "the first section lets go";
    EXPECT_EQ(b.section(0)->titleTF()->text(), QStringLiteral("Tape 1 (3 clips - 0 filtered)"));
    ASSERT_FALSE(b.holder.reports.empty());
    // Several reports are allowed, but each must carry the new clip; an empty one would mean that
    // the cleared section had reported too.
    for (const RQVideoClipList& report : b.holder.reports)
        EXPECT_EQ(report, RQVideoClipList{b.tapes[1]->displayClips()[2]})
            << "no report of the cleared section";
    EXPECT_EQ(b.controller.selectedVideoClips(), RQVideoClipList{b.tapes[1]->displayClips()[2]});

    // The return value tells whether a section shows the container: tape 1 is shown, tape 4 is
    // not.
    EXPECT_TRUE(b.controller.selectVideoClips({b.tapes[0]->displayClips()[0]}, b.tapes[0]));
    EXPECT_FALSE(b.controller.selectVideoClips({}, b.tapes[3])) << "no section shows it";
}

TEST(ClipBrowser, ReloadKeepsTheSelectedClipsOfTheSameContainer)
{
    Browser b;
    b.select({0});
    b.click(0, 2);
    const RQVideoClipPtr kept = b.tapes[0]->displayClips()[2];
    // The kept clip is compared by pointer and not by cell number, so the test holds wherever the
    // new clip is sorted in.
    b.tapes[0]->addToClips(rqtest::makeClip(QStringLiteral("new"), rqtest::clipDate(23)));
    b.controller.outlineSelectionContentsHaveChanged();
    rqtest::endPass();
    EXPECT_EQ(b.matrix(0)->selectedVideoClips(), RQVideoClipList{kept});
    EXPECT_EQ(b.section(0)->titleTF()->text(), QStringLiteral("Tape 1 (4 clips - 0 filtered) - 1 selected"));
    // Another container in the same section starts without a selection.
    b.select({1});
    EXPECT_TRUE(b.matrix(0)->selectedVideoClips().empty());
}

// The slider gives the width, and the height follows at 90 to 120. From 120, a move to 122 is just
// 2 points and is ignored, while 123 gives 123 * 90 / 120 = 92.25, kept as 92.
TEST(ClipBrowser, SliderMovesOfMoreThanTwoPointsSetTheImageSize)
{
    Browser b;
    b.select({0});
    QSlider& slider = b.holder.slider;
    EXPECT_EQ(slider.minimum(), 120);
    EXPECT_EQ(slider.maximum(), 240);
    slider.setValue(122);
    EXPECT_EQ(Prefs::sharedPrefs().displayClipImageSize(), QSize(120, 90));
    slider.setValue(123);
    EXPECT_EQ(Prefs::sharedPrefs().displayClipImageSize(), QSize(123, 92));
    // A cell is the image plus 8 in width and 18 in height: 123 + 8 = 131 and 92 + 18 = 110.
    EXPECT_EQ(b.matrix(0)->cellSize(), QSizeF(131, 110));
    slider.setValue(160);
    EXPECT_EQ(Prefs::sharedPrefs().displayClipImageSize(), QSize(160, 120));
    EXPECT_EQ(b.matrix(0)->cellSize(), QSizeF(168, 138));
    Prefs::sharedPrefs().setClipDisplayMode(PrefsValue::DetailDisplayMode);
    // Detail mode fixes the width at 360, while the height still follows the image: 120 + 18 =
    // 138.
    EXPECT_EQ(b.matrix(0)->cellSize(), QSizeF(360, 138));
    Prefs::sharedPrefs().setClipDisplayMode(PrefsValue::IconDisplayMode);
    Prefs::sharedPrefs().setDisplayClipImageSize(QSize(120, 90));
}

// The same key event is sent twice: the first alert is answered with "Cancel" and leaves all 3
// clips, the second goes through and leaves 2.
TEST(ClipBrowser, DeletingFollowsTheContainersRules)
{
    Browser b;
    b.select({0});
    // Replaces the shared alert service by one that records alerts and answers them from the test,
    // so no dialog waits for a user. It stays installed until setShared(nullptr) at the end.
    auto* alerts = RQRecordingAlertService::install();
    b.click(0, 0);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);

    alerts->answerNext(RQAlertService::AlternateButton); // "Cancel"
    QCoreApplication::sendEvent(b.matrix(0), &del);
    ASSERT_EQ(alerts->alerts().size(), 1u);
    EXPECT_EQ(alerts->alerts()[0].title,
              QStringLiteral("Are you sure you want to delete the selected clips?"));
    EXPECT_EQ(alerts->alerts()[0].buttons, (QStringList{"OK", "Cancel"}));
    EXPECT_EQ(b.tapes[0]->allClips().size(), 3u);

    QCoreApplication::sendEvent(b.matrix(0), &del); // "OK"
    EXPECT_EQ(b.tapes[0]->allClips().size(), 2u);
    RQAlertService::setShared(nullptr);
}

TEST(ClipBrowser, ReturnOpensTheMovieViewerOnTheSelection)
{
    Browser b;
    b.select({1});
    RQVideoClipList opened;
    RQVideoClipContainerPtr in;
    // The function writes to local variables by reference, so it must be removed from the shared
    // services before the test returns.
    RQClipAreaServices::shared().openMovieViewer = [&](const RQVideoClipList& clips,
                                                       const RQVideoClipContainerPtr& container) {
        opened = clips;
        in = container;
    };
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(b.matrix(0), &ret);
    EXPECT_TRUE(opened.empty()) << "nothing selected: nothing opens";
    b.click(0, 1);
    QCoreApplication::sendEvent(b.matrix(0), &ret);
    EXPECT_EQ(opened, RQVideoClipList{b.tapes[1]->displayClips()[1]});
    EXPECT_EQ(in, b.tapes[1]);
    RQClipAreaServices::shared().openMovieViewer = nullptr;
}

TEST(ClipBrowser, ClipChangesReloadTheCells)
{
    Browser b;
    b.select({0});
    const RQVideoClipPtr clip = b.tapes[0]->displayClips()[1];
    clip->setName(QStringLiteral("Renamed"));
    // The change notice waits in the queue; flushing it by hand delivers it without a pass of the
    // event loop.
    platform::NotificationQueue::defaultQueue().flush();
    EXPECT_EQ(b.matrix(0)->cell(1)->title(), QStringLiteral("Renamed"));
}

// After swapping out, both sections can still be reached but hold no container and no clips;
// swapping in and selecting again must fill them.
TEST(ClipBrowser, SwappingOutEmptiesEverySection)
{
    Browser b;
    b.select({0, 1});
    b.controller.viewWillBeSwappedOut();
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(b.section(i)->ourContainer(), nullptr);
        EXPECT_TRUE(b.matrix(i)->videoClips().empty());
    }
    b.controller.viewWillBeSwappedIn();
    b.select({0, 1});
    EXPECT_EQ(b.sectionNames(), (QStringList{"Tape 1", "Tape 2"}));
}

} // namespace

namespace {

// The title follows renames of the tape and of the groups above, undo included,
// and a "%" in a name is shown as it is.
TEST(ClipBrowser, TitleFollowsRenamesAndShowsNamesAsTheyAre)
{
    Browser b;
    auto group = RQClipGroup::create();
    group->setName(QStringLiteral("Best"));
    b.tapes[0]->addToClipContainers(group);
    group->addVideoClipsToClips({b.tapes[0]->displayClips()[0]});
    // Set directly because select() takes tape indexes and this container is a clip group.
    b.holder.containers = {group};
    b.controller.outlineSelectionHasChanged();
    rqtest::endPass();
    EXPECT_EQ(b.section(0)->titleTF()->text(), QStringLiteral("Tape 1 > Best (1 clips - 0 filtered)"));

    // "%2" looks like a place marker of QString::arg(), so a title that is filled in step by step
    // could replace it by mistake.
    b.tapes[0]->setName(QStringLiteral("Trip %2 x"));
    rqtest::endPass();
    EXPECT_EQ(b.section(0)->titleTF()->text(), QStringLiteral("Trip %2 x > Best (1 clips - 0 filtered)"));
    group->setName(QStringLiteral("100% %d %@"));
    rqtest::endPass();
    EXPECT_EQ(b.section(0)->titleTF()->text(),
              QStringLiteral("Trip %2 x > 100% %d %@ (1 clips - 0 filtered)"));
    // The latest change is the group's rename, so one undo brings back "Best" and leaves the
    // tape's new name.
    b.catalog.undo->undo();
    rqtest::endPass();
    EXPECT_EQ(b.section(0)->titleTF()->text(), QStringLiteral("Trip %2 x > Best (1 clips - 0 filtered)"));
}

} // namespace

namespace {

// The section's clip list model and its selection model: rows are the shown
// clips, and the selected rows follow the matrix, cleared by a reload.
TEST(ClipBrowser, TheClipModelAndItsSelectionFollowTheMatrix)
{
    Browser b;
    b.select({1});
    RQVideoClipListModel* model = b.section(0)->clipModel();
    EXPECT_EQ(model->clips(), b.tapes[1]->displayClips());
    b.click(0, 1);
    // Extends the clicked cell 1 to cell 3, which is the last of this tape's 4 clips.
    b.matrix(0)->setSelectionFrom(1, 3, 3, true);
    rqtest::endPass();
    std::vector<int> rows;
    for (const QModelIndex& index : b.matrix(0)->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // A selection model promises no order for its rows, so they are sorted before the comparison.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(RQVideoClipListModel::clipOf(model->index(2)), b.tapes[1]->displayClips()[2]);
    b.select({2});
    EXPECT_TRUE(b.matrix(0)->selectionModel()->selectedRows().empty());
}

} // namespace

#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQNonTapeClipGroup.h"
#include "catalog/model/RQVideoClipReference.h"
#include "platform/KeyedUnarchiver.h"
#include "tests/catalog/CatalogFixture.h"

#include <gtest/gtest.h>

using namespace rqtest;

namespace {

QStringList clipNames(const RQVideoClipList& clips)
{
    QStringList names;
    for (const auto& clip : clips)
        names.append(clip->name());
    return names;
}

struct CatalogGroups : ::testing::Test {
    CatalogFixture f;
    std::shared_ptr<RQVideoTape> a, b, c, d;
    void SetUp() override
    {
        f.open();
        a = f.addTape("alpha");
        b = f.addTape("Beta");
        c = f.addTape("Cid");
        d = f.addTape("Dee");
    }
    std::shared_ptr<RQVideoSourceGroup> groupNamed(const QString& name) const
    {
        for (const auto& group : f.catalog->videoSourceGroups()) {
            if (group->name() == name)
                return group;
        }
        return nullptr;
    }
};

} // namespace

TEST_F(CatalogGroups, DroppedTapeKeepsItsPlaceAcrossARestart)
{
    auto target = f.catalog->createNewVideoSourceGroup();
    target->setName(QStringLiteral("B"));
    target->addToVideoSources(c);
    target->addToVideoSources(d);
    f.finishPass();
    target->insertVideoSource(a, 1); // from "Ungrouped"
    f.finishPass();
    EXPECT_EQ(CatalogFixture::namesOf(target->videoSources()), QStringList({"Cid", "alpha", "Dee"}));
    f.open();
    EXPECT_EQ(CatalogFixture::namesOf(groupNamed("B")->videoSources()), QStringList({"Cid", "alpha", "Dee"}));
    EXPECT_EQ(CatalogFixture::namesOf(f.catalog->ungroupedVideoSourceGroup()->videoSources()),
              QStringList({"Beta"}));
}

TEST_F(CatalogGroups, MovesUndoAndRedoAlsoAfterARestart)
{
    auto ungrouped = f.catalog->ungroupedVideoSourceGroup();
    ungrouped->moveVideoSource(a, 3);
    f.finishPass();
    EXPECT_EQ(CatalogFixture::namesOf(ungrouped->videoSources()),
              QStringList({"Beta", "Cid", "alpha", "Dee"}));
    f.undo->undo();
    f.finishPass();
    EXPECT_EQ(CatalogFixture::namesOf(ungrouped->videoSources()),
              QStringList({"alpha", "Beta", "Cid", "Dee"}));
    f.undo->redo();
    f.finishPass();
    f.open();
    EXPECT_EQ(CatalogFixture::namesOf(f.catalog->ungroupedVideoSourceGroup()->videoSources()),
              QStringList({"Beta", "Cid", "alpha", "Dee"}));
}

TEST_F(CatalogGroups, MissingTapesKeepTheirPlacesSoTheStoredOrderIsTheShownOrder)
{
    const QString betaId = b->globallyUniqueId();
    const QString betaFolder = b->videoSourcePath();
    ASSERT_TRUE(QDir(betaFolder).rename(betaFolder + "/cataloged_tape.data", betaFolder + "/hidden"));
    f.open();
    auto ungrouped = f.catalog->ungroupedVideoSourceGroup();
    EXPECT_EQ(CatalogFixture::namesOf(ungrouped->videoSources()), QStringList({"alpha", "Cid", "Dee"}));
    ungrouped->moveVideoSource(ungrouped->videoSources()[2], 0); // Dee first
    ungrouped->sortVideoSourcesAscendingByName();
    ungrouped->moveVideoSource(ungrouped->videoSources()[0], 2); // alpha after Cid
    f.finishPass();
    EXPECT_EQ(CatalogFixture::namesOf(ungrouped->videoSources()), QStringList({"Cid", "alpha", "Dee"}));
    EXPECT_EQ(ungrouped->sourceIds().indexOf(betaId), 1);
    ASSERT_TRUE(QDir(betaFolder).rename(betaFolder + "/hidden", betaFolder + "/cataloged_tape.data"));
    f.open();
    EXPECT_EQ(CatalogFixture::namesOf(f.catalog->ungroupedVideoSourceGroup()->videoSources()),
              QStringList({"Cid", "Beta", "alpha", "Dee"}));
}

TEST_F(CatalogGroups, RemovingAGroupMovesItsTapesToTheEndOfUngrouped)
{
    auto group = f.catalog->createNewVideoSourceGroup();
    group->addToVideoSources(c);
    group->addToVideoSources(a);
    f.finishPass();
    f.catalog->removeVideoSourceGroup(f.catalog->ungroupedVideoSourceGroup()); // refused
    EXPECT_EQ(f.catalog->storedVideoSourceGroups().size(), 2u);
    f.catalog->removeVideoSourceGroup(group);
    f.finishPass();
    EXPECT_EQ(f.catalog->storedVideoSourceGroups().size(), 1u);
    EXPECT_EQ(CatalogFixture::namesOf(f.catalog->ungroupedVideoSourceGroup()->videoSources()),
              QStringList({"Beta", "Dee", "Cid", "alpha"}));
    f.catalog->ungroupedVideoSourceGroup()->sortVideoSourcesAscendingByName();
    f.finishPass();
    f.open();
    EXPECT_EQ(CatalogFixture::namesOf(f.catalog->ungroupedVideoSourceGroup()->videoSources()),
              QStringList({"alpha", "Beta", "Cid", "Dee"}));
}

TEST_F(CatalogGroups, CatalogWideGroupKeepsAddedOrderAndDuplicates)
{
    auto group = f.catalog->createNewNonTapeClipGroup();
    const auto clipB = b->allClips()[0];
    const auto clipA = a->allClips()[1];
    group->addToClips(clipB);
    group->addToClips(clipA);
    group->addToClips(clipB);
    EXPECT_EQ(clipNames(group->allClips()), QStringList({"Beta clip 0", "alpha clip 1", "Beta clip 0"}));
    group->removeFromClips(clipB);
    EXPECT_EQ(clipNames(group->allClips()), QStringList({"alpha clip 1", "Beta clip 0"}));
    group->addToClips(RQVideoClip::create()); // on no tape: ignored
    EXPECT_EQ(group->allClips().size(), 2u);
}

TEST_F(CatalogGroups, DeletedTapeLeavesTheGroupAndUndoBringsItsClipsBackAtTheEnd)
{
    auto group = f.catalog->createNewNonTapeClipGroup();
    group->addToClips(b->allClips()[0]);
    group->addToClips(a->allClips()[0]);
    f.finishPass();
    f.undo->removeAllActions();
    group->videoSourceWillBeDeleted(b);
    f.finishPass();
    EXPECT_EQ(clipNames(group->allClips()), QStringList({"alpha clip 0"}));
    f.undo->undo();
    EXPECT_EQ(clipNames(group->allClips()), QStringList({"alpha clip 0", "Beta clip 0"}));
}

TEST_F(CatalogGroups, HiddenReferencesStayInPlaceWhenTheOthersAreReordered)
{
    auto group = f.catalog->createNewNonTapeClipGroup();
    for (const auto& tape : {a, b, c})
        group->addToClips(tape->allClips()[0]);
    f.finishPass();
    const QString betaFolder = b->videoSourcePath();
    ASSERT_TRUE(QDir(betaFolder).rename(betaFolder + "/cataloged_tape.data", betaFolder + "/hidden"));
    f.open();
    const auto reopened = std::dynamic_pointer_cast<RQNonTapeClipGroup>(f.catalog->nonTapeClipGroups()[0]);
    EXPECT_EQ(clipNames(reopened->allClips()), QStringList({"alpha clip 0", "Cid clip 0"}));
    const auto clips = reopened->allClips();
    reopened->moveClipsBeforeClip({clips[1]}, clips[0]);
    f.finishPass();
    EXPECT_EQ(clipNames(reopened->allClips()), QStringList({"Cid clip 0", "alpha clip 0"}));
    ASSERT_TRUE(QDir(betaFolder).rename(betaFolder + "/hidden", betaFolder + "/cataloged_tape.data"));
    f.open();
    EXPECT_EQ(clipNames(f.catalog->nonTapeClipGroups()[0]->allClips()),
              QStringList({"Cid clip 0", "alpha clip 0", "Beta clip 0"}));
}

TEST_F(CatalogGroups, ClipRemovedFromItsTapeLeavesCatalogWideGroupsUntilUndone)
{
    auto group = f.catalog->createNewNonTapeClipGroup();
    const auto clip = a->allClips()[0];
    group->addToClips(clip);
    f.finishPass();
    f.undo->removeAllActions();
    a->removeFromClips(clip);
    f.finishPass();
    EXPECT_TRUE(group->allClips().empty());
    EXPECT_EQ(group->clipReferences().size(), 1u); // kept, so undo can bring it back
    f.undo->undo();
    EXPECT_EQ(group->allClips(), RQVideoClipList({clip}));
}

TEST_F(CatalogGroups, CatalogWideGroupListReordersWithUndoAndIsStored)
{
    auto first = f.catalog->createNewNonTapeClipGroup();
    first->setName(QStringLiteral("One"));
    auto second = f.catalog->createNewNonTapeClipGroup();
    second->setName(QStringLiteral("Two"));
    auto between = f.catalog->createNewNonTapeClipGroupAfterClipGroup(first);
    between->setName(QStringLiteral("Between"));
    EXPECT_FALSE(f.catalog->createNewNonTapeClipGroupAfterClipGroup(RQNonTapeClipGroup::create()));
    f.finishPass();
    f.undo->removeAllActions();
    f.catalog->moveNonTapeClipContainer(second, 0);
    f.finishPass();
    const auto namesNow = [&] {
        QStringList names;
        for (const auto& group : f.catalog->nonTapeClipGroups())
            names.append(group->name());
        return names;
    };
    EXPECT_EQ(namesNow(), QStringList({"Two", "One", "Between"}));
    EXPECT_EQ(second->persistentStringDescription(), "nonTapeClipGroup:0");
    f.undo->undo();
    EXPECT_EQ(namesNow(), QStringList({"One", "Between", "Two"}));
    f.open();
    EXPECT_EQ(namesNow(), QStringList({"One", "Between", "Two"}));
}

TEST_F(CatalogGroups, ClipRemovedFromItsTapeLeavesNestedClipGroupsToo)
{
    auto outer = RQClipGroup::create();
    auto inner = RQClipGroup::create();
    a->addToClipContainers(outer);
    outer->addToClipContainers(inner);
    const auto clips = a->allClips();
    inner->addToClips(clips[0]);
    inner->addToClips(clips[1]);
    f.finishPass();
    f.undo->removeAllActions();
    a->removeFromClips(clips[0]);
    f.finishPass();
    EXPECT_EQ(inner->allClips(), RQVideoClipList({clips[1]}));
    f.undo->undo();
    f.finishPass();
    EXPECT_EQ(inner->allClips(), RQVideoClipList({clips[0], clips[1]}));
    a->removeFromClips(clips[1]);
    f.finishPass();
    f.open();
    const auto tape = f.tapeNamed("alpha");
    const auto reread = tape->clipContainers().at(0)->clipContainers().at(0);
    EXPECT_EQ(clipNames(reread->allClips()), QStringList({"alpha clip 0"}));
}

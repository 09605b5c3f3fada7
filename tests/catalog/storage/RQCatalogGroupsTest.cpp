/*
 * Checks how groups of tapes and groups of clips keep their contents and order through moves,
 * removals, undo and a restart, and when a tape or class cannot be read. A test edits groups on a
 * catalog of four tapes, lets f.finishPass() process the edits, and calls f.open() to read the
 * folder again as a restart would. After that, groups are fetched anew from f.catalog, since the
 * earlier pointers belong to the state before the restart. Tests that examine particular undo
 * steps clear the undo stack first, so that steps left by their setup cannot be undone instead.
 */
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQNonTapeClipGroup.h"
#include "catalog/model/RQVideoClipReference.h"
#include "catalog/search/RQOrCondition.h"
#include "catalog/search/RQSearchCriteria.h"
#include "catalog/search/RQSmartClipGroup.h"
#include "catalog/search/RQStringCondition.h"
#include "catalog/support/RQStorageProblem.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "tests/catalog/CatalogFixture.h"

#include <gtest/gtest.h>

using namespace rqtest;

namespace {

// Keeps order and repeated clips, so comparing the result checks the sequence as well as the
// membership.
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
        // The lower-case "alpha" matters for the sorting tests: comparing by character code would
        // put it after "Dee", while the expected ascending order has it first.
        a = f.addTape("alpha");
        b = f.addTape("Beta");
        c = f.addTape("Cid");
        d = f.addTape("Dee");
    }
    // Looks through the groups of the current f.catalog, so it can be used again after f.open().
    // The first match wins, and the result is null when no group has the name.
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
    // The index is the place in the target's list: 1 in [Cid, Dee] gives [Cid, alpha, Dee]. The
    // tape must also leave its former group, which is why only Beta is expected in "Ungrouped"
    // below.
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
    // The index refers to the list before the tape is taken out. In [alpha, Beta, Cid, Dee], 3
    // means "before Dee", which gives [Beta, Cid, alpha, Dee]; counted after the removal it would
    // put alpha last.
    ungrouped->moveVideoSource(a, 3);
    f.finishPass();
    EXPECT_EQ(CatalogFixture::namesOf(ungrouped->videoSources()),
              QStringList({"Beta", "Cid", "alpha", "Dee"}));
    f.undo->undo();
    f.finishPass();
    EXPECT_EQ(CatalogFixture::namesOf(ungrouped->videoSources()),
              QStringList({"alpha", "Beta", "Cid", "Dee"}));
    // The restart follows the redo, so the reread order shows that a redone move is stored just
    // like a first one.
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
    // With its archive renamed the tape cannot be read, but its folder and its id in the group
    // remain. This stands for a tape that is missing for a while.
    ASSERT_TRUE(QDir(betaFolder).rename(betaFolder + "/cataloged_tape.data", betaFolder + "/hidden"));
    f.open();
    auto ungrouped = f.catalog->ungroupedVideoSourceGroup();
    EXPECT_EQ(CatalogFixture::namesOf(ungrouped->videoSources()), QStringList({"alpha", "Cid", "Dee"}));
    // Indexes here count the shown tapes only, without Beta. The three steps take the shown list
    // from [alpha, Cid, Dee] to [Dee, alpha, Cid], back to [alpha, Cid, Dee], and then to [Cid,
    // alpha, Dee].
    ungrouped->moveVideoSource(ungrouped->videoSources()[2], 0); // Dee first
    ungrouped->sortVideoSourcesAscendingByName();
    ungrouped->moveVideoSource(ungrouped->videoSources()[0], 2); // alpha after Cid
    f.finishPass();
    EXPECT_EQ(CatalogFixture::namesOf(ungrouped->videoSources()), QStringList({"Cid", "alpha", "Dee"}));
    // The missing tape keeps its index in the stored ids while the shown tapes fill the places
    // around it. The stored order is thus Cid, Beta, alpha, Dee, which is what appears once Beta
    // can be read again.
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
    // "Ungrouped" counts as a stored group, so one created group makes two.
    EXPECT_EQ(f.catalog->storedVideoSourceGroups().size(), 2u);
    // The group holds [Cid, alpha] and "Ungrouped" holds [Beta, Dee]. The freed tapes are appended
    // in their group order, not put back where they once stood, giving [Beta, Dee, Cid, alpha].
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
    // One call removes one occurrence, the first: [Beta 0, alpha 1, Beta 0] becomes [alpha 1, Beta
    // 0].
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
    // The group is told directly and the tape itself stays in the catalog, so this tests the
    // group's own reaction and its undo step apart from the deletion of a tape.
    group->videoSourceWillBeDeleted(b);
    f.finishPass();
    EXPECT_EQ(clipNames(group->allClips()), QStringList({"alpha clip 0"}));
    // The undo appends the clips instead of restoring their index: [Beta, alpha] shrinks to
    // [alpha] and comes back as [alpha, Beta].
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
    // Only shown clips are named in the move, yet it acts on the full list of references. Cid goes
    // directly in front of alpha, so [alpha, Beta, Cid] becomes [Cid, alpha, Beta]. The hidden
    // Beta keeps its place after alpha, whereas a missing tape in a tape group keeps its index.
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
    // The clip is taken from its tape, not from the group. The group's reference then leads to no
    // clip, so allClips() leaves it out although the reference stays.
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
    // The new group goes directly behind the given one, so the list is now One, Between, Two.
    auto between = f.catalog->createNewNonTapeClipGroupAfterClipGroup(first);
    between->setName(QStringLiteral("Between"));
    // A group that is not in the catalog gives no place to insert after, so nothing is created and
    // the result is null.
    EXPECT_FALSE(f.catalog->createNewNonTapeClipGroupAfterClipGroup(RQNonTapeClipGroup::create()));
    f.finishPass();
    f.undo->removeAllActions();
    f.catalog->moveNonTapeClipContainer(second, 0);
    f.finishPass();
    // Captures the fixture by reference and reads f.catalog at each call, so the same lambda also
    // serves after f.open().
    const auto namesNow = [&] {
        QStringList names;
        for (const auto& group : f.catalog->nonTapeClipGroups())
            names.append(group->name());
        return names;
    };
    EXPECT_EQ(namesNow(), QStringList({"Two", "One", "Between"}));
    // The text is built from the group's position in the list, so it changes when groups are
    // reordered; "Two" has just moved to index 0.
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
    // The nesting is tape, outer, inner, so the removal further down has to reach a group two
    // levels below the tape.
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
    // Here the clip returns to its old place in front of clips[1], not to the end as in a
    // catalog-wide group whose tape was deleted.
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

namespace {

// Gives the object named `name` in a keyed archive a class of its own that
// this version does not know.
void giveUnknownClass(const QString& path, const QString& nameKey, const QString& name,
                      const QString& className)
{
    // In a keyed archive "$objects" is a flat list, and its entries refer to each other by index.
    // The name of an object is therefore a reference to a string entry and has to be followed
    // before it can be compared.
    QVariantMap archive = platform::PropertyList::readFile(path).toMap();
    QVariantList objects = archive.value("$objects").toList();
    // The class record is appended, so existing indexes stay valid and the new record's index is
    // the size minus one.
    objects.append(
        QVariantMap{{"$classname", className}, {"$classes", QStringList({className, "NSObject"})}});
    const auto classUid = QVariant::fromValue(platform::PropertyListUid{quint64(objects.size() - 1)});
    for (QVariant& object : objects) {
        QVariantMap map = object.toMap();
        const QVariant key = map.value(nameKey);
        // Entries without the key give an invalid value and fail the type check, so strings,
        // numbers and class records pass through untouched.
        if (key.metaType() == QMetaType::fromType<platform::PropertyListUid>() &&
            objects.value(qsizetype(key.value<platform::PropertyListUid>().value)).toString() == name) {
            map.insert("$class", classUid);
            object = map;
        }
    }
    // The list is a copy of the one in the archive, so it must be put back before writing.
    archive.insert("$objects", objects);
    // A failure here ends only this helper; the calling test runs on.
    ASSERT_TRUE(platform::PropertyList::writeFile(archive, path, platform::PropertyList::Format::Binary));
}

} // namespace

TEST_F(CatalogGroups, UnknownKindsInTheGroupsFileAreLeftOutTheRestKeptAndTheFileKeptAside)
{
    f.catalog->createNewNonTapeClipGroup()->setName("Keep");
    f.catalog->createNewNonTapeClipGroup()->setName("From a later version");
    auto smart = RQSmartClipGroup::create();
    smart->setName("Alpha");
    // The smart group nests the string condition inside an "or" condition, so the unknown class
    // placed there later lies below the group and not at the top level of the file.
    auto any = std::make_shared<RQOrCondition>();
    auto condition = std::make_shared<RQStringCondition>();
    condition->setConditionInfo(
        {{"key", "name"}, {"displayKey", "Name"}, {"conditionClassName", "RQStringCondition"}});
    condition->setMatchValue("alpha");
    any->addToConditions(condition);
    smart->setTopLevelCondition(any);
    f.catalog->addNewSmartGroup(smart);
    f.finishPass();
    const QString file = QDir(f.folder).filePath(RQMasterCatalog::nonTapeGroupsFilename());
    // The two changes should have different effects: an unknown group is dropped as a whole, while
    // an unknown condition costs the smart group its matches but not its place in the list.
    giveUnknownClass(file, "clip-group-name", "From a later version", "RQFutureGroup");
    giveUnknownClass(file, "string-condition-match-value", "alpha", "RQFutureCondition");
    // Read after both changes, because the copy kept aside must equal the file as the next opening
    // finds it.
    const QByteArray original = fileBytes(file);

    QStringList problems;
    // Registered before f.open(), since the problem is reported while the file is being read.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        RQStorageProblem::StorageProblemNotification, [&](const platform::Notification& n) {
            problems << n.userInfo.value(RQStorageProblem::MessageKey).toString();
        });
    f.open();
    QStringList names;
    for (const auto& group : f.catalog->nonTapeClipGroups())
        names << group->name();
    EXPECT_EQ(names, QStringList({"Keep", "Alpha"}));
    // The condition that cannot be read matches nothing.
    EXPECT_TRUE(f.catalog->nonTapeClipGroups()[1]->allClips().empty());
    // Two unknown classes in one file lead to a single report, and its message names the group
    // class.
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains("RQFutureGroup")) << problems[0].toStdString();
    EXPECT_EQ(fileBytes(file + ".older"), original);

    // Groups made now are saved.
    f.catalog->createNewNonTapeClipGroup()->setName("New");
    f.finishPass();
    f.open();
    // Keep, Alpha and New make three, so the file is writable again after the problem and the
    // unknown group is not among those read back.
    EXPECT_EQ(f.catalog->nonTapeClipGroups().size(), 3u);
}

TEST_F(CatalogGroups, DeletingATapeKeepsEveryOtherUndoWorkingAndDropsItsOwnSteps)
{
    auto group = f.catalog->createNewNonTapeClipGroup();
    group->addToClips(b->allClips()[0]);
    group->addToClips(a->allClips()[0]);
    f.finishPass();
    f.undo->removeAllActions();
    a->allClips()[1]->setName("renamed");
    f.finishPass();
    // This pointer keeps the clip alive after its tape is gone, so its name can still be checked
    // after the undo.
    const auto goneClip = b->allClips()[1];
    goneClip->setName("gone with its tape");
    f.finishPass();

    // The undo stack now holds the renaming of an alpha clip below that of a Beta clip. Removing
    // Beta must drop the upper step and register none of its own, so that the next undo reaches
    // the alpha clip.
    f.catalog->removeVideoSource(b);
    f.finishPass();
    EXPECT_EQ(clipNames(group->allClips()), QStringList({"alpha clip 0"}));
    // Registration left switched off would go unnoticed here, but later edits could no longer be
    // undone.
    EXPECT_TRUE(f.undo->isUndoRegistrationEnabled());
    // The deleted tape's own step is gone; the one before it still undoes.
    ASSERT_TRUE(f.undo->canUndo());
    f.undo->undo();
    EXPECT_EQ(a->allClips()[1]->name(), "alpha clip 1");
    EXPECT_EQ(goneClip->name(), "gone with its tape");
    EXPECT_FALSE(f.undo->canUndo());
    // And what is done afterwards is undoable.
    c->allClips()[0]->setName("later");
    f.finishPass();
    f.undo->undo();
    EXPECT_EQ(c->allClips()[0]->name(), "Cid clip 0");
}

TEST_F(CatalogGroups, ClipOfADeletedTapeLeavesTheSearchResultOfACatalogWideGroup)
{
    auto group = f.catalog->createNewNonTapeClipGroup();
    group->addToClips(a->allClips()[0]);
    group->addToClips(b->allClips()[0]);
    f.finishPass();
    auto criteria = std::make_shared<RQSearchCriteria>();
    criteria->setSearchKeys({RQSearchCriteria::NameKey});
    // Both clips match, "alpha clip 0" and "Beta clip 0", so a smaller result later can only come
    // from the removal.
    criteria->setSearchString("clip 0");
    group->searchClipsUsingSearchCriteria(criteria);
    ASSERT_EQ(group->displayClips().size(), 2u);

    f.catalog->removeVideoSource(b);
    f.finishPass();
    // The search is not run again; the group itself must take the clip out of its current result
    // and correct the count.
    EXPECT_EQ(clipNames(group->displayClips()), QStringList({"alpha clip 0"}));
    EXPECT_EQ(group->numberOfFilteredClips(), 1);
}

// The keyword tree: edits with undo, the walks, and the handler's two files,
// their load order, the older form, unreadable copies and the seed.
#include "tests/catalog/CatalogFixture.h"
#include "tests/catalog/LogCapture.h"

#include "catalog/keywords/RQKeyword.h"
#include "catalog/keywords/RQKeywordHandler.h"
#include "catalog/model/RQChangeTypes.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/NotificationCenter.h"
#include "tests/support/TypedStreamWriter.h"

#include <gtest/gtest.h>

using namespace rqtest;

namespace {

QStringList namesOf(const RQKeyword::List& keywords)
{
    QStringList names;
    for (const auto& keyword : keywords)
        names.append(keyword->name());
    return names;
}

RQKeyword::Ptr withChildren(const QString& name, const QStringList& children)
{
    auto keyword = RQKeyword::create(name);
    for (const QString& child : children)
        keyword->addToChildKeywords(RQKeyword::create(child));
    return keyword;
}

void writeKeywords(const QString& path, const RQKeyword::List& roots)
{
    QDir().mkpath(QFileInfo(path).path());
    // A failed ASSERT leaves only the function it stands in, so the calling test goes on. It also
    // needs a function that returns void, which is why this helper reports no result.
    ASSERT_TRUE(platform::KeyedArchiver::archiveRootObjectsToFile({roots.begin(), roots.end()}, path));
}

RQKeyword::List readKeywords(const QString& path)
{
    // Registered before reading, so that the unarchiver can find the class for the keywords in the
    // file.
    RQKeyword::registerArchiveClass();
    std::vector<platform::ObjectPtr> objects;
    RQKeyword::List keywords;
    // A file that can't be read gives an empty list, the same as an archive without keywords.
    // Tests that expect content therefore check the size or the names before they index into it.
    if (platform::KeyedUnarchiver::unarchiveObjectsWithFile(path, &objects)) {
        for (const auto& object : objects)
            keywords.push_back(std::dynamic_pointer_cast<RQKeyword>(object));
    }
    return keywords;
}

// Gives each test the tree A with children A1, A2 and A3, and an undo manager with nothing on it.
// The manager is set after the tree is built, and whatever the set-up registered is cleared once
// the pass has ended, so that canUndo() and the action names speak for the test's own edits.
struct KeywordTest : ::testing::Test {
    void SetUp() override
    {
        undo = std::make_shared<platform::UndoManager>();
        root = withChildren("A", {"A1", "A2", "A3"});
        root->setUndoManager(undo);
        endPass();
        undo->removeAllActions();
    }
    std::shared_ptr<platform::UndoManager> undo;
    RQKeyword::Ptr root;
};

} // namespace

TEST_F(KeywordTest, RenameToTheSameNamePostsNothingAndRegistersNothing)
{
    int notices = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        RQNotice::KeywordDidChange, [&](const platform::Notification&) { ++notices; });
    root->setName("A");
    CatalogFixture::finishPass();
    EXPECT_EQ(notices, 0);
    // Setting the name it already has must leave no empty step behind, or the user would undo once
    // without seeing a change.
    EXPECT_FALSE(undo->canUndo());

    root->setName("B");
    CatalogFixture::finishPass();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(undo->undoActionName(), "Keyword Name Change");
    undo->undo();
    EXPECT_EQ(root->name(), "A");
    undo->redo();
    EXPECT_EQ(root->name(), "B");
}

TEST_F(KeywordTest, ChildAdditionRemovalAndMoveUndoBothWays)
{
    const auto a1 = root->childKeywords()[0];
    const auto a2 = root->childKeywords()[1];
    root->removeFromChildKeywords(a2);
    endPass();
    EXPECT_EQ(namesOf(root->childKeywords()), QStringList({"A1", "A3"}));
    EXPECT_EQ(a2->parent(), nullptr);
    EXPECT_EQ(undo->undoActionName(), "Child Keyword Removed");
    undo->undo();
    // A2 comes back between A1 and A3 and not at the end, so the undo has to remember the index as
    // well as the child.
    EXPECT_EQ(namesOf(root->childKeywords()), QStringList({"A1", "A2", "A3"}));
    // Removal cleared the link to the parent, and the undo has to restore it together with the
    // place in the list.
    EXPECT_EQ(a2->parent(), root);
    undo->redo();
    EXPECT_EQ(namesOf(root->childKeywords()), QStringList({"A1", "A3"}));
    // Brings A2 back, so that the move below starts from three children.
    undo->undo();

    // The first of three moved to index 3 becomes the last.
    root->moveChildKeyword(a1, 3);
    endPass();
    // Index 3 is one past the last of three children and still a valid target: with A1 taken out
    // the list is A2, A3, and A1 goes after them.
    EXPECT_EQ(namesOf(root->childKeywords()), QStringList({"A2", "A3", "A1"}));
    EXPECT_EQ(undo->undoActionName(), "Keyword Reordering");
    undo->undo();
    EXPECT_EQ(namesOf(root->childKeywords()), QStringList({"A1", "A2", "A3"}));
    undo->redo();
    EXPECT_EQ(namesOf(root->childKeywords()), QStringList({"A2", "A3", "A1"}));

    auto added = RQKeyword::create("A4");
    // 99 is far past the end of a list of three and is accepted all the same; the undo below has
    // to find the child wherever it was put.
    root->insertChildKeyword(added, 99);
    endPass();
    // A keyword created alone takes over the undo manager of the tree it joins, so that later
    // edits to it can be undone too.
    EXPECT_EQ(added->undoManager(), undo);
    EXPECT_EQ(undo->undoActionName(), "Child Keyword Added");
    undo->undo();
    EXPECT_EQ(root->indexOfChildKeyword(added), -1);
}

TEST_F(KeywordTest, TreeRefusesCyclesAndDuplicates)
{
    const auto a1 = root->childKeywords()[0];
    a1->addToChildKeywords(root); // an ancestor
    a1->addToChildKeywords(a1);   // itself
    root->addToChildKeywords(a1); // already a child
    // The refusals are silent: the calls return as usual and the tree is unchanged. No children on
    // A1 covers the first two calls, and three children on A covers the third.
    EXPECT_FALSE(a1->hasChildKeywords());
    EXPECT_EQ(root->childKeywords().size(), 3u);
}

TEST_F(KeywordTest, WalksAndLookups)
{
    auto a1a = RQKeyword::create("A1a");
    root->childKeywords()[0]->addToChildKeywords(a1a);
    // The walk goes level by level: A1a, the child of A1, comes after A2 and A3. A walk that went
    // down first would list it right after A1.
    EXPECT_EQ(namesOf(root->everyChildKeyword()), QStringList({"A1", "A2", "A3", "A1a"}));
    // The argument is the supposed ancestor, at any depth: A is the parent of A1, which is the
    // parent of A1a. Asked the other way round, the answer is no.
    EXPECT_TRUE(a1a->keywordIsParent(root));
    EXPECT_FALSE(root->keywordIsParent(a1a));
    EXPECT_EQ(root->keywordForName("A1a"), a1a);
    EXPECT_EQ(root->keywordForUniqueId(a1a->globallyUniqueId()), a1a);
    // An empty id has to find nothing. A keyword's stored id can itself be empty, as the round
    // trip of the archive shows, and a plain comparison could match one of those.
    EXPECT_EQ(root->keywordForUniqueId(QString()), nullptr);
    // Names are compared with their case: "A1a" is found and "a1a" is not.
    EXPECT_EQ(root->keywordForName("a1a"), nullptr);
}

TEST(KeywordArchive, KeyedRoundTripKeepsIdsChildrenAndParents)
{
    const QString path = QDir::home().filePath("k/Keywords");
    auto a = withChildren("A", {"A1"});
    // Asking for the id is what gives the child a stored one. The id of A is never asked for, so A
    // is expected to come back with an empty stored id.
    const QString id = a->childKeywords()[0]->globallyUniqueId();
    writeKeywords(path, {a, RQKeyword::create("B")});
    const auto read = readKeywords(path);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->name(), "A");
    EXPECT_TRUE(read[0]->storedUniqueId().isEmpty());
    ASSERT_EQ(read[0]->childKeywords().size(), 1u);
    EXPECT_EQ(read[0]->childKeywords()[0]->storedUniqueId(), id);
    // The link to the parent has to be the very object that was read, not another keyword of the
    // same name.
    EXPECT_EQ(read[0]->childKeywords()[0]->parent(), read[0]);
    EXPECT_FALSE(read[1]->hasChildKeywords());
}

// --- The handler

namespace {
struct HandlerTest : ::testing::Test {
    void SetUp() override { f.open(); }
    std::shared_ptr<RQKeywordHandler> handler()
    {
        return RQKeywordHandler::sharedKeywordHandlerForMasterCatalog(f.catalog);
    }
    QString catalogCopy() const { return QDir(f.folder).filePath("Keywords"); }
    static QString supportCopy() { return RQKeywordHandler::applicationSupportKeywordsPath(); }
    CatalogFixture f;
};
} // namespace

TEST_F(HandlerTest, WithoutFilesTheSeedIsUsedAndBothCopiesWritten)
{
    const auto roots = handler()->rootKeywords();
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots[0]->name(), "Family");
    EXPECT_EQ(namesOf(roots[0]->childKeywords()), QStringList({"Kids", "Parents", "Grandparents"}));
    EXPECT_EQ(roots[0]->undoManager(), f.undo);
    // No edit was made and no pass was ended, so it is the load itself that writes the seed to
    // both places.
    EXPECT_EQ(namesOf(readKeywords(catalogCopy())), namesOf(roots));
    EXPECT_EQ(namesOf(readKeywords(supportCopy())), namesOf(roots));
    EXPECT_EQ(f.catalog->keywordSource(), handler());
}

TEST_F(HandlerTest, LoadingTheSeedIsNoEditAndTheHandlerGoesWithItsCatalog)
{
    // A weak pointer watches the handler without keeping it alive. The inner block lets go of the
    // test's own pointer, or the handler could never expire.
    std::weak_ptr<RQKeywordHandler> released;
    {
        const auto h = handler();
        ASSERT_FALSE(h->rootKeywords().empty());
        // The undo manager reaches down to the children, yet setting it while loading may leave
        // nothing to undo; that is checked after the pass has ended.
        EXPECT_EQ(h->rootKeywords()[0]->childKeywords()[0]->undoManager(), f.undo);
        released = h;
    }
    endPass();
    EXPECT_FALSE(f.undo->canUndo());
    RQKeywordHandler::invalidateSharedKeywordHandler();
    // The catalog was given the handler as its keyword source, so expiry also shows that nobody
    // still holds on to it after the shared one is dropped.
    EXPECT_TRUE(released.expired());
}

TEST_F(HandlerTest, CatalogCopyWinsThenTheSupportCopyWhichTheNextChangeCopiesIn)
{
    writeKeywords(supportCopy(), {RQKeyword::create("Support")});
    writeKeywords(catalogCopy(), {RQKeyword::create("Catalog")});
    EXPECT_EQ(namesOf(handler()->rootKeywords()), QStringList({"Catalog"}));

    // A new catalog folder without a copy of its own.
    RQKeywordHandler::invalidateSharedKeywordHandler();
    // The shared handler was dropped first, because one that had already loaded would go on
    // answering "Catalog" from memory. With this copy gone, the support copy is next in line.
    QFile::remove(catalogCopy());
    const auto h = handler();
    EXPECT_EQ(namesOf(h->rootKeywords()), QStringList({"Support"}));
    // Reading the support copy writes nothing into the catalog folder; the rename below does that,
    // and brings both copies to the same state.
    EXPECT_FALSE(QFileInfo::exists(catalogCopy()));
    h->rootKeywords()[0]->setName("Renamed");
    CatalogFixture::finishPass();
    EXPECT_EQ(namesOf(readKeywords(catalogCopy())), QStringList({"Renamed"}));
    EXPECT_EQ(namesOf(readKeywords(supportCopy())), QStringList({"Renamed"}));
}

TEST_F(HandlerTest, OlderCatalogCopyIsReadAndRewrittenKeyed)
{
    TypedStreamWriter w;
    w.beginArray(1, "NSMutableArray");
    // An object's fields follow in a fixed order without names: the keyword's name, its id, then
    // the array of its children. The child further down has nil for both id and children. The four
    // calls to endObject() close the child, the inner array, the parent and the outer array, in
    // that order.
    w.beginObject({{"RQKeyword", 0}, {"RQBaseModel", 0}, {"NSObject", 0}});
    w.encodeString("Old");
    w.encodeString("ID-OLD");
    w.beginArray(1);
    w.beginObject({{"RQKeyword", 0}});
    w.encodeString("Child");
    w.encodeNil();
    w.encodeNil();
    w.endObject();
    w.endObject();
    w.endObject();
    w.endObject();
    writeBytes(catalogCopy(), w.data());

    const auto roots = handler()->rootKeywords();
    ASSERT_EQ(namesOf(roots), QStringList({"Old"}));
    EXPECT_EQ(roots[0]->storedUniqueId(), "ID-OLD");
    ASSERT_EQ(roots[0]->childKeywords().size(), 1u);
    // The stream holds no link from child to parent, so it has to be set after reading.
    EXPECT_EQ(roots[0]->childKeywords()[0]->parent(), roots[0]);
    // readKeywords() goes through the keyed unarchiver, so getting the names back shows that the
    // file was rewritten in the new form just by loading it.
    const auto rewritten = readKeywords(catalogCopy());
    ASSERT_EQ(namesOf(rewritten), QStringList({"Old"}));
    EXPECT_EQ(namesOf(rewritten[0]->childKeywords()), QStringList({"Child"}));
}

TEST_F(HandlerTest, UnreadableCopiesAreKeptAsideBeforeAnythingIsSaved)
{
    writeBytes(catalogCopy(), "not an archive");
    writeBytes(supportCopy(), "neither is this");
    LogCapture log;
    const auto roots = handler()->rootKeywords();
    ASSERT_FALSE(roots.empty()); // the seed
    // The seed is about to be saved under the original names, so the unreadable bytes are kept,
    // unchanged, beside them. The check on the catalog copy below shows that the seed did take its
    // place.
    EXPECT_EQ(fileBytes(catalogCopy() + " (unreadable)"), "not an archive");
    EXPECT_EQ(fileBytes(supportCopy() + " (unreadable)"), "neither is this");
    EXPECT_EQ(namesOf(readKeywords(catalogCopy())), namesOf(roots));
    endPass();
    EXPECT_TRUE(log.all().contains("Could not read the keywords"));
}

TEST_F(HandlerTest, RootEditsSaveAndUndo)
{
    writeKeywords(catalogCopy(), {RQKeyword::create("A"), RQKeyword::create("B"), RQKeyword::create("C")});
    const auto h = handler();
    const auto a = h->rootKeywords()[0];
    h->moveKeyword(a, 3);
    // The file is read straight after the move, with no pass ended in between: edits to the list
    // of roots are saved at once. In the test of the support copy, the rename of a single keyword
    // is followed by the end of a pass before the files are read.
    EXPECT_EQ(namesOf(readKeywords(catalogCopy())), QStringList({"B", "C", "A"}));
    endPass();
    f.undo->undo();
    EXPECT_EQ(namesOf(h->rootKeywords()), QStringList({"A", "B", "C"}));
    // Undoing is an edit like the others and has to reach the file too, or the next start would
    // bring the undone order back.
    EXPECT_EQ(namesOf(readKeywords(catalogCopy())), QStringList({"A", "B", "C"}));

    auto d = RQKeyword::create("D");
    h->insertKeyword(d, 1);
    EXPECT_EQ(namesOf(readKeywords(supportCopy())), QStringList({"A", "D", "B", "C"}));
    EXPECT_EQ(d->undoManager(), f.undo);
    endPass();
    f.undo->undo();
    EXPECT_EQ(namesOf(h->rootKeywords()), QStringList({"A", "B", "C"}));

    auto flat = withChildren("E", {"E1", "E2"});
    h->addToKeywords(flat);
    // The flattened list holds children as well as roots. E stands last among the roots, so its
    // two children end the list.
    EXPECT_EQ(namesOf(h->flattenedKeywords()), QStringList({"A", "B", "C", "E", "E1", "E2"}));
    h->removeFromKeywords(flat);
    EXPECT_EQ(namesOf(readKeywords(catalogCopy())), QStringList({"A", "B", "C"}));
}

TEST_F(HandlerTest, ALocationChangeGivesANewHandlerOnTheNewFolder)
{
    writeKeywords(catalogCopy(), {RQKeyword::create("First")});
    const auto first = handler();
    EXPECT_EQ(namesOf(first->rootKeywords()), QStringList({"First"}));
    int invalidated = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        RQKeywordHandler::InvalidatedNotification, [&](const platform::Notification&) { ++invalidated; });

    const QString second = QDir::home().filePath("Second");
    // The new folder is filled before the location changes, so that the next handler finds a copy
    // there and doesn't fall back on another source.
    writeKeywords(QDir(second).filePath("Keywords"), {RQKeyword::create("Second")});
    Prefs::sharedPrefs().setCatalogLocation(second);
    f.catalog->catalogLocationWasChanged();
    // At least one notice is asked for, since more than one part of the change may post it.
    EXPECT_GE(invalidated, 1);
    const auto next = handler();
    // The test still holds the first handler, so its address can't have been reused and different
    // pointers do mean different handlers.
    EXPECT_NE(next, first);
    EXPECT_EQ(namesOf(next->rootKeywords()), QStringList({"Second"}));

    // The old handler no longer writes anything.
    first->rootKeywords()[0]->setName("Changed");
    CatalogFixture::finishPass();
    // The old handler and its keywords are still alive here. If it went on saving, the rename
    // would overwrite the keywords in the folder the catalog has left.
    EXPECT_EQ(namesOf(readKeywords(catalogCopy())), QStringList({"First"}));
}

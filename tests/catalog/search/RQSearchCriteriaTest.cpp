// Search over names, descriptions, keywords and recording dates, and the
// matching of containers.
#include "tests/catalog/CatalogFixture.h"

#include "catalog/keywords/RQKeywordHandler.h"
#include "catalog/model/RQNonTapeClipGroup.h"
#include "catalog/search/RQSearchCriteria.h"

#include <gtest/gtest.h>

using namespace rqtest;

namespace {
// Drives RQSearchCriteria against two clips on one tape, one with the word beach in its name and
// the other with it as a keyword. SetUp registers the keyword with the catalog's handler before it
// is attached to the second clip by its global id. The table test sends texts and key lists
// through matches(), which builds fresh criteria for every call, so no setting carries over
// between cases. The other tests ask about the tape itself, filter a clip list, and run one shared
// search through a tape and a group.
struct SearchTest : ::testing::Test {
    void SetUp() override
    {
        f.open();
        auto handler = RQKeywordHandler::sharedKeywordHandlerForMasterCatalog(f.catalog);
        beach = RQKeyword::create("Beach");
        handler->addToKeywords(beach);
        tape = f.addTape("T", 0);
        // The explicit date is what the case "May 05 12 2004" finds; the second clip gets none
        // here and must not match that text.
        party = makeClip("Party at the beach", QDateTime(QDate(2004, 5, 12), QTime(9, 0)));
        // The table expects both "sunny day" and "sunny\tday" to find this text, so a blank and a
        // tab between the words both have to work.
        party->setClipDescription("  Sunny\tday ");
        tagged = makeClip("Clip 2");
        tape->addToClips(party);
        tape->addToClips(tagged);
        tagged->addToKeywords(beach->globallyUniqueId());
    }
    bool matches(const QString& text, const QStringList& keys, const std::shared_ptr<RQVideoClip>& clip)
    {
        RQSearchCriteria c;
        c.setSearchString(text);
        c.setSearchKeys(keys);
        return c.videoClipMatches(*clip);
    }
    CatalogFixture f;
    RQKeyword::Ptr beach;
    std::shared_ptr<RQVideoTape> tape;
    std::shared_ptr<RQVideoClip> party, tagged;
};
} // namespace

TEST_F(SearchTest, FieldsWordsAndTrailingBlanks)
{
    // An empty key list does not restrict the fields: "beach" then finds one clip by its name and
    // the other by its keyword.
    const QStringList all;
    const QStringList name{"name"};
    const QStringList description{"description"};
    const QStringList keywords{"keywords"};
    struct Case {
        const char* text;
        QStringList keys;
        bool party;
        bool tagged;
    };
    const std::vector<Case> cases = {
        {"BEACH", name, true, false},
        {"beach party", name, true, false},     // every word, any order
        {"beach dog", name, false, false},      // one word missing
        {"beach ", name, false, false},         // a trailing blank must be found as typed
        {"the beach", name, true, false},       // found as typed
        {"beach  party", name, false, false},   // two blanks: an empty word is found nowhere
        {"beach party", keywords, false, true}, // one word suffices in keywords
        {"beach ", keywords, false, true},
        {"dog", keywords, false, false},
        {"sunny day", description, true, false}, // the field is trimmed of blanks and tabs
        {"sunny\tday", description, true, false},
        {"", all, false, false},              // an empty text is found nowhere
        {"May 05 12 2004", all, true, false}, // the recording-date search text
        {"beach", all, true, true},
        {"beach", {"other"}, false, false},            // a key list without a known field
        {"clip 2", {"keywords", "name"}, false, true}, // name decides first
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matches(c.text, c.keys, party), c.party) << c.text << " " << c.keys.join(',').toStdString();
        EXPECT_EQ(matches(c.text, c.keys, tagged), c.tagged)
            << c.text << " " << c.keys.join(',').toStdString();
    }
}

TEST_F(SearchTest, ContainersMatchByNameOrDescriptionNeverByKeywords)
{
    tape->setName("Summer");
    tape->setSourceDescription("Holiday in Spain");
    RQSearchCriteria c;
    c.setSearchString("summer");
    EXPECT_TRUE(c.clipContainerMatches(*tape));
    // The text still fits the tape's name, so the false result comes from the key list alone.
    c.setSearchKeys({"keywords"});
    EXPECT_FALSE(c.clipContainerMatches(*tape));
    c.setSearchKeys({"description"});
    EXPECT_FALSE(c.clipContainerMatches(*tape));
    // The key list is still {"description"}, so this match comes from the source description.
    c.setSearchString("spain");
    EXPECT_TRUE(c.clipContainerMatches(*tape));

    RQSearchCriteria none;
    const RQVideoClipList clips = tape->allClips();
    // Criteria whose text was never set let the whole list through, although an empty text matches
    // neither clip in the table above.
    EXPECT_EQ(none.filterVideoClips(clips), clips);
    none.setSearchString("party");
    EXPECT_EQ(none.filterVideoClips(clips), RQVideoClipList({party}));
}

TEST_F(SearchTest, EveryContainerFiltersItsDisplayedClips)
{
    auto criteria = std::make_shared<RQSearchCriteria>();
    criteria->setSearchString("beach");
    criteria->setSearchKeys({"keywords"});
    tape->searchClipsUsingSearchCriteria(criteria);
    // The first clip has beach in its name, but the keys name keywords alone, so it drops out.
    EXPECT_EQ(tape->displayClips(), RQVideoClipList({tagged}));
    auto group = f.catalog->createNewNonTapeClipGroup();
    group->addToClips(party);
    group->addToClips(tagged);
    group->searchClipsUsingSearchCriteria(criteria);
    EXPECT_EQ(group->displayClips(), RQVideoClipList({tagged}));
}

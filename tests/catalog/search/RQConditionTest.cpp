// Typed conditions over a table of clips and operators, compound conditions,
// the key table, copies, descriptions and both archive forms.
#include "tests/catalog/CatalogFixture.h"
#include "tests/catalog/LogCapture.h"

#include "catalog/keywords/RQKeywordHandler.h"
#include "catalog/legacy/RQGroupLegacyReading.h"
#include "catalog/legacy/RQVideoClipLegacyFields.h"
#include "catalog/search/RQAndCondition.h"
#include "catalog/search/RQBooleanCondition.h"
#include "catalog/search/RQCategorizationCondition.h"
#include "catalog/search/RQClipProperty.h"
#include "catalog/search/RQConditionClasses.h"
#include "catalog/search/RQConditionKeyInfo.h"
#include "catalog/search/RQConditionOperator.h"
#include "catalog/search/RQDateCondition.h"
#include "catalog/search/RQIntegerCondition.h"
#include "catalog/search/RQKeywordCondition.h"
#include "catalog/search/RQMonthCondition.h"
#include "catalog/search/RQOrCondition.h"
#include "catalog/search/RQStringCondition.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Resources.h"
#include "platform/TypedStreamReader.h"
#include "tests/support/TypedStreamWriter.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace rqtest;
using Op = RQConditionOperator;

namespace {

QVariantMap entry(const QString& key, const QString& display = QStringLiteral("Field"))
{
    return {{"key", key}, {"displayKey", display}};
}

// The info map set here replaces the entry a new condition takes from the shared table, so key
// alone decides which clip property is compared. No value is set, which suits flag conditions and
// callers that use a typed setter afterwards.
template <class T> std::shared_ptr<T> condition(const QString& key, const QString& op)
{
    auto c = std::make_shared<T>();
    c->setConditionInfo(entry(key));
    c->setConditionOperator(op);
    return c;
}

// A null QString leaves the property unset while an empty one is stored, so clipWith(QString())
// and clipWith("", "") give the absent and the empty text that string conditions are tested on. An
// invalid date likewise leaves the clip undated.
std::shared_ptr<RQVideoClip> clipWith(const QString& name, const QString& description = QString(),
                                      const QDateTime& recorded = {}, float seconds = 0)
{
    auto clip = RQVideoClip::create();
    if (!name.isNull())
        clip->setName(name);
    if (!description.isNull())
        clip->setClipDescription(description);
    if (recorded.isValid())
        clip->setDateRecorded(recorded);
    clip->setDurationInSeconds(seconds);
    return clip;
}

struct Row {
    const char* what;
    std::shared_ptr<RQSmartCondition> condition;
    std::shared_ptr<RQVideoClip> clip;
    bool matches;
};

void expectRows(const std::vector<Row>& rows)
{
    for (const auto& row : rows)
        EXPECT_EQ(row.condition->clipMatches(*row.clip), row.matches) << row.what;
}

std::shared_ptr<RQStringCondition> text(const QString& key, const QString& op, const QString& value)
{
    auto c = condition<RQStringCondition>(key, op);
    c->setConditionValue(value, 0);
    return c;
}

} // namespace

// Contains ignores case, whereas starts with and is equal to compare exactly. An absent text
// counts as empty, just like "", but it also fails does not contain, so that operator is more than
// a negated contains.
TEST(StringCondition, OperatorsOverPresentEmptyAndAbsentTexts)
{
    const auto beach = clipWith("Beach party", "");
    const auto none = clipWith(QString()); // no name, no description
    const auto empty = clipWith("", "");
    // QString::contains returns true for an empty search text, so the two rows with one hold only
    // if the condition handles that case itself: contains has to fail and does not contain has to
    // pass.
    expectRows({
        {"contains ignores case", text("name", Op::containsConditionOperator(), "BEACH"), beach, true},
        {"contains the empty text: never", text("name", Op::containsConditionOperator(), ""), beach, false},
        {"does not contain", text("name", Op::doesNotContainConditionOperator(), "dog"), beach, true},
        {"does not contain the empty text", text("name", Op::doesNotContainConditionOperator(), ""), beach,
         true},
        {"does not contain, absent value", text("name", Op::doesNotContainConditionOperator(), "dog"), none,
         false},
        {"starts with respects case", text("name", Op::startsWithConditionOperator(), "beach"), beach, false},
        {"starts with", text("name", Op::startsWithConditionOperator(), "Beach"), beach, true},
        {"ends with", text("name", Op::endsWithConditionOperator(), "party"), beach, true},
        {"is equal to is exact", text("name", Op::isEqualToConditionOperator(), "beach party"), beach, false},
        {"is equal to", text("name", Op::isEqualToConditionOperator(), "Beach party"), beach, true},
        {"is empty, absent", text("clipDescription", Op::isEmptyConditionOperator(), ""), none, true},
        {"is empty, empty text", text("clipDescription", Op::isEmptyConditionOperator(), ""), empty, true},
        {"is not empty, absent", text("clipDescription", Op::isNotEmptyConditionOperator(), ""), none, false},
        {"is not empty, empty text", text("clipDescription", Op::isNotEmptyConditionOperator(), ""), empty,
         false},
        {"an operator it does not offer", text("name", Op::isLessThanConditionOperator(), "a"), beach, false},
    });
    // This operator needs no operand, so the condition asks for no entry even though "x" is
    // stored. The stored text stays readable behind it.
    auto c = text("name", Op::isEmptyConditionOperator(), "x");
    EXPECT_EQ(c->entryType(), RQSmartCondition::NoEntry);
    c->setConditionValue(42, 0); // not a text: ignored
    EXPECT_EQ(c->matchValue(), "x");
}

TEST(NumberMonthFlagAndCategorizationConditions, OperatorsAndAbsentValues)
{
    // One clip is dated and the other is not, which serves the rows on missing dates. The
    // durations 9 and 10 also tell numeric from text order: compared as texts, "9" would come
    // after "10".
    const auto nine = clipWith("a", {}, QDateTime(QDate(2004, 12, 1), QTime(8, 0)), 9);
    const auto ten = clipWith("b", {}, {}, 10);
    // The value goes in as text because the condition parses a leading integer from it: " 10
    // seconds" gives 10, with the blank skipped and the word ignored.
    auto number = [](const QString& op, const char* value, const QString& key = "durationInSeconds") {
        auto c = condition<RQIntegerCondition>(key, op);
        c->setConditionValue(QString::fromLatin1(value), 0);
        return c;
    };
    auto month = [](const QString& op, int value) {
        auto c = condition<RQMonthCondition>("dateRecordedMonth", op);
        c->setConditionValue(value, 0);
        return c;
    };
    auto wide = clipWith("w");
    wide->setAnamorphic(true);
    // The undated clip fails equal to 0, less than 3000 and greater than -1 alike. If its missing
    // year were taken as 0, all three would match, so absence has to be settled before comparing.
    // Flags differ: does not exist is true for a clip whose flag was not set.
    expectRows({
        {"less than 10: 9", number(Op::isLessThanConditionOperator(), "10"), nine, true},
        {"less than 10: 10", number(Op::isLessThanConditionOperator(), "10"), ten, false},
        {"equal 10", number(Op::isEqualToConditionOperator(), " 10 seconds"), ten, true},
        {"greater than 9", number(Op::isGreaterThanConditionOperator(), "9"), ten, true},
        {"year of a clip without a date: equal",
         number(Op::isEqualToConditionOperator(), "0", "dateRecordedYear"), ten, false},
        {"... less", number(Op::isLessThanConditionOperator(), "3000", "dateRecordedYear"), ten, false},
        {"... greater", number(Op::isGreaterThanConditionOperator(), "-1", "dateRecordedYear"), ten, false},
        {"December is December", month(Op::isEqualToConditionOperator(), 12), nine, true},
        {"December is not May", month(Op::isNotEqualToConditionOperator(), 5), nine, true},
        {"no date: is not", month(Op::isNotEqualToConditionOperator(), 5), ten, false},
        {"widescreen exists", condition<RQBooleanCondition>("isAnamorphic", Op::existsConditionOperator()),
         wide, true},
        {"widescreen does not exist",
         condition<RQBooleanCondition>("isAnamorphic", Op::doesNotExistConditionOperator()), wide, false},
        {"flag clear", condition<RQBooleanCondition>("isAnamorphic", Op::doesNotExistConditionOperator()),
         ten, true},
    });
    // Starting from 12 shows that the 0 is a real overwrite. The string condition behaves
    // differently and keeps its old text when given a value of the wrong kind.
    auto c = number(Op::isEqualToConditionOperator(), "12");
    c->setConditionValue(QVariant(5), 0); // a number condition stores 0 for anything but a text
    EXPECT_EQ(c->numberValue(), 0);
    // Twenty nines exceed the largest signed 64-bit number, 9223372036854775807, so parsing clamps
    // to that limit instead of wrapping round.
    EXPECT_EQ(RQIntegerCondition::leadingInteger("99999999999999999999"), std::numeric_limits<qint64>::max());
    auto fallback = std::make_shared<RQIntegerCondition>();
    fallback->setConditionInfo({{"key", "durationInSeconds"}, {"defaultValue", 60}});
    EXPECT_EQ(fallback->numberValue(), 60);

    // Categorizations (legacy clips): is not equal to includes clips without one.
    RQVideoClipLegacyFields fields;
    fields.name = "old";
    fields.categorization = 6; // Travel
    auto travel = RQVideoClip::create();
    travel->initWithLegacyFields(fields);
    // The same fields object fills both clips, so this change has to come after travel was
    // initialised. A value of -1 means no categorization, and such a clip passes is not equal, in
    // contrast to an undated clip under a month or date condition.
    fields.categorization = -1;
    auto uncategorized = RQVideoClip::create();
    uncategorized->initWithLegacyFields(fields);
    auto cat = [](const QString& op) {
        auto c = condition<RQCategorizationCondition>("categorization", op);
        c->setConditionValue(QVariant::fromValue(qint16(6)), 0);
        return c;
    };
    expectRows({
        {"is Travel", cat(Op::isEqualToConditionOperator()), travel, true},
        {"is not Travel", cat(Op::isNotEqualToConditionOperator()), travel, false},
        {"none is not Travel", cat(Op::isNotEqualToConditionOperator()), uncategorized, true},
    });
    EXPECT_EQ(cat(Op::isEqualToConditionOperator())->userReadableDescription(), "Field is Travel");
}

// Equality looks at the calendar day and order at the instant, so a clip from 08:15 is both equal
// to and less than a value of 14:00 on the same day. Code that treats these operators as exclusive
// would be wrong. An undated clip matches is empty but fails is not equal and less than.
TEST(DateCondition, CalendarDaysForEqualityInstantsForOrder)
{
    const QDateTime may12(QDate(2004, 5, 12), QTime(14, 0));
    const auto morning = clipWith("m", {}, QDateTime(QDate(2004, 5, 12), QTime(8, 15)));
    const auto undated = clipWith("u");
    auto date = [&](const QString& op) {
        auto c = condition<RQDateCondition>("dateRecorded", op);
        c->setConditionValue(QVariant::fromValue(platform::CalendarDate{may12, {}}), 0);
        return c;
    };
    expectRows({
        {"same day", date(Op::isEqualToConditionOperator()), morning, true},
        {"same day: not different", date(Op::isNotEqualToConditionOperator()), morning, false},
        {"08:15 is before 14:00", date(Op::isLessThanConditionOperator()), morning, true},
        {"not after", date(Op::isGreaterThanConditionOperator()), morning, false},
        {"is empty with a date", date(Op::isEmptyConditionOperator()), morning, false},
        {"is empty without one", date(Op::isEmptyConditionOperator()), undated, true},
        {"no date: is not", date(Op::isNotEqualToConditionOperator()), undated, false},
        {"no date: less", date(Op::isLessThanConditionOperator()), undated, false},
    });
    // Each date's day in its own time zone: 23:30 at UTC-5 is still the 12th there.
    const auto late = clipWith("l", {}, QDateTime(QDate(2004, 5, 12), QTime(23, 30), QTimeZone(-5 * 3600)));
    // 23:30 at UTC-5 is 04:30 UTC on the 13th, so converting to UTC before taking the day would
    // move this clip off the 12th and lose the match.
    EXPECT_TRUE(date(Op::isEqualToConditionOperator())->clipMatches(*late));
    EXPECT_EQ(date(Op::isEmptyConditionOperator())->entryType(), RQSmartCondition::NoEntry);
    EXPECT_EQ(date(Op::isEqualToConditionOperator())->entryType(), RQSmartCondition::DateEntry);

    // No value (an unreadable typed date) leaves it without one; a value of another kind is ignored.
    auto cleared = date(Op::isEqualToConditionOperator());
    // A text is not a date, so the old value stays and morning still matches. The invalid QVariant
    // that follows does clear it: conditionValues becomes empty and the same equality fails. That
    // state must also survive archiving, without turning into some default day.
    cleared->setConditionValue(QStringLiteral("May 12"), 0);
    EXPECT_TRUE(cleared->clipMatches(*morning));
    cleared->setConditionValue(QVariant(), 0);
    EXPECT_TRUE(cleared->conditionValues().isEmpty());
    EXPECT_FALSE(cleared->clipMatches(*morning));
    RQConditionClasses::registerArchiveClasses();
    QString error;
    const auto read = std::dynamic_pointer_cast<RQDateCondition>(platform::KeyedUnarchiver::unarchiveObject(
        platform::KeyedArchiver::archivedData(cleared, &error), &error));
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_FALSE(read->date().dateTime.isValid());
}

TEST(ConditionDescriptions, DisplayKeyOperatorAndValue)
{
    auto month = condition<RQMonthCondition>("dateRecordedMonth", Op::isEqualToConditionOperator());
    month->setConditionInfo(entry("dateRecordedMonth", "Month"));
    month->setMonth(12);
    // The month name depends on the locale, so the expected text takes it from QLocale as well
    // instead of spelling out an English name.
    EXPECT_EQ(month->userReadableDescription(), "Month is \"" + QLocale().monthName(12) + "\"");
    EXPECT_EQ(month->possibleValues().size(), 12);
    EXPECT_EQ(month->possibleValues()[0].toMap()["representedObject"].toInt(), 1);
    auto name = text("name", Op::containsConditionOperator(), "sea");
    EXPECT_EQ(name->userReadableDescription(), "Field contains \"sea\"");
    auto number = condition<RQIntegerCondition>("durationInSeconds", Op::isLessThanConditionOperator());
    number->setNumberValue(10);
    EXPECT_EQ(number->userReadableDescription(), "Field is less than \"10\"");
    EXPECT_EQ(condition<RQBooleanCondition>("isAnamorphic", Op::existsConditionOperator())
                  ->userReadableDescription(),
              "Field is on");
}

TEST(ConditionsFromFiles, MissingOrUnknownKeysMatchNothingAndAreLoggedOnce)
{
    LogCapture log;
    const auto clip = clipWith("x");
    // The operator is chosen with care: a plain negation over a missing property would give true,
    // yet the result must be false. The condition runs twice so that the later count of 1 proves
    // the message is not repeated on each evaluation.
    auto unknown = text("noSuchProperty", Op::doesNotContainConditionOperator(), "y");
    EXPECT_FALSE(unknown->clipMatches(*clip));
    EXPECT_FALSE(unknown->clipMatches(*clip));
    auto noOperator = text("name", QString(), "x");
    EXPECT_FALSE(noOperator->clipMatches(*clip));
    auto noKey = std::make_shared<RQStringCondition>();
    // An empty map removes the default entry that a new string condition starts with, which leaves
    // it without a key.
    noKey->setConditionInfo({});
    EXPECT_FALSE(noKey->clipMatches(*clip));
    endPass();
    EXPECT_EQ(log.all().count("noSuchProperty"), 1);
    EXPECT_TRUE(log.all().contains("it has no operator"));
    EXPECT_TRUE(log.all().contains("it has no condition key"));
    EXPECT_EQ(RQConditionClasses::conditionForClassName("NSTask"), nullptr);
    EXPECT_TRUE(RQConditionClasses::conditionForClassName("RQDateCondition") != nullptr);
}

TEST(ConditionKeyTable, OrderFirstAndLastEntriesAndAnEmptyTable)
{
    // The table is shared and returned by reference, and this test later empties it by loading a
    // file that does not exist. The reload in the last line is therefore needed: other tests in
    // the same process depend on the entries, for example for the "Keywords" label. The emptiness
    // check comes first because first() and last() must not be called on an empty list.
    auto& table = RQConditionKeyInfo::conditionKeyInfo();
    ASSERT_FALSE(table.isEmpty());
    EXPECT_EQ(table.displayKeyEntries().first(), "Name");
    EXPECT_EQ(table.keyEntries().last(), "keywords");
    // Every entry names a registered property and an allowed class.
    for (const QVariant& item : table.conditionKeyArray()) {
        const QVariantMap e = item.toMap();
        EXPECT_TRUE(RQClipProperty::forKeyPath(e["key"].toString()) != nullptr)
            << e["key"].toString().toStdString();
        EXPECT_TRUE(RQConditionClasses::isConditionClass(e["conditionClassName"].toString()));
    }
    EXPECT_EQ(std::make_shared<RQStringCondition>()->conditionKey(), "name");
    EXPECT_EQ(std::make_shared<RQKeywordCondition>()->conditionKey(), "keywords");

    // Without a table conditions have no entry: nothing indexes an empty list.
    table.loadFromFile(QDir::home().filePath("missing.plist"));
    auto c = std::make_shared<RQKeywordCondition>();
    EXPECT_TRUE(c->conditionInfo().isEmpty());
    EXPECT_TRUE(std::make_shared<RQStringCondition>()->conditionKey().isEmpty());
    EXPECT_FALSE(c->clipMatches(*clipWith("x")));
    table.loadFromFile(platform::Resources::pathForResource("conditionkeys", "plist"));
}

TEST(CompoundConditions, EmptyListsAllOfAnyOfAndDeepCopies)
{
    const auto clip = clipWith("Beach");
    const auto yes = text("name", Op::containsConditionOperator(), "bea");
    const auto no = text("name", Op::containsConditionOperator(), "dog");
    RQAndCondition all;
    RQOrCondition any;
    // With no members, both kinds match nothing. A loop that merely looks for a failing member
    // would answer true for an empty list, so the "all of" kind has to treat it separately.
    EXPECT_FALSE(all.clipMatches(*clip));
    EXPECT_FALSE(any.clipMatches(*clip));
    all.setConditions({yes});
    EXPECT_TRUE(all.clipMatches(*clip));
    all.addToConditions(no);
    any.setConditions({no, yes});
    EXPECT_FALSE(all.clipMatches(*clip));
    EXPECT_TRUE(any.clipMatches(*clip));

    // Replacing the second of three keeps its place.
    const auto third = text("name", Op::startsWithConditionOperator(), "B");
    const auto replacement = text("name", Op::endsWithConditionOperator(), "h");
    any.addToConditions(third);
    // Before the call the list is no, yes, third. The replacement must land at index 1; removing
    // yes and appending would put it at index 2 and change the order.
    any.replaceCondition(yes, replacement);
    ASSERT_EQ(any.conditions().size(), 3u);
    EXPECT_EQ(any.conditions()[1], replacement);

    // The copy is altered at both levels. Dropping its first member moves the copy of replacement
    // to index 0, and that one gets another operator. The original still has three members and
    // replacement still has ends with, so neither the list nor its conditions are shared.
    const auto copy = any.copy();
    EXPECT_FALSE(copy->isAndCondition());
    copy->removeFromConditions(copy->conditions()[0]);
    copy->conditions()[0]->setConditionOperator(Op::isEmptyConditionOperator());
    EXPECT_EQ(any.conditions().size(), 3u);
    EXPECT_EQ(replacement->conditionOperator(), Op::endsWithConditionOperator());
}

TEST(ConditionArchives, KeyedRoundTripKeepsClassesEntriesAndValues)
{
    RQConditionClasses::registerArchiveClasses();
    auto all = std::make_shared<RQAndCondition>();
    auto name = text("name", Op::startsWithConditionOperator(), "Sea");
    name->setConditionInfo({{"key", "name"}, {"displayKey", "Old Display Name"}});
    auto date = condition<RQDateCondition>("dateRecorded", Op::isLessThanConditionOperator());
    // The offset of 7200 seconds makes a lost time zone visible. QDateTime equality compares
    // instants, so 02:05:06 UTC would equal this 04:05:06 at UTC+2; the offset is therefore
    // checked separately after reading.
    const QDateTime when(QDate(2001, 2, 3), QTime(4, 5, 6), QTimeZone(7200));
    date->setDate({when, "%Y"});
    auto month = condition<RQMonthCondition>("dateRecordedMonth", Op::isNotEqualToConditionOperator());
    month->setMonth(7);
    auto number = condition<RQIntegerCondition>("durationInSeconds", Op::isGreaterThanConditionOperator());
    number->setNumberValue(12);
    auto keyword = condition<RQKeywordCondition>("keywords", Op::doesNotContainConditionOperator());
    auto kw = RQKeyword::create("K");
    keyword->setKeyword(kw);
    all->setConditions({name, date, month, number, keyword,
                        condition<RQBooleanCondition>("wasCaptured", Op::doesNotExistConditionOperator())});

    QString error;
    const auto read = std::dynamic_pointer_cast<RQAndCondition>(platform::KeyedUnarchiver::unarchiveObject(
        platform::KeyedArchiver::archivedData(all, &error), &error));
    ASSERT_TRUE(read) << error.toStdString();
    ASSERT_EQ(read->conditions().size(), 6u);
    const auto n = std::dynamic_pointer_cast<RQStringCondition>(read->conditions()[0]);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->matchValue(), "Sea");
    EXPECT_EQ(n->conditionInfo()["displayKey"], "Old Display Name"); // whatever the table says now
    EXPECT_EQ(n->conditionOperator(), Op::startsWithConditionOperator());
    const auto d = std::dynamic_pointer_cast<RQDateCondition>(read->conditions()[1]);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->date().dateTime, when);
    EXPECT_EQ(d->date().dateTime.offsetFromUtc(), 7200);
    EXPECT_EQ(std::dynamic_pointer_cast<RQMonthCondition>(read->conditions()[2])->month(), 7);
    EXPECT_EQ(std::dynamic_pointer_cast<RQIntegerCondition>(read->conditions()[3])->numberValue(), 12);
    EXPECT_EQ(std::dynamic_pointer_cast<RQKeywordCondition>(read->conditions()[4])->keywordId(),
              kw->globallyUniqueId());
    EXPECT_TRUE(std::dynamic_pointer_cast<RQBooleanCondition>(read->conditions()[5]));
}

// Writes an archive in the older form by hand and reads it back. Its values carry no names, so
// their order is the format: the entry, then the operator, then the value that belongs to the
// class. Swapping two writes here, or two reads in the decoder, would put values in the wrong
// fields.
TEST(ConditionArchives, OlderFormReadsBaseValuesThenTheClassValue)
{
    TypedStreamWriter w;
    w.beginObject({{"RQOrCondition", 0}, {"RQCompoundCondition", 0}, {"NSObject", 0}});
    // The array states its length up front, so 3 has to agree with the conditions written before
    // it is closed. Of the three endObject calls in a row at the end, the first closes the month
    // condition, the next the array and the last the outer condition.
    w.beginArray(3, "NSMutableArray");
    w.beginObject({{"RQStringCondition", 0}, {"RQBaseCondition", 0}, {"NSObject", 0}});
    w.encodeObject(QVariantMap{{"key", "name"}, {"displayKey", "Name"}});
    w.encodeString(Op::endsWithConditionOperator());
    w.encodeString("cat");
    w.endObject();
    w.beginObject({{"RQCategorizationCondition", 0}, {"RQBaseCondition", 0}, {"NSObject", 0}});
    w.encodeObject(QVariantMap{{"key", "categorization"}});
    w.encodeString(Op::isNotEqualToConditionOperator());
    w.encodeValueOfObjCType("s", 3);
    w.endObject();
    w.beginObject({{"RQMonthCondition", 0}, {"RQBaseCondition", 0}, {"NSObject", 0}});
    w.encodeObject(QVariantMap{{"key", "dateRecordedMonth"}});
    w.encodeString(Op::isEqualToConditionOperator());
    w.encodeValueOfObjCType("s", 11);
    w.endObject();
    w.endObject();
    w.endObject();

    platform::TypedStreamReader reader(w.data());
    RQGroupLegacyReading::registerDecoders(reader);
    const auto root = std::dynamic_pointer_cast<RQOrCondition>(
        RQGroupLegacyReading::objectFromValue(reader.decodeObject()));
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    ASSERT_TRUE(root);
    ASSERT_EQ(root->conditions().size(), 3u);
    const auto s = std::dynamic_pointer_cast<RQStringCondition>(root->conditions()[0]);
    EXPECT_EQ(s->matchValue(), "cat");
    EXPECT_EQ(s->conditionOperator(), Op::endsWithConditionOperator());
    const auto c = std::dynamic_pointer_cast<RQCategorizationCondition>(root->conditions()[1]);
    EXPECT_EQ(c->categorizationValue(), 3);
    EXPECT_EQ(c->conditionOperator(), Op::isNotEqualToConditionOperator());
    EXPECT_EQ(std::dynamic_pointer_cast<RQMonthCondition>(root->conditions()[2])->month(), 11);
}

// --- Keyword conditions need a catalog with a keyword tree.

namespace {
// Builds a keyword tree that is known in full: Family with the children Kids and Parents, then
// Travel as second root. One clip carries the id of Kids and the other is given no keyword here,
// so matches through a parent can be told from missing ones. SetUp opens the catalog first,
// because the handler and the tape both depend on it.
struct KeywordConditionTest : ::testing::Test {
    void SetUp() override
    {
        f.open();
        handler = RQKeywordHandler::sharedKeywordHandlerForMasterCatalog(f.catalog);
        // Walks a copy of the roots, since removing from the list being iterated could invalidate
        // the loop. Emptying the tree lets tests expect exact titles and Family as first root.
        for (const auto& root : std::vector<RQKeyword::Ptr>(handler->rootKeywords()))
            handler->removeFromKeywords(root);
        family = RQKeyword::create("Family");
        kids = RQKeyword::create("Kids");
        family->addToChildKeywords(kids);
        family->addToChildKeywords(RQKeyword::create("Parents"));
        travel = RQKeyword::create("Travel");
        handler->addToKeywords(family);
        handler->addToKeywords(travel);
        tape = f.addTape("T", 2);
        withKids = tape->allClips()[0];
        withKids->addToKeywords(kids->globallyUniqueId());
        plain = tape->allClips()[1];
    }
    // Unlike condition<T>, this keeps the entry from the table, so descriptions begin with
    // "Keywords". The handler is what lets the condition find a keyword and those below it.
    std::shared_ptr<RQKeywordCondition> keywordCondition(const QString& op, const RQKeyword::Ptr& keyword)
    {
        auto c = std::make_shared<RQKeywordCondition>();
        c->setKeywordHandler(handler);
        c->setConditionOperator(op);
        c->setKeyword(keyword);
        return c;
    }
    // Declared first and so destroyed last: the handler, keywords, tape and clips below are
    // released while the fixture still exists.
    CatalogFixture f;
    std::shared_ptr<RQKeywordHandler> handler;
    RQKeyword::Ptr family, kids, travel;
    std::shared_ptr<RQVideoTape> tape;
    std::shared_ptr<RQVideoClip> withKids, plain;
};
} // namespace

TEST_F(KeywordConditionTest, ContainsMatchesDescendantsDoesNotContainTheRest)
{
    // The clip holds the id of Kids, not of Family, so the first row passes only if keywords below
    // the chosen one are included. The opposite operator uses the same set and rejects that clip.
    expectRows({
        {"Family through Kids", keywordCondition(Op::containsConditionOperator(), family), withKids, true},
        {"not Family", keywordCondition(Op::doesNotContainConditionOperator(), family), withKids, false},
        {"plain clip", keywordCondition(Op::doesNotContainConditionOperator(), family), plain, true},
        {"Travel", keywordCondition(Op::containsConditionOperator(), travel), withKids, false},
    });
    QStringList titles;
    // Titles come parent first, then its children, each child indented by two blanks, before the
    // next root follows.
    for (const QVariant& value : keywordCondition(Op::containsConditionOperator(), family)->possibleValues())
        titles.append(value.toMap()["displayKey"].toString());
    EXPECT_EQ(titles, QStringList({"Family", "  Kids", "  Parents", "Travel"}));
    EXPECT_EQ(keywordCondition(Op::containsConditionOperator(), kids)->userReadableDescription(),
              "Keywords contains Kids");
    // A new condition stands for the first root keyword.
    auto fresh = std::make_shared<RQKeywordCondition>();
    // Neither keyword nor operator is set here. The condition falls back to the handler's first
    // root, which makes the order of the roots in SetUp matter, and its initial operator accepts a
    // clip tagged with Kids.
    fresh->setKeywordHandler(handler);
    EXPECT_EQ(fresh->keyword(), family);
    EXPECT_TRUE(fresh->clipMatches(*withKids));
}

TEST_F(KeywordConditionTest, ADeletedKeywordStandsForNoOtherKeywordAndCopiesUnchanged)
{
    auto c = keywordCondition(Op::containsConditionOperator(), kids);
    const QString id = kids->globallyUniqueId();
    // Once kids has left the tree, the stored id no longer resolves and keyword() is null. Falling
    // back to the first root, as a new condition does, would make this one quietly select Family
    // instead.
    family->removeFromChildKeywords(kids);
    EXPECT_EQ(c->keyword(), nullptr);
    EXPECT_TRUE(c->clipMatches(*withKids)); // still carries the id itself
    EXPECT_FALSE(c->clipMatches(*plain));
    EXPECT_EQ(c->userReadableDescription(), "Keywords contains (deleted keyword)");
    // The copy is made while the keyword cannot be resolved, so the raw id has to be carried over;
    // copying by way of keyword() would lose it.
    const auto copy = std::dynamic_pointer_cast<RQKeywordCondition>(c->copy());
    EXPECT_EQ(copy->keywordId(), id);
    EXPECT_EQ(copy->keywordHandler(), handler);
    EXPECT_TRUE(c->conditionValues().isEmpty());
}

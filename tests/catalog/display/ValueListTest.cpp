/*
 * Checks the value lists that are read from property list resources, where each entry maps a
 * number written as text to a name. The raw map is turned into entries sorted by number, and the
 * categorization and date accuracy lists look up names by those numbers. A list is kept once it
 * has been read, but a failed read is not, so the order of calls within a process matters.
 */
#include "catalog/display/RQValueListResource.h"
#include "catalog/model/RQAnalogDateAccuracy.h"
#include "catalog/model/RQClipCategorization.h"
#include "platform/PropertyList.h"
#include "platform/Resources.h"
#include "tests/catalog/LogCapture.h"
#include "tests/support/EventLoop.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::PropertyList;
using platform::Resources;

TEST(ValueLists, ShippedResourcesGiveSortedLists)
{
    EXPECT_EQ(Resources::pathForResource("clipcategorizations", "plist"), ":/data/clipcategorizations.plist");
    EXPECT_TRUE(Resources::pathForResource("nosuchthing", "plist").isEmpty());

    const auto categorizations = RQClipCategorization::possibleClipCategorizations();
    ASSERT_FALSE(categorizations.empty());
    // Strictly rising values show both the order and that no value occurs twice.
    for (size_t i = 1; i < categorizations.size(); ++i)
        EXPECT_LT(categorizations[i - 1].catValue(), categorizations[i].catValue());
    const auto& first = categorizations.front();
    EXPECT_EQ(RQClipCategorization::categorizationForCatValue(first.catValue()), first);
    EXPECT_EQ(RQClipCategorization::nameForCatValue(first.catValue()), first.name());
    // A value without an entry has to be told apart from a real one: the lookup gives an empty
    // optional, and the name is null.
    EXPECT_FALSE(RQClipCategorization::categorizationForCatValue(-32768).has_value());
    EXPECT_TRUE(RQClipCategorization::nameForCatValue(-32768).isNull());

    const auto accuracies = RQAnalogDateAccuracy::possibleDateAccuracies();
    ASSERT_FALSE(accuracies.empty());
    for (size_t i = 1; i < accuracies.size(); ++i)
        EXPECT_LT(accuracies[i - 1].accuracyValue(), accuracies[i].accuracyValue());
    EXPECT_EQ(RQAnalogDateAccuracy::nameForAccuracyValue(accuracies.back().accuracyValue()),
              accuracies.back().name());
}

TEST(ValueLists, EntriesSortByNumericValueWhateverTheKeyOrder)
{
    // Text order of these keys is "-1", "-20", "10", "2", "abc", "70000".
    const QVariantMap plist{{"10", "Ten"},           {"2", "Two"},       {"-1", "Minus one"},
                            {"-20", "Minus twenty"}, {"abc", "Skipped"}, {"70000", "Too big"}};
    // A QVariantMap iterates in text order, so the numbers have to be sorted after conversion.
    // "abc" is no number and "70000" is out of range; both are dropped without spoiling the other
    // entries.
    const auto entries = RQValueListResource::entriesFromPropertyList(plist);
    const RQValueListResource::Entries expected{
        {-20, "Minus twenty"}, {-1, "Minus one"}, {2, "Two"}, {10, "Ten"}};
    EXPECT_EQ(entries, expected);
}

// The lists are read once per process; ctest runs every test in a process of its own.
TEST(ValueLists, MissingResourceIsLoggedAndReadOnTheNextCall)
{
    QTemporaryDir folder;
    // The folder is still empty, so the lookup fails until the test writes the file itself.
    Resources::setSearchPathOverride({folder.path()});
    LogCapture capture;

    EXPECT_TRUE(RQAnalogDateAccuracy::possibleDateAccuracies().empty());
    EXPECT_FALSE(RQAnalogDateAccuracy::dateAccuracyForValue(0).has_value());
    rqtest::endPass();
    EXPECT_TRUE(capture.all().contains("Did not find dateaccuracies.plist in the app wrapper.\n"));

    ASSERT_TRUE(PropertyList::writeFile(QVariantMap{{"5", "Five"}, {"-3", "Minus three"}},
                                        folder.filePath("dateaccuracies.plist"),
                                        PropertyList::Format::Binary));
    const auto accuracies = RQAnalogDateAccuracy::possibleDateAccuracies();
    // Cleared ahead of the ASSERT, which leaves the test on failure and would keep the override in
    // place. It also means that the later call could find the shipped list, yet must return the
    // one already read.
    Resources::setSearchPathOverride({});
    ASSERT_EQ(accuracies.size(), 2u);
    EXPECT_EQ(accuracies[0], RQAnalogDateAccuracy("Minus three", -3));
    EXPECT_EQ(accuracies[1], RQAnalogDateAccuracy("Five", 5));
    // Kept for the life of the process once read.
    EXPECT_EQ(RQAnalogDateAccuracy::possibleDateAccuracies(), accuracies);

    Resources::setSearchPathOverride({folder.path()});
    // The folder holds only the date accuracies. This has to be the first request for
    // categorizations in the process, as a list already read would be returned instead.
    EXPECT_TRUE(RQClipCategorization::possibleClipCategorizations().empty());
    Resources::setSearchPathOverride({});
    rqtest::endPass();
    EXPECT_TRUE(capture.all().contains("Did not find clipcategorizations.plist in the app wrapper.\n"));
}

/*
 * Checks how RQComparison answers two questions about a list of objects: whether they share one
 * value, and whether some object has a given value. The table cases run through a key, a key path
 * and a callable, and the three routes must agree. Absence counts as a value of its own: it equals
 * another absence and differs from anything present, even an empty text or a zero. The typed cases
 * carry the same rule over to optionals, shared pointers and dates.
 */
#include "catalog/display/RQComparison.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QList>

#include <memory>
#include <optional>
#include <vector>

namespace {

// Answers its values by key, like a clip does; a missing key is an absent value.
struct Item {
    QVariantMap values;
    QVariant valueForKey(const QString& key) const { return values.value(key); }
    // The path is looked up as one plain key, so only paths of a single step, such as "name", find
    // a value here.
    QVariant valueForKeyPath(const QString& path) const { return values.value(path); }
};
using Items = std::vector<std::shared_ptr<Item>>;

Items items(std::initializer_list<QVariant> names)
{
    Items list;
    for (const QVariant& name : names) {
        auto item = std::make_shared<Item>();
        // An invalid QVariant leaves the key out altogether, so valueForKey() later returns an
        // invalid QVariant for that object.
        if (name.isValid())
            item->values.insert("name", name);
        list.push_back(item);
    }
    return list;
}

struct Timecode {
    int frames;
    // Compares the frames, which lets the test tell equality of the objects from equality of the
    // pointers to them.
    bool operator==(const Timecode&) const = default;
};

} // namespace

TEST(RQComparison, AllValuesTheSame)
{
    struct Case {
        Items objects;
        bool same;
    };
    const Case cases[] = {
        {items({}), true},
        {items({"a"}), true},
        {items({QVariant()}), true},
        {items({QVariant(), QVariant()}), true},
        {items({"a", QVariant()}), false},
        {items({QVariant(), "a"}), false},
        {items({"a", "a", "a"}), true},
        {items({"a", "a", "b"}), false},
        {items({"", QVariant()}), false}, // an empty text is a value
    };
    for (const Case& c : cases) {
        // The trace shows only the number of objects, so a failing case is narrowed down by its
        // length and the expected result.
        SCOPED_TRACE(testing::PrintToString(c.objects.size()));
        EXPECT_EQ(RQComparison::allValuesTheSameForObjects(c.objects, RQComparison::Key{"name"}), c.same);
        EXPECT_EQ(RQComparison::allValuesTheSameForObjects(c.objects, RQComparison::KeyPath{"name"}), c.same);
        EXPECT_EQ(RQComparison::allValuesTheSameForObjects(
                      c.objects, [](const std::shared_ptr<Item>& item) { return item->valueForKey("name"); }),
                  c.same);
    }
}

TEST(RQComparison, TypedValuesAndPointers)
{
    const QList<std::optional<int>> optionals = {std::nullopt, std::nullopt};
    EXPECT_TRUE(RQComparison::allValuesTheSameForObjects(optionals, [](const auto& v) { return v; }));
    // An empty optional and one holding 0 must differ, so absence may not be turned into a default
    // value before comparing.
    const QList<std::optional<int>> mixed = {std::nullopt, 0};
    EXPECT_FALSE(RQComparison::allValuesTheSameForObjects(mixed, [](const auto& v) { return v; }));

    // Distinct timecode objects with equal values are the same value.
    const std::vector<std::shared_ptr<Timecode>> timecodes = {std::make_shared<Timecode>(Timecode{5}),
                                                              std::make_shared<Timecode>(Timecode{5})};
    EXPECT_TRUE(RQComparison::allValuesTheSameForObjects(timecodes, [](const auto& t) { return t; }));
    // A null pointer is an absent value next to a present one, and must be compared without being
    // dereferenced.
    const std::vector<std::shared_ptr<Timecode>> withNull = {std::make_shared<Timecode>(Timecode{5}),
                                                             nullptr};
    EXPECT_FALSE(RQComparison::allValuesTheSameForObjects(withNull, [](const auto& t) { return t; }));

    // Two invalid dates are two absent dates.
    const std::vector<QDateTime> dates = {QDateTime(), QDateTime()};
    EXPECT_TRUE(RQComparison::allValuesTheSameForObjects(dates, [](const QDateTime& d) { return d; }));
}

TEST(RQComparison, AtLeastOneValueEqual)
{
    EXPECT_FALSE(RQComparison::atLeastOneValueEqualForObjects(items({}), "name", "a"));
    // One object is not enough: its value matches, yet the answer is false. With "b" added before
    // it, the answer turns true.
    EXPECT_FALSE(RQComparison::atLeastOneValueEqualForObjects(items({"a"}), "name", "a"));
    EXPECT_TRUE(RQComparison::atLeastOneValueEqualForObjects(items({"b", "a"}), "name", "a"));
    EXPECT_FALSE(RQComparison::atLeastOneValueEqualForObjects(items({"b", "c"}), "name", "a"));
    // Looking for an absent value finds nothing, even among objects that lack the value.
    EXPECT_FALSE(
        RQComparison::atLeastOneValueEqualForObjects(items({QVariant(), QVariant()}), "name", QVariant()));
}

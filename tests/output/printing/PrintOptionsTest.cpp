/*
 * Checks how the two kinds of print options read their property list files, correct what they find
 * and write changes back. Tests put chosen values into the options folder, create an options
 * object and compare its getters. Setters save at once, so a second object created afterwards
 * shows what was really stored. The tests share the same two files, which are therefore removed
 * before each of them.
 */
#include "output/printing/RQContactSheetPrintingOptions.h"
#include "output/printing/RQTapeInsertPrintingOptions.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "tests/support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QString optionsPath(const QString& name)
{
    return QDir(RQAbstractPrintingOptions::saveOptionsFolder()).filePath(name);
}

void writeOptions(const QString& name, const QVariantMap& values)
{
    // The folder may not exist before anything has been saved; mkpath() also succeeds when it
    // does.
    QDir().mkpath(RQAbstractPrintingOptions::saveOptionsFolder());
    ASSERT_TRUE(
        platform::PropertyList::writeFile(values, optionsPath(name), platform::PropertyList::Format::Xml));
}

class PrintOptionsTest : public ::testing::Test {
protected:
    // Options are read when the object is created, so leftovers have to be gone before a test
    // creates one.
    void SetUp() override
    {
        QFile::remove(optionsPath(QStringLiteral("TapeInsertPrintOptions")));
        QFile::remove(optionsPath(QStringLiteral("ContactSheetPrintOptions")));
    }
};

TEST_F(PrintOptionsTest, TapeInsertFileIsReadWithDefaultsAndClamps)
{
    // A missing file and an empty one are different cases. Without a file the defaults hold, with
    // duration on and 3 pages. A file is not mixed with those defaults: a key it lacks reads as
    // off or 0, and the page count is then raised to 1.
    struct Case {
        const char* name;
        std::optional<QVariantMap> file; // none: no file at all
        bool duration;
        bool timecode;
        int size;
        int pages;
    } cases[] = {
        {"no file: the defaults", std::nullopt, true, false, 0, 3},
        {"empty file: every value off or 0, pages at least 1", QVariantMap{}, false, false, 0, 1},
        {"values as stored",
         QVariantMap{
             {"includeTimecode", true}, {"includeDuration", false}, {"tapeSize", 1}, {"numberOfPages", 2}},
         false, true, 1, 2},
        {"pages 0 and a huge size", QVariantMap{{"numberOfPages", 0}, {"tapeSize", 999}}, false, false, 1, 1},
        {"pages far too many", QVariantMap{{"numberOfPages", qint64(1) << 40}}, false, false, 0, 4},
        {"wrong types", QVariantMap{{"includeDuration", "yes"}, {"numberOfPages", QVariantList{}}}, false,
         false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a file, so its result does not depend on its place in the
        // table.
        QFile::remove(optionsPath(QStringLiteral("TapeInsertPrintOptions")));
        if (c.file)
            writeOptions(QStringLiteral("TapeInsertPrintOptions"), *c.file);
        const auto options = RQTapeInsertPrintingOptions::create();
        EXPECT_EQ(options->includeDuration(), c.duration);
        EXPECT_EQ(options->includeTimecode(), c.timecode);
        // Sizes run from 0 to 1, so a stored 999 ends as 1.
        EXPECT_EQ(options->tapeInsertSize(), c.size);
        // Pages run from 1 to 4. The stored 1 << 40 does not fit an int: cut to 32 bits it would
        // be 0 and end as 1, so the expected 4 shows that the limit has to be applied before the
        // value is narrowed.
        EXPECT_EQ(options->numberOfPages(), c.pages);
    }
}

TEST_F(PrintOptionsTest, TapeInsertChangesSaveAtOnceAndPostOneNoticePerPass)
{
    const auto options = RQTapeInsertPrintingOptions::create();
    int notices = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        RQTapeInsertPrintingOptions::tapeInsertPrintOptionsChangedNotification(),
        [&](const platform::Notification&) { ++notices; });
    options->setIncludeKeywords(true);
    // Looked for before any event pass: saving does not wait for the event loop, only the notice
    // does.
    EXPECT_TRUE(QFile::exists(optionsPath(QStringLiteral("TapeInsertPrintOptions"))));
    options->setIncludeKeywords(false);
    options->setIncludeKeywords(false); // unchanged: nothing
    rqtest::endPass();
    // Three calls made two real changes, and both are merged into one notice at the end of the
    // pass.
    EXPECT_EQ(notices, 1);

    // Another size gives 3 panels, size 0 again 4; pages are clamped.
    options->setTapeInsertSize(1);
    EXPECT_EQ(options->numberOfPages(), 3);
    // Setting a size also picks a page count. Going back to size 0 gives 4, not the 3 that applies
    // when no file exists.
    options->setTapeInsertSize(0);
    EXPECT_EQ(options->numberOfPages(), 4);
    options->setNumberOfPages(9);
    EXPECT_EQ(options->numberOfPages(), 4);
    options->setNumberOfPages(-3);
    EXPECT_EQ(options->numberOfPages(), 1);
    // The next window starts with these choices.
    const auto again = RQTapeInsertPrintingOptions::create();
    // The 1 was stored by the last setter; an object that ignored the file would have 3.
    EXPECT_EQ(again->numberOfPages(), 1);
    EXPECT_FALSE(again->includeKeywords());
}

// The table passed in lists the fields on offer now, while the file holds an older order and
// choice. Merging must keep the user's order and lose neither side's valid fields.
TEST_F(PrintOptionsTest, ContactSheetFileMergesWithTheFieldTable)
{
    const QStringList table{"Name", "Duration", "Timecode In", "New Field"};
    {
        // Without a file the table's own order is used and every field is chosen.
        const auto defaults = RQContactSheetPrintingOptions::create(table);
        EXPECT_EQ(defaults->displayableClipKeys(), table);
        EXPECT_EQ(defaults->selectedDisplayableClipKeys(), table);
        EXPECT_TRUE(defaults->showKeywords());
        EXPECT_EQ(defaults->numberOfKeywordRows(), 2);
        EXPECT_EQ(defaults->numberOfClipDescriptionRows(), 3);
    }
    writeOptions(QStringLiteral("ContactSheetPrintOptions"),
                 {{"orderedClipKeys", QStringList{"Timecode In", "Gone Field", "Name", "Duration"}},
                  {"selectedClipKeys", QStringList{"Name", "Gone Field"}},
                  {"showKeywords", true},
                  {"numberOfKeywordRows", 0},
                  {"numberOfClipDescriptionRows", 500}});
    const auto options = RQContactSheetPrintingOptions::create(table);
    // The gone field is dropped, the new one appended and left unchosen.
    EXPECT_EQ(options->displayableClipKeys(), (QStringList{"Timecode In", "Name", "Duration", "New Field"}));
    EXPECT_EQ(options->selectedDisplayableClipKeys(), QStringList{"Name"});
    EXPECT_TRUE(options->showKeywords());
    // The file has no key for this, so it reads as off, the same rule as for the tape insert.
    EXPECT_FALSE(options->showClipDescription());
    // Row counts are kept from 1 to 20: the stored 0 becomes 1 and the 500 becomes 20.
    EXPECT_EQ(options->numberOfKeywordRows(), 1);
    EXPECT_EQ(options->numberOfClipDescriptionRows(), 20);

    // Changes save and post nothing; counts are clamped.
    int notices = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString(), [&](const platform::Notification&) { ++notices; });
    options->setNumberOfKeywordRows(35);
    EXPECT_EQ(options->numberOfKeywordRows(), 20);
    // The named fields move to the front in the order given, and the others keep their order
    // behind them.
    options->moveDisplayableClipKeys({"Duration", "New Field"}, 0);
    EXPECT_EQ(options->displayableClipKeys(), (QStringList{"Duration", "New Field", "Timecode In", "Name"}));
    options->addToSelectedDisiplayableClipKeys(QStringLiteral("Duration"));
    const auto again = RQContactSheetPrintingOptions::create(table);
    // Duration was chosen after Name but comes first, because the chosen fields follow the display
    // order and not the order of choosing.
    EXPECT_EQ(again->selectedDisplayableClipKeys(), (QStringList{"Duration", "Name"}));
    EXPECT_EQ(again->numberOfKeywordRows(), 20);
}

} // namespace

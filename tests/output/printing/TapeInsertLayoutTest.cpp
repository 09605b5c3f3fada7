/*
 * Checks how tape insert text is laid out: clips grouped into numbered runs, run durations, the
 * title's font size, the insert's dimensions and the finished document. The first three tests call
 * static functions of RQTapeInsertLayout directly, with clips on in-memory tapes or a made-up text
 * measure. The last one passes a tape and an options object through buildText and reads the result
 * back as plain text.
 */
#include "output/printing/RQTapeInsertLayout.h"
#include "output/printing/RQTapeInsertPrintingOptions.h"
#include "tests/output/OutputFixture.h"

#include <QDir>
#include <QTextDocument>

namespace {

// Joins each run's number text and its first clip's name, so a whole grouping can be compared as
// one list. The name comes through firstClip, so every run passed in needs one.
QStringList entries(const std::vector<RQTapeInsertLayout::Run>& runs)
{
    QStringList texts;
    for (const auto& run : runs)
        texts << RQTapeInsertLayout::entryNumberText(run) + QLatin1Char(' ') + run.firstClip->name();
    return texts;
}

TEST(TapeInsertLayoutTest, NeighboursWithEqualValuesFormOneEntry)
{
    const auto tape = rqtest::memoryTape(QStringLiteral("Runs"));
    // The fourth clip is called A again after a B. It has to stay an entry of its own, because
    // only neighbours are joined.
    const char* names[] = {"A", "A", "B", "A", "C"};
    const char* descriptions[] = {"first", "second", "", "", ""};
    RQVideoClipList clips;
    for (int i = 0; i < 5; ++i)
        clips.push_back(
            rqtest::addClip(tape, QString::fromLatin1(names[i]), QString::fromLatin1(descriptions[i])));
    EXPECT_EQ(entries(RQTapeInsertLayout::groupClipsIntoRuns(clips, false, false)),
              (QStringList{"1-2. A", "3. B", "4. A", "5. C"}));
    // The two leading A clips differ only in description. With the first flag set that difference
    // counts, so "1-2. A" splits into entries 1 and 2 and the later numbers stay the same.
    EXPECT_EQ(entries(RQTapeInsertLayout::groupClipsIntoRuns(clips, true, false)),
              (QStringList{"1. A", "2. A", "3. B", "4. A", "5. C"}));
    EXPECT_TRUE(RQTapeInsertLayout::groupClipsIntoRuns({}, false, false).empty());
}

TEST(TapeInsertLayoutTest, RunDurationIsTheSumCutToWholeSeconds)
{
    const auto tape = rqtest::memoryTape(QStringLiteral("Durations"));
    RQVideoClipList clips;
    for (int i = 0; i < 3; ++i) {
        clips.push_back(rqtest::addClip(tape, QStringLiteral("Same")));
        // Three times 10.6 is 31.8, which is cut to 31. Rounding the sum would give 32, and
        // cutting each clip first would give 30.
        clips.back()->setDurationInSeconds(10.6f);
    }
    const auto runs = RQTapeInsertLayout::groupClipsIntoRuns(clips, false, false);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(RQTapeInsertLayout::runDurationSeconds(runs[0]), 31);
    // Converting an infinite or NaN float to an integer is undefined in C++, so the layout has to
    // settle both cases itself: infinity becomes the largest qint32 and NaN becomes 0.
    RQTapeInsertLayout::Run broken;
    broken.durationSum = std::numeric_limits<float>::infinity();
    EXPECT_EQ(RQTapeInsertLayout::runDurationSeconds(broken), std::numeric_limits<qint32>::max());
    broken.durationSum = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(RQTapeInsertLayout::runDurationSeconds(broken), 0);
}

TEST(TapeInsertLayoutTest, TitleSizeAndInsertGeometry)
{
    // A title 10 points wide per point of size.
    const auto measure = [](const QString&, int size) { return 10.0 * size; };
    // At 10 points of width per size, 160 just fits size 16 and 159 drops to 15. A width of 200
    // still gives 16, the upper limit, and a width of 0 still gives 5, the lower limit, though
    // nothing fits.
    struct Case {
        double width;
        int size;
    } cases[] = {{160, 16}, {200, 16}, {159, 15}, {60, 6}, {59, 5}, {0, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(RQTapeInsertLayout::maxFontSizeForTitle(QStringLiteral("t"), c.width, measure), c.size)
            << c.width;
    EXPECT_EQ(RQTapeInsertLayout::insertSize(0, 3), QSizeF(184.5, 441));
    EXPECT_EQ(RQTapeInsertLayout::insertSize(1, 3), QSizeF(265.5, 565.5));
    EXPECT_EQ(RQTapeInsertLayout::insertSize(1, 4), QSizeF(265.5, 740.5));
}

TEST(TapeInsertLayoutTest, TextShowsTheChosenDetailsAndTheGroupSummary)
{
    const auto tape = rqtest::memoryTape(QStringLiteral("Text"));
    auto clip = rqtest::addClip(tape, QStringLiteral("Beach"), QStringLiteral("Sand\nand sea"));
    clip->setDurationInSeconds(65);
    // Removes saved options before the options object is created, since the first build expects
    // descriptions to be off.
    QFile::remove(QDir(RQAbstractPrintingOptions::saveOptionsFolder()).filePath("TapeInsertPrintOptions"));
    const auto options = RQTapeInsertPrintingOptions::create();
    QTextDocument document;
    RQTapeInsertLayout::buildText(document, *tape, *options);
    EXPECT_TRUE(document.toPlainText().startsWith(QStringLiteral("1. Beach ")));
    EXPECT_FALSE(document.toPlainText().contains(QStringLiteral("Sand")));
    options->setIncludeClipDescription(true);
    // Builds into the same document again. The line break inside the description must come out as
    // a space, which keeps the entry on one line.
    RQTapeInsertLayout::buildText(document, *tape, *options);
    EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("Sand and sea")));
}

} // namespace

/*
 * Checks two splitters together with the user defaults in which they keep their layout. The main
 * split view limits the width of its outline pane and stores it; the collapsible one saves sizes
 * and collapsed panes under an autosave name. Stored values belong to the whole process, so the
 * first case counts on no outline width being there, and later cases write or name what they need.
 */
#include "app/shell/MainSplitView.h"
#include "platform/UserDefaults.h"
#include "widgets/RQCollapsibleSplitView.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Gives the splitter two panes, index 0 and index 1. It takes ownership of the labels, so nobody
// else deletes them.
void fill(QSplitter& splitter)
{
    splitter.addWidget(new QLabel(QStringLiteral("outline")));
    splitter.addWidget(new QLabel(QStringLiteral("clips")));
}

TEST(MainSplitView, DividerDragStopsAtBothLimitsAndIsStored)
{
    MainSplitView split;
    fill(split);
    split.resize(1000, 400);
    split.show();
    EXPECT_EQ(split.outlineWidth(), MainSplitView::kMinimumOutlineWidth); // nothing stored yet

    struct Case {
        int proposed;
        // Both limits belong to the allowed range: 50 is raised to 135 and 900 lowered to 480,
        // while 135 and 480 stay as they are.
        int expected;
    } cases[] = {{50, 135}, {135, 135}, {300, 300}, {480, 480}, {900, 480}};
    for (const Case& c : cases) {
        split.dragDividerTo(c.proposed);
        EXPECT_EQ(split.outlineWidth(), c.expected) << c.proposed;
        // What is stored is the limited width and not the proposed one.
        EXPECT_EQ(platform::UserDefaults::standardUserDefaults().floatForKey(MainSplitView::kOutlineWidthKey),
                  float(c.expected));
    }
    EXPECT_EQ(split.handleWidth(), 6);
}

TEST(MainSplitView, RestoresTheStoredWidthAndKeepsItWhenGrowing)
{
    // Has to be stored before the view is set up, which is when it takes over the width.
    platform::UserDefaults::standardUserDefaults().setFloat(250.0f, MainSplitView::kOutlineWidthKey);
    MainSplitView split;
    fill(split);
    split.resize(900, 400);
    split.show();
    EXPECT_EQ(split.outlineWidth(), 250);
    split.resize(1400, 400);
    EXPECT_EQ(split.outlineWidth(), 250);
    // All the growth goes to the second pane: 1400 - 250 for the outline - 6 for the divider =
    // 1144.
    EXPECT_EQ(split.sizes().at(1), 1400 - 250 - 6);

    // A stored width below the minimum (or a damaged value) gives the minimum.
    platform::UserDefaults::standardUserDefaults().setString(QStringLiteral("wide"),
                                                             MainSplitView::kOutlineWidthKey);
    // Makes the existing view read the stored value again, so the 250 in use gives way to the
    // minimum.
    split.adjustSubviews();
    EXPECT_EQ(split.outlineWidth(), 135);
}

TEST(CollapsibleSplitView, CollapsedStateAndSizesSurviveARestart)
{
    int keywordHeight = 0;
    {
        // The end of this block destroys the first splitter, as a restart would. The second one
        // can know the state only from the defaults.
        RQCollapsibleSplitView split(Qt::Vertical);
        fill(split);
        split.resize(300, 600);
        split.show();
        split.setAutosaveName(QStringLiteral("TapesKeywords"));
        // 400 + 194 leaves 6 of the height of 600 for the divider.
        split.setSizes({400, 194});
        // Read back rather than taken as 194, because a splitter may adjust the sizes it is given.
        keywordHeight = split.sizes().at(1);
        split.setSubviewCollapsed(1, true);
        EXPECT_TRUE(split.isSubviewCollapsed(1));
        EXPECT_FALSE(split.drawsDividerBefore(1));
    }
    RQCollapsibleSplitView split(Qt::Vertical);
    fill(split);
    split.resize(300, 600);
    split.show();
    // Setting the name restores the saved state at once, so the panes are already in place.
    split.setAutosaveName(QStringLiteral("TapesKeywords"));
    EXPECT_TRUE(split.isSubviewCollapsed(1));
    split.setSubviewCollapsed(1, false);
    EXPECT_EQ(split.sizes().at(1), keywordHeight);
    EXPECT_TRUE(split.drawsDividerBefore(1));
}

TEST(CollapsibleSplitView, DamagedSavedStateIsIgnored)
{
    // A height of -5 is impossible. The whole entry is dropped for it, including the valid 20.
    platform::UserDefaults::standardUserDefaults().setObject(
        QVariantMap{{QStringLiteral("sizes"), QVariantList{-5, 20}}},
        RQCollapsibleSplitView::defaultsKeyForAutosaveName(QStringLiteral("X")));
    RQCollapsibleSplitView split(Qt::Vertical);
    fill(split);
    split.resize(300, 600);
    split.show();
    const QList<int> before = split.sizes();
    split.setAutosaveName(QStringLiteral("X"));
    EXPECT_EQ(split.sizes(), before);
}

TEST(CollapsibleSplitView, AnAnimatedCollapseAnswersItsStateAtOnceAndEndsWhereTheImmediateOneDoes)
{
    RQCollapsibleSplitView split(Qt::Vertical);
    fill(split);
    split.resize(300, 600);
    split.show();
    split.setSizes({400, 194});
    const QList<int> expanded = split.sizes();
    std::vector<bool> reported;
    QObject::connect(&split, &RQCollapsibleSplitView::subviewCollapsedChanged,
                     [&](int index, bool collapsed) { reported.push_back(collapsed); });

    // The state and the signal change within this call; only the sizes need the 100 milliseconds.
    split.setSubviewCollapsedAnimated(1, true, 100);
    EXPECT_TRUE(split.isSubviewCollapsed(1)) << "the state it moves to";
    EXPECT_EQ(reported, std::vector<bool>{true});
    EXPECT_GT(split.sizes().at(1), 0) << "still on its way";
    // Waits with the event loop running, which the animation needs in order to advance.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !split.isAnimating(); }, 2000));
    EXPECT_EQ(split.sizes().at(1), 0);

    // Expanding while a collapse runs ends at the size before collapsing.
    split.setSubviewCollapsedAnimated(1, false, 100);
    // No events run between these calls, so each one interrupts the one before. The last must
    // still aim at the full size and not at one from halfway.
    split.setSubviewCollapsedAnimated(1, true, 100);
    split.setSubviewCollapsedAnimated(1, false, 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !split.isAnimating(); }, 2000));
    EXPECT_EQ(split.sizes(), expanded);
    // One report for each of the four calls, and none more when an animation ends.
    EXPECT_EQ(reported, (std::vector<bool>{true, false, true, false}));
}

} // namespace

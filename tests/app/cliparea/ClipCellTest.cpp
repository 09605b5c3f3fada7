/*
 * Draws single clip cells into an image and compares pixels with the colours expected there. The
 * badge tests put the answers about a clip's files into its cache, so no real movies are needed,
 * and sample fixed points inside each badge; a point that still has the thumbnail's colour means
 * that no badge was drawn. Badge visibility is held statically by the cell class, so each change
 * of the preferences must be followed by recheckBadgeVisibilityUserDefaults(). The remaining tests
 * check the colour, row-count and file-kind rules without drawing.
 */
#include "catalog/support/Prefs.h"
#include "tests/app/ClipAreaFixture.h"
#include "widgets/RQTitledVideoClipCell.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Cells are drawn with the default box of 120 × 90: the badges' top is at 5 + 90 - 14 = 81.
constexpr int kBadgeTop = 81;
// The image box plus the cell's margins: 120 + 8 wide and 90 + 18 high.
const QRectF kFrame(0, 0, 128, 108);

// The image is larger than the frame and starts white, so pixels to the right of x = 128 show
// whether the cell drew outside it.
QImage drawCell(RQTitledVideoClipCell& cell)
{
    QImage image(140, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QWidget view;
    cell.drawWithFrame(painter, kFrame, &view);
    return image;
}

// Compares channel by channel: with the default tolerance 128 matches 140 but not 141.
bool near(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

struct ClipCell : ::testing::Test {
    // Both badge kinds are switched on again for each test, because one of them switches the file
    // badges off and the setting is shared.
    void SetUp() override
    {
        Prefs::sharedPrefs().setDVCompressedClipBadgeVisible(true);
        Prefs::sharedPrefs().setKeywordClipBadgeVisible(true);
        RQTitledVideoClipCell::recheckBadgeVisibilityUserDefaults();
    }
};

// The light colour has 0.12 less saturation and 0.3 more value than the base: 0.8 and 0.5 become
// 0.68 and 0.8. In the second case 0.05 would fall below 0 and 0.9 would rise above 1, so both
// stop at the limit.
TEST_F(ClipCell, GradientColoursFromTheSelectionColour)
{
    struct Case {
        QColor base;
        float lightSaturation, lightValue;
    };
    const Case cases[] = {
        {QColor::fromHsvF(0.6f, 0.8f, 0.5f), 0.68f, 0.8f},
        {QColor::fromHsvF(0.6f, 0.05f, 0.9f), 0.0f, 1.0f}, // clamped at both ends
    };
    for (const Case& c : cases) {
        const auto [light, base] = RQTitledVideoClipCell::gradientColors(c.base);
        EXPECT_NEAR(light.hsvSaturationF(), c.lightSaturation, 0.01);
        EXPECT_NEAR(light.valueF(), c.lightValue, 0.01);
        // A colour without saturation has no hue, so the hue is compared just for the first case.
        if (c.lightSaturation > 0) {
            EXPECT_NEAR(light.hsvHueF(), c.base.hsvHueF(), 0.01);
        }
        EXPECT_TRUE(near(base, c.base, 1));
    }
}

TEST_F(ClipCell, SelectedCellIsDrawnOverTheGradient)
{
    RQTitledVideoClipCell cell;
    cell.setVideoClip(rqtest::makeCellClip(QStringLiteral("Beach")));
    const QImage plain = drawCell(cell);
    EXPECT_EQ(QColor(plain.pixel(2, 2)), QColor(Qt::white));
    EXPECT_EQ(QColor(plain.pixel(0, 50)), QColor(Qt::darkGray)); // the frame

    cell.setHighlighted(true);
    const QImage selected = drawCell(cell);
    // Uses the highlight colour of a fresh widget's palette, as drawCell() also draws on a fresh
    // widget.
    const auto [light, base] =
        RQTitledVideoClipCell::gradientColors(QWidget().palette().color(QPalette::Highlight));
    // The gradient runs downwards: y = 2 is close to its light start, and y = 105 of 108 is close
    // to its base colour.
    EXPECT_TRUE(near(QColor(selected.pixel(2, 2)), light))
        << QColor(selected.pixel(2, 2)).name().toStdString();
    EXPECT_TRUE(near(QColor(selected.pixel(2, 105)), base))
        << QColor(selected.pixel(2, 105)).name().toStdString();
    EXPECT_FALSE(near(light, base));
    // Nothing is drawn outside the frame.
    EXPECT_EQ(QColor(selected.pixel(132, 50)), QColor(Qt::white));
}

// Drawing a cell without a clip also resets the highlight, so the flag is checked after
// drawCell().
TEST_F(ClipCell, EmptyCellDrawsNothingAndLosesItsHighlight)
{
    RQTitledVideoClipCell cell;
    cell.setHighlighted(true);
    const QImage image = drawCell(cell);
    EXPECT_FALSE(cell.isHighlighted());
    for (QPoint p : {QPoint(0, 0), QPoint(2, 2), QPoint(60, 50), QPoint(2, 105)})
        EXPECT_EQ(QColor(image.pixel(p)), QColor(Qt::white));
}

TEST_F(ClipCell, FileBadgesFollowTheCachedAnswersAndTheMask)
{
    const QColor thumbnail(128, 128, 128);
    auto clip = rqtest::makeCellClip(QStringLiteral("Party"), thumbnail);
    RQTitledVideoClipCell cell;
    cell.setVideoClip(clip);
    // Points in the two badge places side by side, at y = 81 + 6 = 87.
    const QPoint compressed(12, kBadgeTop + 6), dv(26, kBadgeTop + 6);

    // The three answers are, in order: the original exists, the compressed preview exists, the
    // original is DV.
    clip->setCachedFileFacts({true, true, true});
    QImage image = drawCell(cell);
    EXPECT_FALSE(near(QColor(image.pixel(compressed)), thumbnail));
    EXPECT_GT(QColor(image.pixel(dv)).blue(), 150) << "imported: the plain (blue) DV badge";
    const QColor imported = image.pixel(dv);

    clip->setWasCaptured(true);
    // Drops the cached answers, so new ones have to be set before the next drawing.
    clip->didChange(); // as deleting, compressing or relocating a file does: the cached answers go
    EXPECT_FALSE(clip->cachedFileFacts().has_value());
    clip->setCachedFileFacts({true, false, true});
    image = drawCell(cell);
    EXPECT_TRUE(near(QColor(image.pixel(compressed)), thumbnail)) << "no preview: no compressed badge";
    EXPECT_GT(QColor(image.pixel(dv)).red(), 150) << "captured: the captured (red) badge";
    EXPECT_NE(QColor(image.pixel(dv)), imported);

    clip->setCachedFileFacts({false, false, true});
    image = drawCell(cell);
    EXPECT_TRUE(near(QColor(image.pixel(dv)), thumbnail)) << "DV file gone: no badge";

    // An original of another kind (an MP4 movie) shows its kind, never the DV badge.
    clip->setCachedFileFacts({true, false, false});
    image = drawCell(cell);
    // Sampled one pixel below the badge's top edge, where the white letters of the label do not
    // reach.
    const QColor kind = image.pixel(QPoint(26, kBadgeTop + 1)); // above its text
    EXPECT_LT(kind.blue(), 100) << "no DV badge for a movie of another kind";
    EXPECT_LT(kind.red(), 100) << "a dark label with the kind instead";

    // Only "KeywordCount" in the mask: no file badges, whatever the files.
    clip->setCachedFileFacts({true, true, true});
    Prefs::sharedPrefs().setDVCompressedClipBadgeVisible(false);
    // Without this call the cells would go on drawing with the earlier visibility.
    RQTitledVideoClipCell::recheckBadgeVisibilityUserDefaults();
    image = drawCell(cell);
    EXPECT_TRUE(near(QColor(image.pixel(compressed)), thumbnail));
    EXPECT_TRUE(near(QColor(image.pixel(dv)), thumbnail));
}

// The first drawing looks for the files and stores what it found, here that there is no original.
// A new path or a changed preview must empty the cache, or later drawings would show outdated
// badges.
TEST_F(ClipCell, FileAnswersAreAskedOnceThenCached)
{
    auto clip = rqtest::makeCellClip(QStringLiteral("No files"));
    RQTitledVideoClipCell cell;
    cell.setVideoClip(clip);
    drawCell(cell);
    ASSERT_TRUE(clip->cachedFileFacts().has_value());
    EXPECT_FALSE(clip->cachedFileFacts()->originalExists);
    clip->setPathToOriginalClip(QStringLiteral("/elsewhere/clip.dv")); // relocated
    EXPECT_FALSE(clip->cachedFileFacts().has_value());
    clip->setCachedFileFacts({true, true, true});
    clip->noteCompressedMovieFileChanged(); // compressed or deleted preview
    EXPECT_FALSE(clip->cachedFileFacts().has_value());
}

TEST_F(ClipCell, KeywordBadgeShowsTheCountInsideIt)
{
    auto owner = rqtest::KeywordOwner::create();
    // Just inside the left edge of the badge, which starts at 4 + 120 - 20 = 104.
    const QPoint badgeLeft(4 + 120 - 20 + 1, kBadgeTop + 6);
    struct Case {
        int keywords;
        bool badge;
        qreal textLeft; // where the count's first white pixels start, relative to the badge
    };
    // The count is centred, so the wider "10" starts about 4 pixels further left than "9"; a count
    // of 0 has no badge.
    const Case cases[] = {{0, false, 0}, {9, true, 4.5}, {10, true, 0.5}};
    for (const Case& c : cases) {
        auto clip = rqtest::makeCellClip(QStringLiteral("Keywords"));
        // With no original and no preview there are no file badges, which leaves the keyword badge
        // alone on the thumbnail.
        clip->setCachedFileFacts({false, false, true});
        owner->giveKeywords(clip, c.keywords, owner);
        RQTitledVideoClipCell cell;
        cell.setVideoClip(clip);
        const QImage image = drawCell(cell);
        EXPECT_EQ(near(QColor(image.pixel(badgeLeft)), QColor(128, 128, 128)), !c.badge) << c.keywords;
        if (!c.badge)
            continue;
        // The first column of the badge with white text in it.
        int firstWhite = -1;
        // Goes through the columns from left to right. The break leaves just the inner loop; the
        // outer one ends because firstWhite is no longer negative.
        for (int x = 104; x < 122 && firstWhite < 0; ++x) {
            for (int y = kBadgeTop; y < kBadgeTop + 12; ++y) {
                if (QColor(image.pixel(x, y)).lightness() > 230) {
                    firstWhite = x - 104;
                    break;
                }
            }
        }
        EXPECT_NEAR(firstWhite, c.textLeft, 2.0) << c.keywords << " keywords";
    }
}

// The stored number is limited to 1 to 6: 0 and -3 give 1, 9 gives 6, and values in between stay.
TEST(ClipCellDefaults, KeywordRowsAreClamped)
{
    const std::pair<qint64, int> cases[] = {{0, 1}, {-3, 1}, {1, 1}, {4, 4}, {6, 6}, {9, 6}};
    for (const auto& [stored, rows] : cases)
        EXPECT_EQ(RQTitledVideoClipCell::clampedKeywordRows(stored), rows) << stored;
}

} // namespace

namespace {

// Clip type 2 makes even a .mov file DV. With type 0 the extension decides, in upper or lower
// case: .dv and .DIF are DV, .mp4 is not. A name without an extension is not DV and is labelled
// "MOV".
TEST(ClipCellKind, TheOriginalsKindComesFromItsClipTypeOrItsName)
{
    const struct {
        int clipType;
        const char* path;
        bool dv;
        const char* kind;
    } cases[] = {
        {2, "/footage/Clip 1.mov", true, "MOV"}, {0, "/footage/Clip 2.dv", true, "DV"},
        {0, "/footage/old.DIF", true, "DIF"},    {0, "/footage/phone.mp4", false, "MP4"},
        {0, "/footage/noname", false, "MOV"},
    };
    for (const auto& c : cases) {
        auto clip = RQVideoClip::create();
        clip->setClipType(c.clipType);
        clip->setPathToOriginalClip(QString::fromLatin1(c.path));
        EXPECT_EQ(RQTitledVideoClipCell::originalIsDV(*clip), c.dv) << c.path;
        EXPECT_EQ(RQTitledVideoClipCell::originalKindText(*clip), QString::fromLatin1(c.kind)) << c.path;
    }
}

} // namespace

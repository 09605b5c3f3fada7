/*
 * Paints one clip into a given frame in layers: white ground, selection gradient, border,
 * thumbnail, badges, name and, in detail mode, the text columns. drawWithFrame sets the order and
 * passes the thumbnail box size on, so the badges and columns are placed relative to that box.
 * Badge settings and badge images live in statics shared by all cells, while facts about files are
 * cached on the clip. Layout is in fixed pixels, which is why the fonts have pixel sizes too.
 */
#include "widgets/RQTitledVideoClipCell.h"

#include "widgets/RQGradientShading.h"

#include "catalog/display/RQUserDisplayValues.h"
#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/support/Prefs.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>

namespace {

constexpr qreal kLineHeight = 14.0;
constexpr qreal kTextCellWidth = 120.0;

// An empty optional means the setting has not been read yet. The reference lets the getter fill
// the value and the recheck empty it; the keyword count setting works the same way.
std::optional<bool>& cachedDVCompressedVisible()
{
    static std::optional<bool> value;
    return value;
}

std::optional<bool>& cachedKeywordCountVisible()
{
    static std::optional<bool> value;
    return value;
}

QFont pixelFont(int pixels, bool bold = false)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

const QImage& badge(const char* name)
{
    // Loaded once; a missing image draws nothing.
    static std::map<std::string, QImage> images;
    auto it = images.find(name);
    // An image that fails to load is stored as well, so it is not tried again at each drawing. Map
    // entries do not move when others are added, which keeps the returned references valid.
    if (it == images.end())
        it = images.emplace(name, QImage(QStringLiteral(":/images/%1.png").arg(QLatin1String(name)))).first;
    return it->second;
}

RQVideoClip::FileFacts fileFactsOf(const RQVideoClip& clip)
{
    // Cached facts are used as they are: a file removed afterwards still counts as present until
    // the facts on the clip are cleared or replaced.
    if (const auto cached = clip.cachedFileFacts())
        return *cached;
    // The values are given by position, so they must follow the member order of FileFacts:
    // original exists, compressed, original is DV.
    const RQVideoClip::FileFacts facts{RQClipFiles::doesOriginalClipStillExist(clip),
                                       RQClipFiles::hasClipBeenCompressed(clip),
                                       RQTitledVideoClipCell::originalIsDV(clip)};
    clip.setCachedFileFacts(facts);
    return facts;
}

} // namespace

RQTitledVideoClipCell::RQTitledVideoClipCell()
{
    initialize();
}

std::unique_ptr<RQVideoClipCell> RQTitledVideoClipCell::copy() const
{
    return std::make_unique<RQTitledVideoClipCell>();
}

void RQTitledVideoClipCell::initialize()
{
    // The static's initialiser runs the registration on the first call only, however many cells
    // are made.
    static const bool registered = [] {
        platform::UserDefaults::standardUserDefaults().registerDefaults(
            {{PrefsKey::ClipOverlayMask,
              QVariantList{PrefsValue::DVCompressedBadge, PrefsValue::KeywordCountBadge}}});
        return true;
    }();
    (void)registered;
}

const QImage& RQTitledVideoClipCell::dvBadgeImage()
{
    return badge("dv_badge");
}
const QImage& RQTitledVideoClipCell::dvCapturedBadgeImage()
{
    return badge("dv_captured_badge");
}
const QImage& RQTitledVideoClipCell::compressedBadgeImage()
{
    return badge("compressed_badge");
}
const QImage& RQTitledVideoClipCell::keywordsSmallBadgeImage()
{
    return badge("keyword_badge_sm");
}

// Only forgets the values. The next drawing reads them again, and the caller has to ask for that
// repaint.
void RQTitledVideoClipCell::recheckBadgeVisibilityUserDefaults()
{
    cachedDVCompressedVisible().reset();
    cachedKeywordCountVisible().reset();
}

bool RQTitledVideoClipCell::displayCompressedAndDVOverlays()
{
    // This can be called before any cell exists, so the default mask is registered here before
    // Prefs is read.
    initialize();
    auto& cached = cachedDVCompressedVisible();
    if (!cached)
        cached = Prefs::sharedPrefs().DVCompressedClipBadgeVisible();
    return *cached;
}

bool RQTitledVideoClipCell::displayKeywordCountOverlay()
{
    initialize();
    auto& cached = cachedKeywordCountVisible();
    if (!cached)
        cached = Prefs::sharedPrefs().keywordClipBadgeVisible();
    return *cached;
}

// The limit is applied in 64 bits before narrowing, so a huge stored number cannot wrap: 0 becomes
// 1, 4 stays 4 and 5000000000 becomes 6.
int RQTitledVideoClipCell::clampedKeywordRows(qint64 stored)
{
    return int(std::clamp<qint64>(stored, 1, 6));
}

int RQTitledVideoClipCell::numberOfKeywordRows()
{
    static const int rows = clampedKeywordRows(platform::UserDefaults::standardUserDefaults().integerForKey(
        QStringLiteral("VideoClipNumberOfKeywordRows")));
    return rows;
}

qreal RQTitledVideoClipCell::labelColumnWidth()
{
    const QString language =
        platform::UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("NSLanguageName"));
    return language == QLatin1String("German") ? 70.0 : 55.0;
}

std::pair<QColor, QColor> RQTitledVideoClipCell::gradientColors(const QColor& selection)
{
    const RQSelectionColors colors = selectionGradientColors(selection, true);
    return {colors.light, colors.base};
}

void RQTitledVideoClipCell::drawGradient(QPainter& painter, const QRectF& frame, const QPalette& palette)
{
    // The Active group is named outright, so the gradient keeps its colour when the window is
    // inactive.
    const auto [light, base] = gradientColors(palette.color(QPalette::Active, QPalette::Highlight));
    painter.save();
    painter.setClipRect(frame, Qt::IntersectClip);
    // The gradient line runs down the left edge, so the colour changes from top to bottom only.
    painter.fillRect(frame,
                     RQGradientShading(light, base).linearGradient(frame.topLeft(), frame.bottomLeft()));
    painter.restore();
}

void RQTitledVideoClipCell::drawWithFrame(QPainter& painter, const QRectF& frame, const QWidget* view)
{
    const RQVideoClipPtr clip = videoClip();
    if (!clip) {
        // A cell without a clip drops its highlight and paints nothing, not even the white ground.
        setHighlighted(false);
        return;
    }
    const QPalette palette = view ? view->palette() : QApplication::palette();
    const QSizeF box = clipImageSize();
    const qreal x = frame.x(), y = frame.y();

    painter.fillRect(frame, Qt::white);
    if (isHighlighted())
        drawGradient(painter, frame, palette);
    painter.setPen(QPen(Qt::darkGray, 1.0));
    painter.setBrush(Qt::NoBrush);
    // Moving the edges in by half a pixel puts the one-pixel line on pixel centres inside the
    // frame, not half outside it.
    painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));

    const QRectF imageBox(x + 4.0, y + 5.0, box.width(), box.height());
    // The translucent grey backdrop has to come before the picture, which would otherwise be
    // covered by it.
    if (clip->isAnamorphic()) {
        QPainterPath backdrop;
        backdrop.addRoundedRect(imageBox, 4.0, 4.0);
        painter.fillPath(backdrop, QColor::fromRgbF(0.4f, 0.4f, 0.4f, 0.5f));
    }
    drawImage(painter, imageBox);
    drawBadges(painter, frame, box, *clip);

    // Highlighted text takes the palette's Base colour to stand out from the gradient.
    const QColor textColor = palette.color(isHighlighted() ? QPalette::Base : QPalette::Text);
    painter.save();
    // The clip also covers the details drawn below, so long names and text columns cannot run into
    // neighbouring cells.
    painter.setClipRect(frame, Qt::IntersectClip);
    painter.setPen(textColor);
    painter.setFont(titleFont());
    // The name sits below the thumbnail box (which ends at y + 5 + h), so
    // neither the picture nor its badges run into it.
    painter.drawText(
        QRectF(x + 3.0, y + box.height() + 5.0, frame.width() - 6.0, frame.height() - box.height() - 5.0),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title());
    if (m_type == DetailType)
        drawDetails(painter, frame, box, *clip, textColor);
    painter.restore();
}

bool RQTitledVideoClipCell::originalIsDV(const RQVideoClip& clip)
{
    // DV frames name their system (NTSC, PAL or HD) in every frame, so a clip
    // read from DV footage has a clip type; older clips without one count by
    // their file's name.
    if (clip.clipType() != 0)
        return true;
    // Lower case makes "TAPE.DV" match too. Only the part after the last dot counts.
    const QString suffix = QFileInfo(clip.pathToOriginalClip()).suffix().toLower();
    return suffix == QLatin1String("dv") || suffix == QLatin1String("dif");
}

QString RQTitledVideoClipCell::originalKindText(const RQVideoClip& clip)
{
    const QString suffix = QFileInfo(clip.pathToOriginalClip()).suffix().toUpper();
    // "trip.mp4" gives "MP4" and "trip.quicktime" gives "QUIC"; a name without a suffix gives
    // "MOV". The cut to four letters keeps the badge narrow.
    return suffix.isEmpty() ? QStringLiteral("MOV") : suffix.left(4);
}

void RQTitledVideoClipCell::drawKindBadge(QPainter& painter, QPointF at, const QString& text)
{
    // A small dark label with the original file's kind, where the DV badge sits for DV files.
    painter.save();
    const QFont font = pixelFont(8, true);
    // The label grows with its text and leaves two pixels on either side.
    const qreal width = QFontMetricsF(font).horizontalAdvance(text) + 4.0;
    const QRectF badge(at, QSizeF(width, 12.0));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(60, 60, 60, 210));
    painter.drawRoundedRect(badge, 2.5, 2.5);
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(badge, Qt::AlignCenter, text);
    painter.restore();
}

void RQTitledVideoClipCell::drawBadges(QPainter& painter, const QRectF& frame, const QSizeF& box,
                                       const RQVideoClip& clip)
{
    const qreal x = frame.x();
    // The thumbnail box ends at y + 5 + height, so a badge 12 high starting here stops 2 above its
    // lower edge.
    const qreal top = frame.y() + 5.0 + box.height() - 14.0;
    if (displayCompressedAndDVOverlays()) {
        const RQVideoClip::FileFacts facts = fileFactsOf(clip);
        // Each badge has a fixed place: the compressed one from x + 6 to x + 18, the original's
        // from x + 20. One missing badge does not shift the other, and an original that no longer
        // exists gets neither a DV nor a kind badge.
        if (facts.compressed)
            painter.drawImage(QRectF(x + 6.0, top, 12.0, 12.0), compressedBadgeImage());
        if (facts.originalExists && facts.originalIsDV)
            painter.drawImage(QRectF(x + 20.0, top, 12.0, 12.0),
                              clip.wasCaptured() ? dvCapturedBadgeImage() : dvBadgeImage());
        else if (facts.originalExists)
            drawKindBadge(painter, QPointF(x + 20.0, top), originalKindText(clip));
    }
    if (!displayKeywordCountOverlay())
        return;
    const int count = int(clip.keywords().size());
    if (count == 0)
        return;
    // The right edge lies at x + 4 + width - 2, two pixels inside the thumbnail box.
    const QRectF badgeRect(x + 4.0 + box.width() - 20.0, top, 18.0, 12.0);
    painter.drawImage(badgeRect, keywordsSmallBadgeImage());
    painter.save();
    painter.setPen(Qt::white);
    painter.setFont(pixelFont(9, true));
    // The text is left-aligned, so the offset does the centring: one digit starts 4.5 pixels in,
    // two or more start 0.5 in.
    painter.drawText(badgeRect.translated(count <= 9 ? 4.5 : 0.5, 1.0), Qt::AlignLeft | Qt::AlignTop,
                     QString::number(count));
    painter.restore();
}

void RQTitledVideoClipCell::drawDetails(QPainter& painter, const QRectF& frame, const QSizeF& box,
                                        const RQVideoClip& clip, const QColor& textColor)
{
    const int keywordRows = numberOfKeywordRows();
    // Labels start 5 pixels right of the thumbnail box and values 5 right of the label column.
    // With x = 0, a box 120 wide and labels 55 wide, that is 129 and 189.
    const qreal labelX = frame.x() + 4.0 + box.width() + 5.0;
    const qreal valueX = labelX + labelColumnWidth() + 5.0;
    const qreal lineY = frame.y() + 4.0;
    const qreal keywordsHeight = keywordRows * kLineHeight;
    // A text rectangle at the given row. Rows count from 0, so the keywords in row 3 start 42
    // below the first line; only they and their label pass a greater height.
    const auto line = [&](qreal left, int index, qreal height = kLineHeight) {
        return QRectF(left, lineY + index * kLineHeight, kTextCellWidth, height);
    };
    const int single = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    const int wrapped = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

    painter.setFont(pixelFont(10));
    painter.setPen(textColor);
    painter.drawText(line(labelX, 0), single, platform::tr("Duration:"));
    painter.drawText(line(labelX, 1), single, platform::tr("T/C in/out:"));
    painter.drawText(line(labelX, 2), single, platform::tr("Recorded:"));
    painter.drawText(line(labelX, 3, keywordsHeight), single, platform::tr("Keywords:"));

    const QDateTime recorded = clip.dateRecorded();
    painter.drawText(line(valueX, 0), single,
                     RQUserDisplayValues::longFormatStringForDuration(
                         RQUserDisplayValues::wholeSeconds(clip.durationInSeconds())));
    painter.drawText(line(valueX, 1), single, clip.timecodeInOutNoFramesString());
    // An invalid date leaves the value blank instead of going through the formatter.
    painter.drawText(line(valueX, 2), single,
                     recorded.isValid() ? RQUserDisplayValues::longDateStringForDate(recorded) : QString());
    painter.drawText(line(valueX, 3, keywordsHeight), wrapped, clip.keywordsForDisplay());

    const qreal descriptionTop = lineY + 3 * kLineHeight + keywordsHeight;
    // One line is held back at the bottom, where the clip's name is drawn across the cell.
    const qreal room = frame.bottom() - descriptionTop - kLineHeight;
    // Only whole lines are used, so none is cut through. In a frame 150 high at y = 0 with 2
    // keyword rows, the top is 74 and the room 62, which holds 4 lines: 56 - 3 = 53. Room for less
    // than one line gives a negative height, and the description is left out.
    const qreal descriptionHeight = std::floor(room / kLineHeight) * kLineHeight - 3.0;
    if (descriptionHeight <= 0)
        return;
    const QString description =
        clip.hasClipDescription() ? clip.clipDescription() : platform::tr("No description yet");
    // Dark grey sets the description apart on white; on the gradient it takes the highlighted text
    // colour instead.
    painter.setPen(isHighlighted() ? textColor : QColor(Qt::darkGray));
    // Measured from labelX, this width ends 8 pixels before the frame's right edge, whatever the
    // size of the thumbnail box.
    painter.drawText(
        QRectF(labelX, descriptionTop, frame.width() - 12.0 - box.width() - 5.0, descriptionHeight), wrapped,
        description);
}

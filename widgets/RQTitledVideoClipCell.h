#pragma once

#include "widgets/RQVideoClipCell.h"

#include <QImage>
#include <QPalette>

#include <utility>

class RQVideoClip;

// The clip matrix's cell: a white frame with the thumbnail, the clip's name
// and badges (DV original present, captured or imported; compressed preview
// present; keyword count), over the selection gradient when highlighted. In
// detail mode (display type 1) the clip's duration, timecodes, recording
// date, keywords and description stand beside the thumbnail.
//
// Badge visibility ("ClipOverlayMask") is read at the first drawing and again
// after recheckBadgeVisibilityUserDefaults(); the number of keyword rows is
// read once per process. Whether the clip's files exist is taken from the
// answers cached on the clip, asked of the disk only when none is cached.
class RQTitledVideoClipCell : public RQVideoClipCell {
public:
    enum DisplayType { IconType = 0, DetailType = 1 };

    RQTitledVideoClipCell();

    std::unique_ptr<RQVideoClipCell> copy() const override;
    void setDisplayType(int type) override { m_type = type; }
    int displayType() const { return m_type; }
    void drawWithFrame(QPainter& painter, const QRectF& frame, const QWidget* view) override;

    // Registers the default "ClipOverlayMask" (both kinds of badges); runs once.
    static void initialize();
    static const QImage& dvBadgeImage();
    static const QImage& dvCapturedBadgeImage();
    static const QImage& compressedBadgeImage();
    static const QImage& keywordsSmallBadgeImage();
    static void recheckBadgeVisibilityUserDefaults();
    // Whether the clip's original file is DV footage (the DV badge), and the
    // kind shown in its place for an original of another kind ("MP4").
    static bool originalIsDV(const RQVideoClip& clip);
    static QString originalKindText(const RQVideoClip& clip);
    static bool displayCompressedAndDVOverlays();
    static bool displayKeywordCountOverlay();
    static int numberOfKeywordRows();
    // The stored "VideoClipNumberOfKeywordRows" made a row count: 1..6.
    static int clampedKeywordRows(qint64 stored);
    // The label column's width in detail mode: 70 for German, else 55.
    static qreal labelColumnWidth();

    // The selection gradient's two colours from the selection colour: light
    // (top) with saturation 0.12 less and brightness 0.3 more, and the base
    // (bottom) itself.
    static std::pair<QColor, QColor> gradientColors(const QColor& base);
    static void drawGradient(QPainter& painter, const QRectF& frame, const QPalette& palette);

private:
    static void drawKindBadge(QPainter& painter, QPointF at, const QString& text);
    void drawBadges(QPainter& painter, const QRectF& frame, const QSizeF& box, const RQVideoClip& clip);
    void drawDetails(QPainter& painter, const QRectF& frame, const QSizeF& box, const RQVideoClip& clip,
                     const QColor& textColor);

    int m_type = IconType;
};

#pragma once

#include "catalog/model/RQVideoClipContainer.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;
class QWidget;

// One clip drawn in a grid of clips: the base holds the clip, its thumbnail
// (the image) and its name (the title) and whether it is highlighted
// (selected). Subclasses draw. A cell without a clip is empty.
//
// The thumbnail is taken from the clip when the cell is first drawn, not when
// the clip is set, so loading thousands of cells reads no image files; a
// scaled copy for the current box size is kept until the clip is set again.
// Main thread only.
class RQVideoClipCell {
public:
    RQVideoClipCell();
    virtual ~RQVideoClipCell();
    RQVideoClipCell(const RQVideoClipCell&) = delete;
    RQVideoClipCell& operator=(const RQVideoClipCell&) = delete;

    // Pale yellow (255, 242, 140).
    static QColor highlightColor();
    // The thumbnail box: the preference's display clip image size.
    static QSizeF clipImageSize();

    // A new, empty cell of the same class: nothing of this one is copied.
    virtual std::unique_ptr<RQVideoClipCell> copy() const;

    const RQVideoClipPtr& videoClip() const { return m_videoClip; }
    // Keeps the clip and takes its name as the title; null empties the cell.
    void setVideoClip(const RQVideoClipPtr& clip);
    const RQVideoClipPtr& representedObject() const { return m_videoClip; }
    void setRepresentedObject(const RQVideoClipPtr& clip) { setVideoClip(clip); }

    QColor highlightColorWithFrame(const QRectF&, const QWidget*) const { return highlightColor(); }
    virtual void setDisplayType(int) {}

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    QString title() const { return m_title; }
    const QFont& titleFont() const { return m_titleFont; }
    // The clip's thumbnail (read from the clip on first use).
    QImage image();

    // Draws the cell into frame (y grows downward). The view gives the palette.
    virtual void drawWithFrame(QPainter& painter, const QRectF& frame, const QWidget* view);

protected:
    // The thumbnail scaled to fit the box with its proportions kept, centred.
    void drawImage(QPainter& painter, const QRectF& box);

private:
    RQVideoClipPtr m_videoClip;
    QString m_title;
    QFont m_titleFont;
    QImage m_image;
    bool m_imageLoaded = false;
    QPixmap m_scaled;
    bool m_highlighted = false;
};

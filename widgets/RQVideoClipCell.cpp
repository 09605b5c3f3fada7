/*
 * Paints a clip's thumbnail from two caches filled on demand: the image fetched from the clip and
 * a pixmap scaled to the last box size. setVideoClip() clears both, and the next draw refills them
 * through image() and drawImage().
 */
#include "widgets/RQVideoClipCell.h"

#include "catalog/model/RQVideoClip.h"
#include "catalog/support/Prefs.h"

#include <QPainter>

RQVideoClipCell::RQVideoClipCell() : m_titleFont(QStringLiteral("Verdana"))
{
    m_titleFont.setPixelSize(10);
}

RQVideoClipCell::~RQVideoClipCell() = default;

QColor RQVideoClipCell::highlightColor()
{
    static const QColor color = QColor::fromRgbF(1.0f, 0.949f, 0.549f, 1.0f);
    return color;
}

QSizeF RQVideoClipCell::clipImageSize()
{
    return QSizeF(Prefs::sharedPrefs().displayClipImageSize());
}

std::unique_ptr<RQVideoClipCell> RQVideoClipCell::copy() const
{
    return std::make_unique<RQVideoClipCell>();
}

void RQVideoClipCell::setVideoClip(const RQVideoClipPtr& clip)
{
    m_videoClip = clip;
    m_title = clip ? clip->name() : QString();
    m_image = QImage();
    m_imageLoaded = false;
    m_scaled = QPixmap();
}

QImage RQVideoClipCell::image()
{
    if (!m_imageLoaded && m_videoClip) {
        // The flag, not a null test on m_image, records the fetch, so a clip without a thumbnail
        // is not asked again at each paint.
        m_image = m_videoClip->clipImage();
        m_imageLoaded = true;
    }
    return m_image;
}

void RQVideoClipCell::drawImage(QPainter& painter, const QRectF& box)
{
    const QImage source = image();
    if (source.isNull() || box.isEmpty())
        return;
    // A 400x300 image in a 100x100 box becomes 100x75 and is drawn 12.5 lower to centre it. A
    // 1000x1 image would get height 0, hence the check that follows.
    const QSize fitted = source.size().scaled(box.size().toSize(), Qt::KeepAspectRatio);
    if (fitted.isEmpty())
        return;
    if (m_scaled.size() != fitted)
        m_scaled = QPixmap::fromImage(source.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    const QPointF origin(box.x() + (box.width() - fitted.width()) / 2.0,
                         box.y() + (box.height() - fitted.height()) / 2.0);
    painter.drawPixmap(origin, m_scaled);
}

void RQVideoClipCell::drawWithFrame(QPainter& painter, const QRectF& frame, const QWidget*)
{
    if (!m_videoClip) {
        // setVideoClip() leaves the highlight alone; it is cleared here, when an empty cell is
        // drawn.
        m_highlighted = false;
        return;
    }
    const QSizeF box = clipImageSize();
    drawImage(painter, QRectF(frame.topLeft() + QPointF(4.0, 5.0), box));
}

#include "catalog/support/ZRBezierPathExtensions.h"

#include <algorithm>

QPainterPath ZRBezierPathExtensions::bezierPathWithRoundRectInRect(const QRectF& rect, qreal radius)
{
    const QRectF r = rect.normalized();
    const qreal used = std::max<qreal>(0, std::min(radius, std::min(r.width(), r.height()) / 2));
    const QRectF inner = r.adjusted(used, used, -used, -used);
    // Arcs around the inner rectangle's corners, a quarter turn each, in the
    // order min/min, max/min, max/max, min/max (angles grow towards +y).
    // QPainterPath measures angles the other way round, hence the negated ones.
    const QPointF centres[] = {{inner.left(), inner.top()},
                               {inner.right(), inner.top()},
                               {inner.right(), inner.bottom()},
                               {inner.left(), inner.bottom()}};
    const qreal starts[] = {180, 270, 0, 90};
    QPainterPath path(QPointF(inner.left() - used, inner.top()));
    for (int i = 0; i < 4; ++i) {
        const QRectF box(centres[i].x() - used, centres[i].y() - used, 2 * used, 2 * used);
        path.arcTo(box, -starts[i], -90);
    }
    path.closeSubpath();
    return path;
}

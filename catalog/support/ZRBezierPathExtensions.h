#pragma once

#include <QPainterPath>
#include <QRectF>

// Path shapes.
class ZRBezierPathExtensions {
public:
    // A closed rectangle with rounded corners. The radius is at most half the
    // shorter side, so a larger one turns the shorter sides into semicircles.
    static QPainterPath bezierPathWithRoundRectInRect(const QRectF& rect, qreal radius);
};

/*
 * Derives two selection colours from the system's one and paints runs of selected rows with them.
 * A view first gives up its own highlight through takeOverSelectionHighlight(), and the colour
 * that returns is the input for selectionGradientColors(), whose pair paintSelectionGradient()
 * turns into a strip and a vertical gradient for each run.
 */
#include "widgets/RQGradientShading.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QRect>

#include <algorithm>

// Does not clamp t; colorAt() does that. A component going from 0.2 to 0.6 is 0.75 * 0.2 + 0.25 *
// 0.6 = 0.3 at t = 0.25.
std::array<float, 4> gradientShadingEvaluate(const RQShadingInfo& info, float t)
{
    std::array<float, 4> out{};
    for (int i = 0; i < 4; ++i)
        out[i] = (1.0f - t) * info[i] + t * info[i + 4];
    return out;
}

RQSelectionColors selectionGradientColors(const QColor& systemSelectionColor, bool active)
{
    const QColor base = systemSelectionColor.toRgb();
    if (!active) {
        const int gray = qGray(base.rgb());
        QColor grayBase(gray, gray, gray);
        // The gray was built opaque, so the alpha has to be copied over.
        grayBase.setAlphaF(base.alphaF());
        return {grayBase, QColor::fromRgbF(2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f)};
    }
    const QColor hsv = base.toHsv();
    // Both limits matter because fromHsvF() rejects components outside 0 to 1: saturation 0.8 and
    // value 0.9 become 0.68 and 1, not 1.2.
    const float saturation = std::max(0.0f, hsv.hsvSaturationF() - 0.12f);
    const float value = std::min(1.0f, hsv.valueF() + 0.3f);
    const QColor light = QColor::fromHsvF(hsv.hsvHueF(), saturation, value, hsv.alphaF()).toRgb();
    return {base, light};
}

RQGradientShading::RQGradientShading(const QColor& start, const QColor& end)
{
    const QColor s = start.toRgb();
    const QColor e = end.toRgb();
    m_info = {s.redF(), s.greenF(), s.blueF(), s.alphaF(), e.redF(), e.greenF(), e.blueF(), e.alphaF()};
}

QColor RQGradientShading::colorAt(float t) const
{
    const auto c = gradientShadingEvaluate(m_info, std::clamp(t, 0.0f, 1.0f));
    return QColor::fromRgbF(c[0], c[1], c[2], c[3]);
}

QLinearGradient RQGradientShading::linearGradient(QPointF from, QPointF to) const
{
    QLinearGradient gradient(from, to);
    // Linear interpolation between two stops is the evaluation above.
    gradient.setColorAt(0.0, colorAt(0.0f));
    gradient.setColorAt(1.0, colorAt(1.0f));
    gradient.setSpread(QGradient::PadSpread);
    return gradient;
}

void paintSelectionGradient(QPainter& painter, std::vector<QRect> rects, const RQSelectionColors& colors)
{
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const QRect& r) { return r.isEmpty(); }),
                rects.end());
    std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    std::vector<QRect> runs;
    for (const QRect& r : rects) {
        // QRect's bottom() is the last row inside: a row of height 20 at 0 ends at 19, so one
        // starting at 20 joins the run and one at 21 starts another.
        if (!runs.empty() && r.top() <= runs.back().bottom() + 1)
            runs.back() = runs.back().united(r);
        else
            runs.push_back(r);
    }
    const RQGradientShading shading(colors.light, colors.base);
    painter.save();
    for (const QRect& run : runs) {
        painter.fillRect(QRect(run.left(), run.top(), run.width(), 1), colors.base);
        // A run 1 high consists of the strip alone and leaves nothing to shade.
        const QRect rest = run.adjusted(0, 1, 0, 0);
        if (rest.isEmpty())
            continue;
        painter.fillRect(rest, shading.linearGradient(QPointF(0, rest.top()), QPointF(0, rest.bottom() + 1)));
    }
    painter.restore();
}

QColor takeOverSelectionHighlight(QAbstractItemView& view)
{
    QPalette palette = view.palette();
    // Read before the loop overwrites it; a second call on the same view would answer transparent.
    const QColor selection = palette.color(QPalette::Active, QPalette::Highlight);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Highlight, Qt::transparent);
    view.setPalette(palette);
    return selection;
}

bool isSelectionDrawnActive(const QAbstractItemView& view)
{
    return view.hasFocus() && view.window() && view.window()->isActiveWindow();
}

/*
 * Collapses a splitter's subviews to size 0 and expands them again, reports the changes and keeps
 * the layout in the user defaults. A dragged divider and setSubviewCollapsed() both end in
 * noteMoved(), which compares the collapsed states with the last known ones, emits the differences
 * and saves. The animated variant makes the whole change first, then rewinds the sizes and replays
 * the move. Subviews must be added before the autosave name is set, since a stored list is applied
 * only when its length matches.
 */
#include "widgets/RQCollapsibleSplitView.h"

#include "platform/UserDefaults.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <numeric>

namespace {

class CollapsibleHandle : public QSplitterHandle {
public:
    CollapsibleHandle(Qt::Orientation orientation, RQCollapsibleSplitView* parent)
        : QSplitterHandle(orientation, parent), m_view(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // QSplitter numbers a handle like the widget that follows it, so this is the index of the
        // subview after the divider.
        const int index = m_view->indexOf(this);
        if (!m_view->drawsDividerBefore(index))
            return;
        QSplitterHandle::paintEvent(event);
    }

private:
    RQCollapsibleSplitView* m_view;
};

} // namespace

RQCollapsibleSplitView::RQCollapsibleSplitView(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
    setChildrenCollapsible(true);
    // setSizes() does not emit splitterMoved, so setSubviewCollapsed() has to call noteMoved()
    // itself.
    connect(this, &QSplitter::splitterMoved, this, &RQCollapsibleSplitView::noteMoved);
}

QSplitterHandle* RQCollapsibleSplitView::createHandle()
{
    return new CollapsibleHandle(orientation(), this);
}

bool RQCollapsibleSplitView::isSubviewCollapsed(int index) const
{
    // While the dividers move, the state is the one they move to.
    const QList<int> s = m_animation ? m_animationTarget : sizes();
    return index >= 0 && index < s.size() && s[index] == 0;
}

void RQCollapsibleSplitView::setSubviewCollapsed(int index, bool collapsed)
{
    if (index < 0 || index >= count() || collapsed == isSubviewCollapsed(index))
        return;
    QList<int> s = sizes();
    const int total = std::accumulate(s.begin(), s.end(), 0);
    if (collapsed) {
        m_sizesBeforeCollapse = s;
        s[index] = 0;
        // The neighbour takes the freed space.
        const int neighbour = index > 0 ? index - 1 : index + 1;
        // With sizes 200, 300, 500 and index 1, the total is 1000 and the rest now sums to 700, so
        // subview 0 grows from 200 to 500.
        if (neighbour < s.size())
            s[neighbour] = total - std::accumulate(s.begin(), s.end(), 0) + s[neighbour];
    } else {
        const bool remembered = m_sizesBeforeCollapse.size() == s.size() && m_sizesBeforeCollapse[index] > 0;
        // A remembered 0 is no size to return to; the fallback is an equal share, at least 1
        // because 0 would leave the subview collapsed.
        const int wanted = remembered ? m_sizesBeforeCollapse[index] : std::max(1, total / count());
        const int neighbour = index > 0 ? index - 1 : index + 1;
        s[index] = wanted;
        if (neighbour < s.size())
            s[neighbour] = std::max(0, s[neighbour] - wanted);
    }
    setSizes(s);
    noteMoved();
}

void RQCollapsibleSplitView::setSubviewCollapsedAnimated(int index, bool collapsed, int milliseconds)
{
    if (m_animation) {
        // The running move jumps to its end first.
        QVariantAnimation* running = m_animation;
        // Cleared before the stop: the object is deleted only later, and a pointer still set would
        // keep isSubviewCollapsed() answering from the old target.
        m_animation = nullptr;
        running->stop();
        // Stopping midway emits no finished(), so the end sizes have to be set here.
        setSizes(m_animationTarget);
    }
    if (index < 0 || index >= count() || collapsed == isSubviewCollapsed(index))
        return;
    const QList<int> from = sizes();
    // Reports and saves the end state now; the steps below use setSizes(), which does neither.
    setSubviewCollapsed(index, collapsed);
    const QList<int> to = sizes();
    if (!isVisible() || milliseconds <= 0 || from.size() != to.size())
        return;
    setSizes(from);
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(milliseconds);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation, &QVariantAnimation::valueChanged, this, [this, from, to](const QVariant& value) {
        const double t = value.toDouble();
        QList<int> between;
        // Adding 0.5 before the cut rounds to the nearest pixel: from 101 to 0 at t = 0.5 gives
        // 50.5, stored as 51.
        for (int i = 0; i < from.size(); ++i)
            between.append(int(from[i] + (to[i] - from[i]) * t + 0.5));
        setSizes(between);
    });
    connect(animation, &QVariantAnimation::finished, this, [this, to] {
        m_animation = nullptr;
        setSizes(to);
    });
    // Target and pointer are set before start(), so the state is answered from the target from the
    // first step on.
    m_animationTarget = to;
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void RQCollapsibleSplitView::noteMoved()
{
    QList<bool> collapsed;
    for (int i = 0; i < count(); ++i)
        collapsed.append(isSubviewCollapsed(i));
    for (int i = 0; i < collapsed.size(); ++i) {
        // A subview without an earlier entry counts as expanded, so one found collapsed at the
        // first call is reported.
        const bool was = i < m_lastCollapsed.size() && m_lastCollapsed[i];
        if (was != collapsed[i]) {
            if (QSplitterHandle* before = handle(i))
                before->update();
            emit subviewCollapsedChanged(i, collapsed[i]);
        }
    }
    m_lastCollapsed = collapsed;
    save();
}

QString RQCollapsibleSplitView::defaultsKeyForAutosaveName(const QString& name)
{
    return QStringLiteral("RQCollapsibleSplitView Subview Sizes ") + name;
}

void RQCollapsibleSplitView::setAutosaveName(const QString& name)
{
    m_autosaveName = name;
    restore();
}

void RQCollapsibleSplitView::save() const
{
    if (m_autosaveName.isEmpty())
        return;
    QVariantList stored;
    for (int size : sizes())
        stored.append(size);
    QVariantList before;
    for (int size : m_sizesBeforeCollapse)
        before.append(size);
    platform::UserDefaults::standardUserDefaults().setObject(
        QVariantMap{{QStringLiteral("sizes"), stored}, {QStringLiteral("expandedSizes"), before}},
        defaultsKeyForAutosaveName(m_autosaveName));
}

void RQCollapsibleSplitView::restore()
{
    if (m_autosaveName.isEmpty())
        return;
    // Stored values are outside input: only a list of the right length of
    // non-negative numbers is applied.
    const QVariantMap state = platform::UserDefaults::standardUserDefaults()
                                  .objectForKey(defaultsKeyForAutosaveName(m_autosaveName))
                                  .toMap();
    auto readSizes = [this](const QVariant& value, QList<int>& out) {
        const QVariantList list = value.toList();
        if (list.size() != count())
            return false;
        QList<int> sizes;
        for (const QVariant& v : list) {
            bool ok = false;
            const int size = v.toInt(&ok);
            if (!ok || size < 0 || size > 100000)
                return false;
            sizes.append(size);
        }
        out = sizes;
        return true;
    };
    QList<int> sizes;
    if (!readSizes(state.value(QStringLiteral("sizes")), sizes))
        return;
    // The result may be ignored: readSizes() writes its output only after the whole list has
    // passed, so a bad list leaves the remembered sizes alone.
    readSizes(state.value(QStringLiteral("expandedSizes")), m_sizesBeforeCollapse);
    setSizes(sizes);
    // The restored states become the known ones without a signal; callers must ask
    // isSubviewCollapsed() after setting the name.
    m_lastCollapsed.clear();
    for (int i = 0; i < count(); ++i)
        m_lastCollapsed.append(sizes[i] == 0);
}

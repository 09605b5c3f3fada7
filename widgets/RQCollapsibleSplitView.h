#pragma once

#include <QList>
#include <QPointer>
#include <QSplitter>
#include <QVariantAnimation>

// A split view whose subviews can be collapsed (by dragging a divider to the
// edge, or by setSubviewCollapsed()) and expanded again to their size before
// collapsing. With an autosave name, the divider positions and collapsed
// states are kept in the user defaults and restored when the name is set.
// No divider is drawn next to a collapsed subview that follows it.
class RQCollapsibleSplitView : public QSplitter {
    Q_OBJECT

public:
    explicit RQCollapsibleSplitView(Qt::Orientation orientation, QWidget* parent = nullptr);

    bool isSubviewCollapsed(int index) const;
    void setSubviewCollapsed(int index, bool collapsed);
    void toggleSubviewCollapsed(int index) { setSubviewCollapsed(index, !isSubviewCollapsed(index)); }
    // The same, with the dividers moving there over `milliseconds` while the
    // view shows; the new state is reported, saved and answered at once.
    void setSubviewCollapsedAnimated(int index, bool collapsed, int milliseconds = 200);
    bool isAnimating() const { return m_animation != nullptr; }

    void setAutosaveName(const QString& name);
    QString autosaveName() const { return m_autosaveName; }
    static QString defaultsKeyForAutosaveName(const QString& name);

    // Whether the divider before the subview at `index` is drawn.
    bool drawsDividerBefore(int index) const { return !isSubviewCollapsed(index); }

signals:
    void subviewCollapsedChanged(int index, bool collapsed);

protected:
    QSplitterHandle* createHandle() override;

private:
    void save() const;
    void restore();
    void noteMoved();

    QString m_autosaveName;
    QList<int> m_sizesBeforeCollapse;
    QList<bool> m_lastCollapsed;
    QPointer<QVariantAnimation> m_animation;
    QList<int> m_animationTarget;
};

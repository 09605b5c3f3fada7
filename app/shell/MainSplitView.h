#pragma once

#include <QSplitter>

// The split between the source outline (first) and the clip area (second).
// The outline keeps its width when the view grows or shrinks; that width is
// kept in the user defaults under "MainOutlineWidth" (points, as a float)
// whenever the divider moves, and read back on every layout, never below
// 135 points. Dragging the divider stops 135 points from the left edge and
// 520 points before the right edge.
class MainSplitView : public QSplitter {
    Q_OBJECT

public:
    static constexpr int kMinimumOutlineWidth = 135;
    static constexpr int kMinimumClipAreaWidth = 520;
    static constexpr int kDividerThickness = 6;
    static inline const QString kOutlineWidthKey = QStringLiteral("MainOutlineWidth");

    explicit MainSplitView(QWidget* parent = nullptr);

    // Lays the two subviews out from the stored outline width.
    void adjustSubviews();
    // Moves the divider as a drag to `proposed` would: limited to the
    // constraints above, then stored.
    void dragDividerTo(int proposed);
    // The divider position a drag to `proposed` ends at.
    int constrainSplitPosition(int proposed) const;

    int outlineWidth() const;

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void storeOutlineWidth();
};

#pragma once

#include <QWidget>

class QButtonGroup;
class QAbstractButton;

// The toolbar's Icon/Detail switch: two cells side by side, tags 0 ("Icon")
// and 1 ("Detail"). A press on the cell that is not highlighted selects it at
// once and emits activated with its tag; a press on the highlighted cell, or
// outside the cells, does nothing.
class RQToolbarClipViewMatrix : public QWidget {
    Q_OBJECT

public:
    explicit RQToolbarClipViewMatrix(QWidget* parent = nullptr);

    // -1 when no cell is selected.
    int selectedTag() const;
    // Highlights the cell without emitting activated; other tags select none.
    void selectCellWithTag(int tag);
    QAbstractButton* cellWithTag(int tag) const;

signals:
    void activated(int tag);

private:
    QButtonGroup* m_cells = nullptr;
};

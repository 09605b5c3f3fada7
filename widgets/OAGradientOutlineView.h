#pragma once

#include <QColor>
#include <QTreeView>

// An outline that draws its selected rows as a vertical gradient derived from
// the system's selection colour (grays when it is not focused or its window
// is not active), in runs of adjacent rows. Items draw no highlight of their
// own. A click on the row that is already the current selected row leaves the
// selection alone, so a multiple selection survives it. The whole view is
// redrawn on every selection change, since a run depends on its neighbours.
class OAGradientOutlineView : public QTreeView {
    Q_OBJECT

public:
    explicit OAGradientOutlineView(QWidget* parent = nullptr);

    QColor selectionColor() const { return m_selectionColor; }

protected:
    void paintEvent(QPaintEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QColor m_selectionColor;
};

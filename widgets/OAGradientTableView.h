#pragma once

#include <QColor>
#include <QTableView>

// A table that draws its selected rows as a vertical gradient derived from
// the system's selection colour (grays when it is not focused or its window
// is not active), in runs of adjacent rows. Items draw no highlight of their
// own. Selecting a row is the table's own selection. The whole view is
// redrawn on every selection change, since a run depends on its neighbours.
class OAGradientTableView : public QTableView {
    Q_OBJECT

public:
    explicit OAGradientTableView(QWidget* parent = nullptr);

    QColor selectionColor() const { return m_selectionColor; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QColor m_selectionColor;
};

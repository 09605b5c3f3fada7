#pragma once

#include <QWidget>

class QVBoxLayout;

// The view of the smart group editor that holds the condition rows, laid
// out from the top down in the order of the conditions.
class MultiConditionView : public QWidget {
    Q_OBJECT

public:
    explicit MultiConditionView(QWidget* parent = nullptr);
    // Puts the row at the index (rows below move down).
    void insertRowView(QWidget* row, int index);
    void removeRowView(QWidget* row);
    int rowCount() const;

private:
    QVBoxLayout* m_layout;
};

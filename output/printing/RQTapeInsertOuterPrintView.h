#pragma once

#include <QSize>
#include <QWidget>

// The white backing of the tape insert in the print window's preview: at
// least its minimum size and as large as the visible area, with the insert
// view centred in it (at the top-left when the insert is larger).
class RQTapeInsertOuterPrintView : public QWidget {
    Q_OBJECT

public:
    explicit RQTapeInsertOuterPrintView(QWidget* parent = nullptr);

    void setMinimumSize(const QSize& size);
    // Fits itself to the visible size and centres its first child.
    void resizeWithOldSuperviewSize(const QSize& visibleSize);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void centreChild();

    QSize m_minimumSize;
};

#pragma once

#include <QWidget>

// The stacking view of the clip browser: the sections one below the other,
// placed by their controller (y grows downward, as in every widget).
class MultiVideoClipView : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};

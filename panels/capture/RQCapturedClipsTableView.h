#pragma once

#include "widgets/OAGradientTableView.h"

// The table of captured clips. Return ends an edit of a name and keeps the
// edited row selected (Tab moves on as in any table).
class RQCapturedClipsTableView : public OAGradientTableView {
    Q_OBJECT

public:
    explicit RQCapturedClipsTableView(QWidget* parent = nullptr);
    bool isEditingCell() const { return state() == QAbstractItemView::EditingState; }

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
};

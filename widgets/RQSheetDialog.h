#pragma once

#include <QDialog>

#include <functional>

// The one way to make a sheet: a window-modal dialog on the window it belongs
// to, whose Escape key and close box go to the controller's cancel action, so
// the sheet always ends through its controller (and a run in progress is never
// hidden behind its back). Sheets end with done(1) for OK/Create, done(0) for
// Cancel.
class RQSheetDialog : public QDialog {
    Q_OBJECT

public:
    RQSheetDialog(QWidget* parent, std::function<void()> onReject);
    void reject() override;

private:
    std::function<void()> m_onReject;
};

#pragma once

#include <QDialog>

#include <functional>

// A window-modal dialog for the panels' sheets whose Escape key and close box
// go to the controller's cancel action, so the sheet always ends through its
// controller.
class RQSheetDialog : public QDialog {
    Q_OBJECT

public:
    RQSheetDialog(QWidget* parent, std::function<void()> onReject);
    void reject() override;

private:
    std::function<void()> m_onReject;
};

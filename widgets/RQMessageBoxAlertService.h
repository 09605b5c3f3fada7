#pragma once

#include "widgets/RQAlertService.h"

// Alerts as QMessageBox panels and window-modal sheets.
class RQMessageBoxAlertService : public RQAlertService {
public:
    int runAlert(const RQAlert& alert) override;
    void beginSheet(const RQAlert& alert, QWidget* window, Completion completion) override;
};

#pragma once

#include "panels/capture/AbstractCaptureController.h"

#include <memory>
#include <vector>

class QPushButton;
class QStackedWidget;
class QTableWidget;
class RQRecaptureHelper;
class RQRecaptureStep;
class RQVideoClip;

// Shows the plan for capturing again clips whose DV file is gone: the steps
// per tape, or first the note that some clips cannot be captured again. No
// step is carried out. Main thread only.
class RecaptureController : public AbstractCaptureController {
    Q_OBJECT

public:
    struct RecaptureOutlets {
        QTableWidget* clipsTableView = nullptr;
        QStackedWidget* rightTabView = nullptr; // 0 "clipstorecapture", 1 "couldnotberecaptured"
        QTableWidget* cantRecaptureClipsTableView = nullptr;
        QPushButton* recaptureOrContinueButton = nullptr;
    };

    RecaptureController();
    ~RecaptureController() override;

    QString nibName() const override { return QStringLiteral("RecaptureWindow"); }
    QString windowFrameAutosaveName() const override { return QStringLiteral("RecaptureWindow"); }
    bool buildInterface() override;
    void windowDidLoad() override;
    RecaptureOutlets& recaptureOutlets() { return m_recaptureOutlets; }

    void setVideoClipsToRecapture(std::vector<std::shared_ptr<RQVideoClip>> clips);
    const std::vector<std::shared_ptr<RQRecaptureStep>>& recaptureSteps() const { return _recaptureSteps; }
    bool atLeastOneClipCouldNotBeRecaptured() const { return _atLeastOneClipCouldNotBeRecaptured; }

private:
    void reloadSteps();

    RecaptureOutlets m_recaptureOutlets;
    std::unique_ptr<RQRecaptureHelper> _recaptureHelper;
    std::vector<std::shared_ptr<RQRecaptureStep>> _recaptureSteps;
    bool _atLeastOneClipCouldNotBeRecaptured = false;
};

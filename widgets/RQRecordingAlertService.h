#pragma once

#include "widgets/RQAlertService.h"

#include <deque>
#include <vector>

// A stand-in for tests: records every alert and answers from a list of
// answers given beforehand (the default button once the list is used up).
// Sheets end at the end of the current event-loop pass, as real ones end later.
class RQRecordingAlertService : public RQAlertService {
public:
    // Installs a new recorder as the shared service and returns it; the shared
    // service owns it until it is replaced.
    static RQRecordingAlertService* install();

    int runAlert(const RQAlert& alert) override;
    void beginSheet(const RQAlert& alert, QWidget* window, Completion completion) override;

    void answerNext(int button) { m_answers.push_back(button); }
    const std::vector<RQAlert>& alerts() const { return m_alerts; }
    void clear() { m_alerts.clear(); }

private:
    int nextAnswer();

    std::deque<int> m_answers;
    std::vector<RQAlert> m_alerts;
};

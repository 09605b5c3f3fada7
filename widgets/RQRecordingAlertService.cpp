/*
 * Stores each alert and takes the next prepared answer for it, returned directly by runAlert and
 * through the event loop by beginSheet.
 */
#include "widgets/RQRecordingAlertService.h"

#include <QCoreApplication>
#include <QMetaObject>

RQRecordingAlertService* RQRecordingAlertService::install()
{
    auto recorder = std::make_unique<RQRecordingAlertService>();
    RQRecordingAlertService* result = recorder.get();
    RQAlertService::setShared(std::move(recorder));
    return result;
}

int RQRecordingAlertService::nextAnswer()
{
    if (m_answers.empty())
        return DefaultButton;
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

int RQRecordingAlertService::runAlert(const RQAlert& alert)
{
    m_alerts.push_back(alert);
    return nextAnswer();
}

void RQRecordingAlertService::beginSheet(const RQAlert& alert, QWidget*, Completion completion)
{
    m_alerts.push_back(alert);
    // The answer is taken now, not at delivery, so answers match alerts in the order they were
    // raised. The completion runs only once the application's event loop processes the queued
    // call.
    const int answer = nextAnswer();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [answer, completion = std::move(completion)] {
            if (completion)
                completion(answer);
        },
        Qt::QueuedConnection);
}

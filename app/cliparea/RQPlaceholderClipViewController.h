#pragma once

#include "app/cliparea/RQClipViewController.h"

#include <QPointer>

class QLabel;

// Stands in for a clip-area controller that the application does not have:
// shows one line of text (its message) in the middle of the clip area.
class RQPlaceholderClipViewController : public RQClipViewController {
    Q_OBJECT

public:
    explicit RQPlaceholderClipViewController(QObject* parent = nullptr);
    ~RQPlaceholderClipViewController() override;

    QWidget* clipViewForDisplay() override;
    void setMessage(const QString& message) override;
    QString message() const { return m_message; }

private:
    QPointer<QLabel> m_view;
    QString m_message;
};

#pragma once

#include "app/cliparea/RQClipViewController.h"

#include <QPointer>

#include <QLabel>

// One line of text in the middle of the clip area ("Multiple Selected
// Items", ...); emptied when swapped out.
class RQMessageClipViewController : public RQClipViewController {
    Q_OBJECT

public:
    explicit RQMessageClipViewController(QObject* parent = nullptr);
    ~RQMessageClipViewController() override;

    QWidget* clipViewForDisplay() override;
    void viewWillBeSwappedOut() override;
    void setMessage(const QString& message) override;
    QString message() const;

private:
    QPointer<QWidget> m_enclosingView;
    QPointer<QLabel> m_messageTF;
};

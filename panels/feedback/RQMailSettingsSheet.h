#pragma once

#include "panels/feedback/RQMailSettings.h"

#include <QDialog>

class QLabel;
class QLineEdit;

// The feedback window's "Mail Settings…" sheet: the SMTP server, the login
// user, the password and the sender address. OK keeps the first three in the
// user defaults and the password in the secret store; a password left
// untouched stays as stored. The sheet stays open with the reason when the
// secret store refuses it.
class RQMailSettingsSheet : public QDialog {
    Q_OBJECT

public:
    explicit RQMailSettingsSheet(QWidget* parent);

    QLineEdit* serverTF() const { return m_server; }
    QLineEdit* userTF() const { return m_user; }
    QLineEdit* passwordTF() const { return m_password; }
    QLineEdit* senderTF() const { return m_sender; }
    QLabel* errorTF() const { return m_error; }

    void accept() override;

private:
    QLineEdit* m_server = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_sender = nullptr;
    QLabel* m_error = nullptr;
};

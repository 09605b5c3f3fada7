/*
 * A window-modal form for the mail settings and password. The constructor fills the fields from
 * the saved settings; OK checks the input, saves the settings, and closes at once or, if the
 * password was edited, after the password store has answered. A problem is shown in the label and
 * keeps the sheet open.
 */
#include "panels/feedback/RQMailSettingsSheet.h"

#include "panels/feedback/RQFeedbackMail.h"
#include "panels/feedback/RQMailPasswordStore.h"
#include "platform/Localization.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RQMailSettingsSheet::RQMailSettingsSheet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("mailSettingsSheet"));
    setWindowTitle(platform::tr("Mail Settings"));
    setWindowModality(Qt::WindowModal);
    const RQMailSettings settings = RQMailSettings::load();
    m_server = new QLineEdit(settings.server, this);
    m_server->setPlaceholderText(QStringLiteral("smtp://mail.example.com:587"));
    m_user = new QLineEdit(settings.user, this);
    // Starts empty and is not filled from the store; the placeholder tells where the password is.
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(platform::tr("kept in your keyring"));
    m_sender = new QLineEdit(settings.sender, this);
    m_sender->setPlaceholderText(QStringLiteral("you@example.com"));
    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    m_error->hide();

    auto* form = new QFormLayout;
    form->addRow(platform::tr("SMTP server:"), m_server);
    form->addRow(platform::tr("User name:"), m_user);
    form->addRow(platform::tr("Password:"), m_password);
    form->addRow(platform::tr("Your address:"), m_sender);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &RQMailSettingsSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RQMailSettingsSheet::reject);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(m_error);
    column->addWidget(buttons);
}

void RQMailSettingsSheet::accept()
{
    const RQMailSettings settings{m_server->text(), m_user->text(), m_sender->text()};
    QString problem;
    if (settings.isConfigured() && settings.serverURL().isEmpty())
        problem = platform::tr("The server must be a host name, or an smtp:// or smtps:// address.");
    else if (!settings.sender.trimmed().isEmpty() &&
             !RQFeedbackMail::isPlainAddress(settings.sender.trimmed()))
        problem = platform::tr("Your address must look like name@example.com.");
    if (!problem.isEmpty()) {
        m_error->setText(problem);
        m_error->show();
        return;
    }
    // Saved before the password is written, so the settings stay changed even if that write fails
    // or the user then cancels.
    settings.save();
    // True only after an edit by the user. An untouched field leaves the stored password alone,
    // while one typed into and emptied again removes it.
    if (!m_password->isModified()) {
        QDialog::accept();
        return;
    }
    // Blocks a second OK while the answer is pending.
    setEnabled(false);
    RQMailPasswordStore::shared().writePassword(
        settings.passwordAccount(), m_password->text(), this, [this](const QString& error) {
            // Comes before both outcomes, so that after an error the user can try again; the
            // password field still counts as modified then.
            setEnabled(true);
            if (error.isEmpty()) {
                QDialog::accept();
                return;
            }
            m_error->setText(platform::tr("The password could not be kept in "
                                          "your keyring: %1")
                                 .arg(error));
            m_error->show();
        });
}

/*
 * Builds the feedback window, collects the report from its controls and sends it. ok() picks the
 * way: without a configured server openMailLink() hands the text to the mail program; otherwise
 * the settings are checked, the password is read if there is a login user, and deliver() composes
 * the mail and passes it to RQSMTPMailer. Both the password and the delivery result come back
 * through callbacks, so m_sending and the locked controls span the time between. deliveryEnded()
 * then closes the window or shows the reason in the status line.
 */
#include "panels/feedback/ZRFeedbackController.h"

#include "panels/feedback/RQFeedbackMail.h"
#include "panels/feedback/RQMailPasswordStore.h"
#include "panels/feedback/RQMailSettings.h"
#include "panels/feedback/RQMailSettingsSheet.h"
#include "panels/feedback/RQSMTPMailer.h"
#include "platform/CrashLog.h"
#include "platform/Localization.h"
#include "widgets/RQURLOpener.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The cast is unchecked: the owner has to be a ZRFeedbackController, which holds because
// buildInterface() passes itself.
bool buildFeedbackWindow(RQWindowController& owner)
{
    auto& controller = static_cast<ZRFeedbackController&>(owner);
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("feedbackWindow"));
    window->setWindowTitle(platform::tr("Send Feedback"));
    ZRFeedbackController::Outlets o;
    o.reportTypePopUp = new QComboBox(window);
    // Each entry carries its RQFeedbackMail value as item data, and reportType() reads that
    // instead of the index. The order can change freely, except that _loadUI() preselects the
    // first entry.
    o.reportTypePopUp->addItem(platform::tr("Suggestion"), int(RQFeedbackMail::Suggestion));
    o.reportTypePopUp->addItem(platform::tr("Bug Report"), int(RQFeedbackMail::BugReport));
    o.reportTypePopUp->addItem(platform::tr("Localization Problem"),
                               int(RQFeedbackMail::LocalizationProblem));
    o.reportTypePopUp->addItem(platform::tr("General Feedback"), int(RQFeedbackMail::GeneralFeedback));
    o.summaryTF = new QLineEdit(window);
    o.detailsTextView = new QPlainTextEdit(window);
    o.includeCrashReportSwitch = new QCheckBox(platform::tr("Include the crash log"), window);
    o.noCrashLogFoundTF = new QLabel(platform::tr("(no crash log found)"), window);
    o.includeConsoleOutputSwitch = new QCheckBox(platform::tr("Include console output"), window);
    o.statusTF = new QLabel(window);
    o.statusTF->setObjectName(QStringLiteral("statusTF"));
    o.statusTF->setWordWrap(true);
    o.statusTF->setTextInteractionFlags(Qt::TextSelectableByMouse);
    o.mailSettingsButton = new QPushButton(platform::tr("Mail Settings…"), window);
    o.cancelButton = new QPushButton(platform::tr("Cancel"), window);
    o.sendButton = new QPushButton(platform::tr("Send"), window);
    o.sendButton->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(platform::tr("Type:"), o.reportTypePopUp);
    form->addRow(platform::tr("Summary:"), o.summaryTF);
    form->addRow(platform::tr("Details:"), o.detailsTextView);
    auto* crashRow = new QHBoxLayout;
    crashRow->addWidget(o.includeCrashReportSwitch);
    crashRow->addWidget(o.noCrashLogFoundTF);
    crashRow->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(o.mailSettingsButton);
    buttons->addStretch(1);
    buttons->addWidget(o.cancelButton);
    buttons->addWidget(o.sendButton);
    auto* column = new QVBoxLayout(window);
    column->addLayout(form, 1);
    column->addLayout(crashRow);
    column->addWidget(o.includeConsoleOutputSwitch);
    column->addWidget(o.statusTF);
    column->addLayout(buttons);

    // Connected only after the entries were added: the first addItem() moves the index from -1 to
    // 0 and emits currentIndexChanged, which would run _updateUI() while the controller's outlets
    // are still null.
    QObject::connect(o.reportTypePopUp, &QComboBox::currentIndexChanged, &controller,
                     &ZRFeedbackController::reportTypeChanged);
    QObject::connect(o.sendButton, &QPushButton::clicked, &controller, &ZRFeedbackController::ok);
    QObject::connect(o.cancelButton, &QPushButton::clicked, &controller, &ZRFeedbackController::cancel);
    QObject::connect(o.mailSettingsButton, &QPushButton::clicked, &controller,
                     &ZRFeedbackController::mailSettings);
    window->resize(520, 440);
    // The outlets are stored before the window is handed over, because the controller's methods
    // use them without a null check.
    controller.setOutlets(o);
    controller.setWindow(window);
    return true;
}

} // namespace

ZRFeedbackController::ZRFeedbackController(QObject* parent) : RQWindowController(parent) {}

bool ZRFeedbackController::buildInterface()
{
    return buildFeedbackWindow(*this);
}

// Keeps to one feedback window: an open one is brought forward with whatever was typed in it, and
// a new controller is created only when none is found.
void ZRFeedbackController::displayWindow()
{
    if (QWidget* open = findWindowForControllerClass<ZRFeedbackController>()) {
        if (auto* controller = qobject_cast<ZRFeedbackController*>(delegateOfWindow(open))) {
            controller->showWindowAndMakeKey();
            return;
        }
    }
    create<ZRFeedbackController>()->showWindowAndMakeKey();
}

QString ZRFeedbackController::supportMailAddress()
{
    return QStringLiteral(RQ_SUPPORT_MAIL);
}

void ZRFeedbackController::windowDidLoad()
{
    RQWindowController::windowDidLoad();
    _loadUI();
}

void ZRFeedbackController::_loadUI()
{
    m_outlets.reportTypePopUp->setCurrentIndex(0);
    // The crash log is offered ticked when there is one; otherwise the switch is off and greyed
    // out, with the label beside it giving the reason.
    const bool exists = _crashLogExists();
    m_outlets.includeCrashReportSwitch->setEnabled(exists);
    m_outlets.includeCrashReportSwitch->setChecked(exists);
    m_outlets.noCrashLogFoundTF->setVisible(!exists);
    showDeliveryNote();
    // Called directly because setCurrentIndex(0) emits nothing when the index is already 0, as it
    // is in a freshly built window.
    _updateUI();
}

// Also resets the red left by showProblem(), so accepting the settings sheet removes an earlier
// error. With a server configured the line is simply empty.
void ZRFeedbackController::showDeliveryNote()
{
    m_outlets.statusTF->setStyleSheet(QString());
    m_outlets.statusTF->setText(RQMailSettings::load().isConfigured()
                                    ? QString()
                                    : platform::tr("No mail server is set up: Send opens your mail program. "
                                                   "Mail Settings… sets one up."));
}

// Console output goes with bug reports only. Each change of type sets the switch anew, so a tick
// removed by hand returns after switching to another type and back to Bug Report.
void ZRFeedbackController::_updateUI()
{
    const bool bugReport = reportType() == RQFeedbackMail::BugReport;
    m_outlets.includeConsoleOutputSwitch->setEnabled(bugReport);
    m_outlets.includeConsoleOutputSwitch->setChecked(bugReport);
}

void ZRFeedbackController::reportTypeChanged()
{
    _updateUI();
}

int ZRFeedbackController::reportType() const
{
    return m_outlets.reportTypePopUp->currentData().toInt();
}

QString ZRFeedbackController::_mailSubject() const
{
    return RQFeedbackMail::mailSubject(reportType(), m_outlets.summaryTF->text());
}

QString ZRFeedbackController::_crashLogPath()
{
    return platform::CrashLog::crashLogPath();
}

bool ZRFeedbackController::_crashLogExists()
{
    return QFileInfo(_crashLogPath()).isFile();
}

std::optional<QString> ZRFeedbackController::_filteredConsoleOutput()
{
    return RQFeedbackMail::filteredConsoleOutput(platform::CrashLog::consoleLogPath());
}

// The file is looked up again because the tick may date from when the window was loaded, and the
// log can have gone since.
bool ZRFeedbackController::attachesCrashLog() const
{
    return m_outlets.includeCrashReportSwitch->isChecked() && _crashLogExists();
}

QString ZRFeedbackController::mailBody() const
{
    // No value means the switch is off and the console is left out; when it is on but the filter
    // returns nothing, the body gets "(no matches)" instead.
    std::optional<QString> console;
    if (m_outlets.includeConsoleOutputSwitch->isChecked())
        console = _filteredConsoleOutput().value_or(QStringLiteral("(no matches)"));
    return RQFeedbackMail::bodyText(m_outlets.summaryTF->text(), m_outlets.detailsTextView->toPlainText(),
                                    attachesCrashLog(), console);
}

// The checks run from the most basic to the most specific, and each failure ends before anything
// is locked. From setSending(true) on, every path has to reach setSending(false) again, either
// here when the password cannot be read or in deliveryEnded().
void ZRFeedbackController::ok()
{
    // The password and the delivery result arrive later, so a second Send in between has to be
    // turned away.
    if (m_sending)
        return;
    const RQMailSettings settings = RQMailSettings::load();
    if (!settings.isConfigured()) {
        openMailLink();
        return;
    }
    if (settings.serverURL().isEmpty()) {
        showProblem(platform::tr("The mail server in Mail Settings is not a valid address."));
        return;
    }
    if (!RQFeedbackMail::isPlainAddress(settings.sender.trimmed())) {
        showProblem(platform::tr("Set your address in Mail Settings, so the reply can reach you."));
        return;
    }
    setSending(true);
    // Without a login user no password is needed, so the keyring is not asked.
    if (settings.user.trimmed().isEmpty()) {
        deliver(QString());
        return;
    }
    RQMailPasswordStore::shared().readPassword(
        settings.passwordAccount(), this,
        [this](const std::optional<QString>& password, const QString& error) {
            if (!error.isEmpty()) {
                // Unlock first: setSending() rewrites the status line and would wipe the problem
                // text if it came second.
                setSending(false);
                showProblem(
                    platform::tr("The mail password could not be read from your keyring: %1").arg(error));
                return;
            }
            // Having no stored password is not treated as an error: an empty one is passed on, and
            // any objection from the server comes back as the delivery result.
            deliver(password.value_or(QString()));
        });
}

// Composes the mail from the controls and starts the worker. Summary, details and type have been
// locked since Send, so they still hold what the user sent even if the keyring took a while to
// answer.
void ZRFeedbackController::deliver(const QString& password)
{
    const RQMailSettings settings = RQMailSettings::load();
    RQFeedbackMail::Message message;
    message.from = settings.sender.trimmed();
    message.to = supportMailAddress();
    message.subject = _mailSubject();
    message.body = mailBody();
    message.date = QDateTime::currentDateTime();
    if (attachesCrashLog()) {
        QFile crashLog(_crashLogPath());
        // If the log cannot be opened, the attachment name stays empty and the mail goes out
        // without it.
        if (crashLog.open(QIODevice::ReadOnly)) {
            message.attachmentName = RQFeedbackMail::crashLogAttachmentName();
            message.attachment = crashLog.readAll();
        }
    }
    RQSMTPMailer::Delivery delivery;
    delivery.server = settings.serverURL();
    delivery.user = settings.user.trimmed();
    delivery.password = password;
    delivery.sender = message.from;
    delivery.recipient = message.to;
    delivery.message = RQFeedbackMail::mimeMessage(message);
    // Decides whether the log is removed after delivery. It goes by the name, which is set only
    // once the file was opened, so an unreadable log stays on disk.
    const bool attached = !message.attachmentName.isEmpty();
    RQSMTPMailer::sendInBackground(std::move(delivery), this, [this, attached](const QString& error) {
        if (error.isEmpty() && attached)
            QFile::remove(_crashLogPath()); // the same crash is not reported twice
        // Comes last, because on success it closes the window, and the controller goes with it.
        deliveryEnded(error);
    });
}

void ZRFeedbackController::deliveryEnded(const QString& error)
{
    setSending(false);
    if (error.isEmpty()) {
        // Return straight after closing: the controller is released with its window, so the
        // controls are not to be touched any more.
        if (QWidget* w = window())
            w->close();
        return;
    }
    // The report is kept: the user may fix the settings and send again.
    showProblem(platform::tr("The feedback was not sent. %1").arg(error));
}

// Without a mail server the user's mail program gets the subject and the
// text; a crash log cannot travel on a link, so the body says where it is.
void ZRFeedbackController::openMailLink()
{
    // Built without the attachment and without console output; false and nullopt hold even when
    // the switches are on. The path of the log is added below instead.
    QString body = RQFeedbackMail::bodyText(m_outlets.summaryTF->text(),
                                            m_outlets.detailsTextView->toPlainText(), false, std::nullopt);
    if (attachesCrashLog())
        body += platform::tr("Please attach the crash log: %1\n").arg(_crashLogPath());
    // Subject and body are encoded so that characters such as & or a line break cannot end a field
    // early: "A & B" becomes "A%20%26%20B". The three values go in through a single arg() call,
    // which replaces them in one pass. With chained calls an encoded comma, "%2C", would be read
    // as the marker %2.
    const QUrl url(QStringLiteral("mailto:%1?subject=%2&body=%3")
                       .arg(supportMailAddress(),
                            QString::fromLatin1(QUrl::toPercentEncoding(_mailSubject())),
                            QString::fromLatin1(QUrl::toPercentEncoding(body))),
                   QUrl::StrictMode);
    // The window closes only when the link was opened; otherwise the typed report stays for
    // another try.
    if (!RQURLOpener::openURL(url)) {
        showProblem(platform::tr("No mail program could be opened. Set up a mail server in Mail Settings."));
        return;
    }
    if (QWidget* w = window())
        w->close();
}

// Cancel stays enabled during a delivery. Closing then does not stop the worker, but its result is
// dropped once the controller is gone, so a crash log that was sent is kept too.
void ZRFeedbackController::cancel()
{
    if (QWidget* w = window())
        w->close();
}

void ZRFeedbackController::mailSettings()
{
    // open() returns at once, so the sheet lives on the heap and deletes itself on closing. It
    // blocks only its parent window.
    auto* sheet = new RQMailSettingsSheet(window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::accepted, this, &ZRFeedbackController::showDeliveryNote);
    sheet->open();
}

// Locks or unlocks the form and replaces the status text and colour in both directions, so a
// message for the user has to be set after this call. The details become read-only instead of
// disabled, which keeps them scrollable and selectable.
void ZRFeedbackController::setSending(bool sending)
{
    m_sending = sending;
    for (QWidget* control :
         {static_cast<QWidget*>(m_outlets.sendButton), static_cast<QWidget*>(m_outlets.mailSettingsButton),
          static_cast<QWidget*>(m_outlets.summaryTF), static_cast<QWidget*>(m_outlets.reportTypePopUp)})
        control->setEnabled(!sending);
    m_outlets.detailsTextView->setReadOnly(sending);
    m_outlets.statusTF->setStyleSheet(QString());
    m_outlets.statusTF->setText(sending ? platform::tr("Sending…") : QString());
}

// The red stays until setSending() or showDeliveryNote() resets the style.
void ZRFeedbackController::showProblem(const QString& text)
{
    m_outlets.statusTF->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_outlets.statusTF->setText(text);
}

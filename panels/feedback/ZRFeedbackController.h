#pragma once

#include "widgets/RQWindowController.h"

#include <QPointer>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The feedback window: a suggestion, a bug report or a localization report
// with a summary and details, optionally with the crash log attached and the
// application's console lines quoted, sent by mail to the support address.
// With an SMTP server set (Mail Settings…) the mail goes out on a worker
// thread; the window closes once it was delivered and stays open with the
// reason and the text when it was not. Without a server, Send opens the
// user's mail program on a "mailto:" link instead. Interface
// "FeedbackWindow"; window and controller go away when the window closes.
// Main thread only.
class ZRFeedbackController : public RQWindowController {
    Q_OBJECT

public:
    struct Outlets {
        QComboBox* reportTypePopUp = nullptr;
        QLineEdit* summaryTF = nullptr;
        QPlainTextEdit* detailsTextView = nullptr;
        QCheckBox* includeCrashReportSwitch = nullptr;
        QCheckBox* includeConsoleOutputSwitch = nullptr;
        QLabel* noCrashLogFoundTF = nullptr;
        QLabel* statusTF = nullptr;
        QPushButton* mailSettingsButton = nullptr;
        QPushButton* sendButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };

    explicit ZRFeedbackController(QObject* parent = nullptr);

    // Shows the open feedback window, or a new one.
    static void displayWindow();
    // Where the feedback goes (the build's support address).
    static QString supportMailAddress();

    bool buildInterface() override;
    QString nibName() const override { return QStringLiteral("FeedbackWindow"); }
    bool windowIsReleasedWhenClosed() const override { return true; }
    bool controllerIsReleasedWhenWindowClosed() const override { return true; }
    QString windowFrameAutosaveName() const override { return QStringLiteral("Feedback Window"); }
    void windowDidLoad() override;

    void reportTypeChanged();
    void ok();
    void cancel();
    void mailSettings();

    const Outlets& outlets() const { return m_outlets; }
    void setOutlets(const Outlets& outlets) { m_outlets = outlets; }
    bool isSending() const { return m_sending; }

    QString _mailSubject() const;
    static QString _crashLogPath();
    static bool _crashLogExists();
    static std::optional<QString> _filteredConsoleOutput();
    // The mail's body from the window's current text and switches.
    QString mailBody() const;

private:
    void _loadUI();
    void _updateUI();
    // Says how Send delivers when no mail server is set.
    void showDeliveryNote();
    int reportType() const;
    bool attachesCrashLog() const;
    void openMailLink();
    void deliver(const QString& password);
    void deliveryEnded(const QString& error);
    void setSending(bool sending);
    void showProblem(const QString& text);

    Outlets m_outlets;
    bool m_sending = false;
};

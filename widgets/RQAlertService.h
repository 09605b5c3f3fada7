#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

// An alert: a title (the panel's main text), a message (the informative text)
// and up to three buttons: the default, the alternate and the other button, in
// that order. No buttons means one "OK" button. Texts are already localized.
struct RQAlert {
    enum class Style { Informational, Warning, Critical };

    QString title;
    QString message;
    QStringList buttons;
    Style style = Style::Warning;
};

// The one way the application shows alerts, so tests can answer them. The
// answer is the index of the button that ended the alert in RQAlert::buttons
// (DefaultButton, AlternateButton, OtherButton). Main thread only.
class RQAlertService {
public:
    enum Button { DefaultButton = 0, AlternateButton = 1, OtherButton = 2 };
    using Completion = std::function<void(int button)>;

    virtual ~RQAlertService() = default;

    // An application-modal panel; returns when it ends.
    virtual int runAlert(const RQAlert& alert) = 0;
    // A sheet on the window (a panel when the window is null); returns at
    // once, and the completion runs on the main thread when the sheet ends.
    virtual void beginSheet(const RQAlert& alert, QWidget* window, Completion completion) = 0;

    // The service in use: message boxes unless one was installed.
    static RQAlertService& shared();
    // Installs a service (null: message boxes again); returns the previous one.
    static std::unique_ptr<RQAlertService> setShared(std::unique_ptr<RQAlertService> service);

    // Convenience: runAlert(alert) through the shared service.
    static int run(const QString& title, const QString& message, const QStringList& buttons = {});
};

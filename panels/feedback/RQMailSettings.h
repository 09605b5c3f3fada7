#pragma once

#include <QString>
#include <QUrl>

// Where feedback mail goes out: the SMTP server ("host", "host:port",
// "smtp://host:port" for STARTTLS, "smtps://host" for TLS from the start), the
// login user and the sender address, kept in the user defaults. The password
// is not among them: it lives in the desktop's secret store
// (RQMailPasswordStore). Main thread only.
struct RQMailSettings {
    QString server;
    QString user;
    QString sender;

    static RQMailSettings load();
    void save() const;
    // A server is set.
    bool isConfigured() const { return !server.trimmed().isEmpty(); }
    // The server as an smtp:// or smtps:// address; empty when it is neither.
    QUrl serverURL() const;
    // The secret store's key for the password: "user@server".
    QString passwordAccount() const;
};

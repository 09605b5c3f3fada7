#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// Hands a finished message to an SMTP server through libcurl. An smtps://
// server speaks TLS from the start; an smtp:// one is asked for STARTTLS,
// which is required whenever a password would be sent. Connecting and the
// whole delivery have time-outs. Only smtp and smtps are spoken.
class RQSMTPMailer {
public:
    struct Delivery {
        QUrl server;
        QString user;
        QString password;
        QString sender;
        QString recipient;
        QByteArray message;
        int connectTimeoutMsecs = 20000;
        int timeoutMsecs = 120000;
    };

    // Delivers on the calling thread; empty on success, else what went wrong.
    static QString send(const Delivery& delivery);
    // Delivers on a worker thread and calls done on the context's thread with
    // the result of send(); nothing is called once the context is gone.
    static void sendInBackground(Delivery delivery, QObject* context,
                                 std::function<void(const QString&)> done);
};

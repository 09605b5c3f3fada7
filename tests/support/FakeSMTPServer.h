#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// A scripted SMTP server on 127.0.0.1 with an ephemeral port: it greets,
// answers EHLO without STARTTLS or AUTH, takes one message and answers its
// end with dataReply. With silent set it accepts and never says a word.
class FakeSMTPServer : public QObject {
public:
    FakeSMTPServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                if (silent)
                    continue;
                socket->write("220 localhost ESMTP test\r\n");
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            }
        });
    }
    QString url() const { return QStringLiteral("smtp://127.0.0.1:%1").arg(server.serverPort()); }

    QByteArray dataReply = "250 OK queued\r\n";
    bool silent = false;
    QStringList commands;
    QByteArray message;
    bool messageEnded = false;

private:
    void readFrom(QTcpSocket* socket)
    {
        while (socket->canReadLine()) {
            const QByteArray line = socket->readLine();
            if (inData) {
                if (line == ".\r\n") {
                    inData = false;
                    messageEnded = true;
                    socket->write(dataReply);
                } else {
                    message += line.startsWith("..") ? line.mid(1) : line;
                }
                continue;
            }
            const QByteArray command = line.trimmed();
            commands << QString::fromUtf8(command);
            const QByteArray verb = command.left(4).toUpper();
            if (verb == "EHLO")
                socket->write("250-localhost\r\n250 8BITMIME\r\n");
            else if (verb == "HELO" || verb == "MAIL" || verb == "RCPT" || verb == "RSET" || verb == "NOOP")
                socket->write("250 OK\r\n");
            else if (verb == "DATA") {
                inData = true;
                socket->write("354 go ahead\r\n");
            } else if (verb == "QUIT") {
                socket->write("221 bye\r\n");
                socket->disconnectFromHost();
            } else
                socket->write("502 not implemented\r\n");
        }
    }

    QTcpServer server;
    bool inData = false;
};

#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

// One running application per user: a second launch hands the files it was
// given to the running one over a local socket and ends.
//
// The exchange: the client sends each absolute path as UTF-8 followed by a
// line end, then an empty line; the server answers "OK\n" once it has taken
// the list. A connection that sends more than kMaxRequestBytes, holds a path
// that is not absolute, or stays silent for kRequestTimeoutMsecs is dropped
// without effect. The socket is reachable by its user only.
class RQSingleInstance : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kMaxRequestBytes = 256 * 1024;
    static constexpr int kRequestTimeoutMsecs = 5000;

    // The server name: a per-user socket in the runtime folder.
    explicit RQSingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~RQSingleInstance() override;

    static QString defaultServerName();

    // Hands the files to a running application; true when it took them (an
    // empty list asks it to come to the front).
    bool sendToRunningInstance(const QStringList& paths, int timeoutMsecs = 3000);
    // Starts serving later launches; a stale socket left by a crashed run is
    // replaced. False when the name cannot be served.
    bool listen();
    bool isListening() const { return m_server.isListening(); }

signals:
    // Another launch handed over these paths (possibly none).
    void filesReceived(const QStringList& paths);

private:
    void acceptConnection();

    QString m_serverName;
    QLocalServer m_server;
};

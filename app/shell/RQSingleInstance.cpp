/*
 * Passes file paths from a second launch to the running one through a local socket. The launching
 * side first calls sendToRunningInstance() and calls listen() only when that fails. On the serving
 * side each connection collects bytes until parseRequest() finds a whole request, answers, and
 * then emits filesReceived().
 */
#include "app/shell/RQSingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

#include <unistd.h>

namespace {

enum class Request { Incomplete, Complete, Malformed };

// Splits a request: paths, each ending in a line end, then an empty line.
Request parseRequest(const QByteArray& data, QStringList* paths)
{
    // An empty list arrives as a single line end, which is already a complete request with no
    // paths.
    paths->clear();
    if (data.startsWith('\n'))
        return Request::Complete;
    // For "/a\n/b\n\n" the end is at 5, so splitting the first five bytes gives "/a" and "/b"
    // without an empty last entry.
    const int end = data.indexOf("\n\n");
    if (end < 0)
        return Request::Incomplete;
    for (const QByteArray& line : data.left(end).split('\n')) {
        const QString path = QString::fromUtf8(line);
        if (!QDir::isAbsolutePath(path))
            return Request::Malformed;
        *paths << path;
    }
    return Request::Complete;
}

} // namespace

RQSingleInstance::RQSingleInstance(QString serverName, QObject* parent)
    : QObject(parent), m_serverName(std::move(serverName))
{
    // Qt applies the access option when the socket is created, so it has to be set before
    // listen().
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &RQSingleInstance::acceptConnection);
}

RQSingleInstance::~RQSingleInstance() = default;

QString RQSingleInstance::defaultServerName()
{
    // The temporary folder may be shared between users; the user id keeps their names apart, as in
    // "reelquill-1000.socket".
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/reelquill-%1.socket").arg(getuid());
}

bool RQSingleInstance::sendToRunningInstance(const QStringList& paths, int timeoutMsecs)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMsecs))
        return false;
    QByteArray request;
    // Relative paths are resolved here because the running instance may have a different working
    // directory.
    for (const QString& path : paths)
        request += QFileInfo(path).absoluteFilePath().toUtf8() + '\n';
    request += '\n';
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMsecs))
        return false;
    QByteArray answer;
    // The answer may come in pieces. The timeout applies to each wait separately, so the call can
    // last longer than timeoutMsecs in total. A dropped connection ends the loop without "OK\n"
    // and gives false.
    while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMsecs))
        answer += socket.readAll();
    return answer.startsWith("OK\n");
}

bool RQSingleInstance::listen()
{
    if (m_server.listen(m_serverName))
        return true;
    // Nobody answered on the name (the caller asked first), so the socket
    // file is a leftover.
    QLocalServer::removeServer(m_serverName);
    return m_server.listen(m_serverName);
}

void RQSingleInstance::acceptConnection()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        // Shared with the lambda below, it keeps a partial request from one readyRead to the next.
        auto buffer = std::make_shared<QByteArray>();
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        const auto drop = [socket] {
            socket->abort();
            socket->deleteLater();
        };
        connect(timer, &QTimer::timeout, socket, drop);
        // Started once and not restarted by partial data, so the limit covers the whole request.
        timer->start(kRequestTimeoutMsecs);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer, timer, drop] {
            *buffer += socket->readAll();
            QStringList paths;
            const Request request = parseRequest(*buffer, &paths);
            if (request == Request::Malformed || buffer->size() > kMaxRequestBytes) {
                drop();
                return;
            }
            if (request == Request::Incomplete)
                return;
            // Without this the timeout could still abort the connection while the answer is on its
            // way.
            timer->stop();
            buffer->clear();
            socket->write("OK\n");
            socket->flush();
            // Closing waits for unwritten bytes, and the disconnected signal then deletes the
            // socket together with its timer.
            socket->disconnectFromServer();
            // Emitted after the answer, so slow receivers do not keep the other launch waiting.
            emit filesReceived(paths);
        });
    }
}

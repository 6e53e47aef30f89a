#include "platform/singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace platform {

namespace {

constexpr int ConnectTimeoutMs = 1000;
constexpr int MessageTimeoutMs = 2000;
constexpr qsizetype MaxMessageBytes = 256;

QString RuntimeFolder()
{
    // Qt warns when $XDG_RUNTIME_DIR is unset and falls back on a private folder of its own in /tmp.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

// Tells the running copy behind path the message; false when nobody answers there.
bool TellRunningCopy(const QString &path, const QByteArray &message)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return false;
    if (!message.isEmpty()) {
        socket.write(message + '\n');
        socket.waitForBytesWritten(MessageTimeoutMs);
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(MessageTimeoutMs);
    return true;
}

} // namespace

TSingleInstance::TSingleInstance(const QString &key)
{
    const QByteArray hash = QCryptographicHash::hash(QDir::cleanPath(key).toUtf8(), QCryptographicHash::Sha256);
    const QString name = QStringLiteral("ostrivo-%1.socket").arg(QString::fromLatin1(hash.toHex().left(16)));
    m_path = QDir(RuntimeFolder()).filePath(name);
}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::Claim(const QByteArray &message, int waitMs)
{
    QElapsedTimer waited;
    waited.start();
    for (int stale = 0; stale < 3;) {
        if (Listen())
            return true;
        if (!TellRunningCopy(m_path, waitMs > 0 ? QByteArray() : message)) {
            // Nobody answers: a socket left by a copy that ended without removing it.
            QLocalServer::removeServer(m_path);
            ++stale;
            continue;
        }
        if (waitMs <= 0)
            return false;
        if (waited.elapsed() >= waitMs)
            return false;  // the copy to be replaced does not end: it stays the running one
        QThread::msleep(100);
    }
    // The socket cannot be made here (no runtime folder, no permission): run unguarded rather than not at all.
    return true;
}

bool TSingleInstance::Listen()
{
    auto server = std::make_unique<QLocalServer>();
    // No socket options: with any, Qt binds elsewhere and renames the socket onto the path, replacing the
    // running copy's. The runtime folder is the user's own (mode 0700).
    if (!server->listen(m_path))
        return false;
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [this, raw = server.get()] {
        while (QLocalSocket *socket = raw->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                while (socket->canReadLine()) {
                    const QByteArray line = socket->readLine(MaxMessageBytes).trimmed();
                    if (OnMessage && !line.isEmpty())
                        OnMessage(line);
                }
                if (socket->bytesAvailable() > MaxMessageBytes)
                    socket->abort();  // not one of ours
            });
        }
    });
    m_server = std::move(server);
    return true;
}

} // namespace platform

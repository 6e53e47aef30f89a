#pragma once
// One running copy of the program per user and data folder. The first copy listens on a local socket in
// the per-user runtime folder, named after the data folder; a later start finds it there, hands it a
// message (bring yourself to the front) and ends. A socket left behind by a copy that crashed answers no
// one and is taken over.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace platform {

class TSingleInstance
{
public:
    // key: what two copies must not share (the data folder).
    explicit TSingleInstance(const QString &key);
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance &) = delete;
    TSingleInstance &operator=(const TSingleInstance &) = delete;

    // True: this is the running copy from now on. False: another copy runs; it was handed message (an empty
    // one is not sent). With waitMs above 0 (a restart of the program), a running copy is waited for up to
    // waitMs instead, and this copy becomes the running one once it has ended.
    bool Claim(const QByteArray &message, int waitMs = 0);

    // Runs on the claiming thread with each message a later start sent.
    std::function<void(const QByteArray &message)> OnMessage;

    // The socket's path (in $XDG_RUNTIME_DIR when the system has one).
    QString SocketPath() const { return m_path; }

private:
    bool Listen();
    QString m_path;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace platform

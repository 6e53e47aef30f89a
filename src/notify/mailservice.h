#pragma once
// The program's mail service: the shared SMTP client and its queue that every camera's alert and snapshot
// email goes through, the transfers running on worker threads, and the once-per-run hint for Google mail.
// app/main.cpp installs one into the runtime's services for the run (TRuntimeServices::Mail); tests
// install their own.
#include "core/subsystems.h"
#include "notify/mailtransfer.h"

#include <QObject>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

class TMailService : public QObject, public IMailService
{
    Q_OBJECT
public:
    TMailService();
    ~TMailService() override;

    // The shared SMTP client's tag: 1 while an alert or snapshot email is in transfer.
    int SMTPTag = 0;
    // After shutdown released the mail components no transfer starts.
    bool Released() const { return m_released; }

    // Sends on a worker thread; done(result) follows on the user-interface thread (a transfer aborted by
    // the release comes back Cancelled). User-interface thread.
    using TDone = std::function<void(const TMailTransferResult &)>;
    void Transfer(const TMailConnection &connection, const TMailMessage &message, TDone done);
    int TransfersInProgress() const { return int(m_workers.size()); }

    // Alert and snapshot emails go through the shared client one at a time, in the order they were asked
    // for: an email asked for while another is in transfer waits. At most MaxWaitingEmails wait; beyond that
    // the oldest waiting one is given up, its done() told so (not Sent, Error says why). Once the mail
    // components are released, done() is told Cancelled. User-interface thread.
    static constexpr int MaxWaitingEmails = 64;
    void Send(const TMailConnection &connection, const TMailMessage &message, TDone done);
    int WaitingEmails() const { return int(m_waiting.size()); }

    // True the first time it is asked in the run (the Google hint is shown once).
    bool TakeGmailHint();

    // Shutdown: gives an email on its way ReleaseGraceMs to finish (events keep being processed; a
    // termination request ends the wait), then aborts whatever is left and joins the worker threads (an
    // aborted transfer ends within about a second).
    static constexpr int ReleaseGraceMs = 500;
    void ReleaseMailComponents() override;

private:
    struct TWaitingEmail
    {
        TMailConnection Connection;
        TMailMessage Message;
        TDone Done;
    };
    void SendNext();
    void GiveUp(std::deque<TWaitingEmail> &emails, const TMailTransferResult &result);

    struct TWorker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> cancel;
    };
    void Finished(quint64 id);
    void StopWorkers();

    std::map<quint64, TWorker> m_workers;
    std::vector<std::thread> m_ended;  // threads whose answer has come, not joined yet (Finished)
    std::deque<TWaitingEmail> m_waiting;
    quint64 m_lastId = 0;
    bool m_released = false;
    bool m_gmailHintShown = false;
};

// The service installed in the runtime's services, or nullptr (then no email is sent).
TMailService *MailService();

#include "notify/mailservice.h"

#include "core/timer.h"
#include "runtime/runtimeservices.h"

TMailService *MailService()
{
    // The runtime's services own the one installed (app/main.cpp, or a test); it is a TMailService.
    return dynamic_cast<TMailService *>(RuntimeServices().Mail.get());
}

TMailService::TMailService() = default;

TMailService::~TMailService()
{
    m_released = true;
    m_waiting.clear();
    StopWorkers();
}

void TMailService::Transfer(const TMailConnection &connection, const TMailMessage &message, TDone done)
{
    const quint64 id = ++m_lastId;
    TWorker &worker = m_workers[id];
    worker.cancel = std::make_shared<std::atomic<bool>>(false);
    if (m_released)
        worker.cancel->store(true);
    worker.thread = std::thread([this, id, connection, message, cancel = worker.cancel, done = std::move(done)] {
        TMailTransferResult result = TransferMail(connection, message, *cancel);
        result.Cancelled = result.Cancelled || (!result.Sent && cancel->load());
        // The last thing the thread does: the answer goes to the user-interface thread. Should the service
        // be gone by then, it has joined this thread first and the queued answer is discarded with it.
        QMetaObject::invokeMethod(
            this,
            [this, id, result, done] {
                Finished(id);
                if (done)
                    done(result);
            },
            Qt::QueuedConnection);
    });
}

void TMailService::Send(const TMailConnection &connection, const TMailMessage &message, TDone done)
{
    m_waiting.push_back({connection, message, std::move(done)});
    if (m_released) {
        TMailTransferResult cancelled;
        cancelled.Cancelled = true;
        GiveUp(m_waiting, cancelled);
        return;
    }
    if (int(m_waiting.size()) > MaxWaitingEmails) {
        std::deque<TWaitingEmail> oldest;
        oldest.push_back(std::move(m_waiting.front()));
        m_waiting.pop_front();
        TMailTransferResult dropped;
        dropped.Error = QStringLiteral("%1 emails were already waiting for the mail server").arg(MaxWaitingEmails);
        GiveUp(oldest, dropped);
    }
    SendNext();
}

void TMailService::SendNext()
{
    if (SMTPTag != 0 || m_waiting.empty() || m_released)
        return;
    TWaitingEmail email = std::move(m_waiting.front());
    m_waiting.pop_front();
    SMTPTag = 1;
    Transfer(email.Connection, email.Message, [this, done = std::move(email.Done)](const TMailTransferResult &result) {
        SMTPTag = 0;
        if (done)
            done(result);
        SendNext();
    });
}

void TMailService::GiveUp(std::deque<TWaitingEmail> &emails, const TMailTransferResult &result)
{
    // Taken out first: a done() that asks for another email finds a consistent queue.
    std::deque<TWaitingEmail> given;
    given.swap(emails);
    for (TWaitingEmail &email : given)
        if (email.Done)
            email.Done(result);
}

void TMailService::Finished(quint64 id)
{
    const auto found = m_workers.find(id);
    if (found == m_workers.end())
        return;
    // The thread has posted its answer, its last act, but may not have exited yet: it is joined at the next
    // email's end (or at shutdown), long after, so that the user-interface thread never waits for it.
    for (std::thread &ended : m_ended)
        ended.join();
    m_ended.clear();
    if (found->second.thread.joinable())
        m_ended.push_back(std::move(found->second.thread));
    m_workers.erase(found);
}

bool TMailService::TakeGmailHint()
{
    if (m_gmailHintShown)
        return false;
    m_gmailHintShown = true;
    return true;
}

void TMailService::ReleaseMailComponents()
{
    // Emails not yet begun are not waited for; the one in transfer has a moment to finish, then it is
    // aborted: a server that does not answer must not hold the program's end.
    TMailTransferResult cancelled;
    cancelled.Cancelled = true;
    GiveUp(m_waiting, cancelled);
    DrainBusyFlags({&SMTPTag}, ReleaseGraceMs);
    m_released = true;
    StopWorkers();
}

void TMailService::StopWorkers()
{
    for (auto &[id, worker] : m_workers)
        worker.cancel->store(true);
    for (auto &[id, worker] : m_workers)
        if (worker.thread.joinable())
            worker.thread.join();
    // Their answers, already queued, find no worker and still report Cancelled to their callers.
    m_workers.clear();
    for (std::thread &ended : m_ended)
        ended.join();
    m_ended.clear();
}

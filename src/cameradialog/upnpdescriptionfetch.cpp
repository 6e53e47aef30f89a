/*
 * Fetches UPnP device descriptions over HTTP and hands each device found to a callback.
 * TUPnPDescriptionFetcher only posts requests to its worker. The worker queues them and runs a
 * bounded number at a time, in total and per host and port. Each fetch gets a deadline and a size
 * cap, and a completed body is parsed with ParseUPnPDescription. A successful parse is delivered
 * by a queued call on the receiver; a failed, refused or timed-out fetch delivers nothing. The
 * running and waiting lists belong to the worker and are changed only by its methods.
 */
#include "cameradialog/upnpdescriptionfetch.h"

#include "capture/httpget.h"

#include <QTimer>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

// The fetches themselves, on the fetcher's thread.
class TUPnPDescriptionWorker : public QObject
{
public:
    TUPnPDescriptionWorker(QObject *receiver, TUPnPDescriptionFetcher::TDone done)
        : m_receiver(receiver), m_done(std::move(done))
    {
    }

    void Fetch(const QUrl &location, const QString &udn)
    {
        // Once MaxWaiting requests are queued, further ones are dropped without notice.
        // StartWaiting still runs, so a free slot is used at once.
        if (m_waiting.size() < size_t(TUPnPDescriptionFetcher::MaxWaiting))
            m_waiting.push_back({location, udn});
        StartWaiting();
    }

private:
    struct TRequest
    {
        QUrl Location;
        QString Udn;
    };
    struct TRunning
    {
        TRequest Request;
        THttpGet Get;
        QTimer Deadline;
        QByteArray Body;
    };

    void Start(TRequest request)
    {
        auto running = std::make_unique<TRunning>();
        running->Request = std::move(request);
        TRunning *fetch = running.get();
        // Any status other than 200 ends the fetch, and so does a declared Content-Length above
        // the cap. A missing or unreadable length leaves the size check to OnBody.
        fetch->Get.OnHead = [this, fetch] {
            bool lengthOk = false;
            const qint64 length = fetch->Get.Head().Field("Content-Length").toLongLong(&lengthOk);
            if (fetch->Get.Head().Status != 200 || (lengthOk && length > TUPnPDescriptionFetcher::MaxDescriptionSize))
                End(fetch, false);
        };
        fetch->Get.OnBody = [this, fetch](QByteArrayView bytes) {
            // The cap is also checked against the bytes actually received, which covers bodies
            // without a Content-Length or with a wrong one.
            if (fetch->Body.size() + bytes.size() > TUPnPDescriptionFetcher::MaxDescriptionSize)
                End(fetch, false);
            else
                fetch->Body += bytes;
        };
        fetch->Get.OnEnd = [this, fetch](THttpGet::TEnd end) { End(fetch, end == THttpGet::TEnd::Complete); };
        fetch->Deadline.setSingleShot(true);
        // The deadline covers the whole fetch, from the request to the last byte.
        QObject::connect(&fetch->Deadline, &QTimer::timeout, this, [this, fetch] { End(fetch, false); });
        fetch->Deadline.start(TUPnPDescriptionFetcher::Timeout_ms);
        // The fetch joins m_running before its request starts, because End acts only on fetches it
        // finds there.
        m_running.push_back(std::move(running));
        fetch->Get.Start(fetch->Request.Location);
    }

    // Ends a fetch from inside one of its own callbacks: its objects are released once that has returned.
    void End(TRunning *fetch, bool complete)
    {
        auto it = std::find_if(m_running.begin(), m_running.end(), [fetch](const auto &r) { return r.get() == fetch; });
        // A fetch that has already ended is not found again, so a second end is ignored, for
        // example the deadline firing after the request ended.
        if (it == m_running.end())
            return;
        std::unique_ptr<TRunning> ended = std::move(*it);
        m_running.erase(it);
        ended->Get.Abort();
        ended->Deadline.stop();
        TUPnPDeviceDescription device;
        // The parser gets the request's URL as THttpGet reports it; that URL is the base for
        // relative URLs when the document has no URLBase.
        if (complete && ParseUPnPDescription(ended->Body, ended->Get.Url(), ended->Request.Udn, device))
            QMetaObject::invokeMethod(
                m_receiver, [done = m_done, device = std::move(device)] { done(device); }, Qt::QueuedConnection);
        QTimer::singleShot(0, this, [ended = std::shared_ptr<TRunning>(std::move(ended))] {});
        // Ending a fetch freed a place in the total and per-server counts, so waiting requests may
        // start now.
        StartWaiting();
    }

    static QString Server(const QUrl &location) { return location.host() + QLatin1Char(':') + QString::number(location.port(80)); }

    // Starts waiting fetches, oldest first, as far as the bounds allow.
    void StartWaiting()
    {
        for (auto it = m_waiting.begin();
             it != m_waiting.end() && m_running.size() < size_t(TUPnPDescriptionFetcher::MaxParallel);) {
            const QString server = Server(it->Location);
            const auto fromServer = std::count_if(m_running.begin(), m_running.end(), [&server](const auto &r) {
                return Server(r->Request.Location) == server;
            });
            // A request whose server is already at MaxPerServer stays queued and is passed over,
            // so later requests for other servers may start ahead of it.
            if (fromServer >= TUPnPDescriptionFetcher::MaxPerServer) {
                ++it;
                continue;
            }
            TRequest next = std::move(*it);
            // erase returns the following element, so the loop goes on from there without
            // advancing the iterator itself.
            it = m_waiting.erase(it);
            Start(std::move(next));
        }
    }

    QObject *m_receiver; // outlives the worker: it owns the fetcher
    TUPnPDescriptionFetcher::TDone m_done;
    std::vector<std::unique_ptr<TRunning>> m_running;
    std::deque<TRequest> m_waiting;
};

TUPnPDescriptionFetcher::TUPnPDescriptionFetcher(QObject *receiver, TDone done)
    : m_worker(QStringLiteral("upnp descriptions"), receiver, std::move(done))
{
}

// Every fetch ends with its worker: sockets are closed at once, no answer is awaited.
TUPnPDescriptionFetcher::~TUPnPDescriptionFetcher() = default;

void TUPnPDescriptionFetcher::Fetch(const QUrl &location, const QString &udn)
{
    // Location and udn are copied into the posted call, which runs later on the worker.
    m_worker.Post([location, udn](TUPnPDescriptionWorker &worker) { worker.Fetch(location, udn); });
}

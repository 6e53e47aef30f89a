#pragma once
// The description documents of the devices a UPnP search finds, fetched on a thread of their own.
//
// A device on the local network is not trusted: a description larger than MaxDescriptionSize or slower
// than Timeout_ms is given up, at most MaxParallel fetches run at once (at most MaxPerServer from one
// address and port, so that one device announcing many names cannot hold up the others) and at most
// MaxWaiting wait, so no device can take memory, file descriptors or time from the program. Destroying the fetcher ends every
// fetch at once; nothing is reported after that.
#include "cameradialog/upnpdescription.h"

#include "core/workerthread.h"

#include <QObject>
#include <QUrl>

#include <functional>

class TUPnPDescriptionWorker;

class TUPnPDescriptionFetcher
{
public:
    static constexpr qsizetype MaxDescriptionSize = 256 * 1024;
    static constexpr int Timeout_ms = 5000;
    static constexpr int MaxParallel = 32;
    static constexpr int MaxPerServer = 2;
    static constexpr int MaxWaiting = 256;

    // done runs on the thread of `receiver` for every description read (not for those given up).
    // `receiver` must outlive the fetcher (it is meant to own it).
    using TDone = std::function<void(const TUPnPDeviceDescription &device)>;
    TUPnPDescriptionFetcher(QObject *receiver, TDone done);
    ~TUPnPDescriptionFetcher();
    TUPnPDescriptionFetcher(const TUPnPDescriptionFetcher &) = delete;
    TUPnPDescriptionFetcher &operator=(const TUPnPDescriptionFetcher &) = delete;

    // Fetches the description at `location` and reads the device `udn` from it.
    void Fetch(const QUrl &location, const QString &udn);

private:
    TWorkerThread<TUPnPDescriptionWorker> m_worker;
};

#pragma once
// One run of the SMS command processor on its worker thread: fetch the inbound SMS, carry out each
// command, then answer every sender. The worker does the network calls, the parsing and the replies; every
// camera, log or email action is done by the user-interface thread through a TUiThreadBridge while the
// worker waits.
#include "notify/smslibrary.h"
#include "smscontrol/smscommands.h"

#include <QThread>

#include <memory>

class TUiThreadBridge;

// The SMS gateway library as the processor calls it. Called on the worker; must be thread-safe.
class ISMSCommandGateway
{
public:
    virtual ~ISMSCommandGateway() = default;
    virtual TSMSLibraryResult GetSMS(const QString &userName, const QString &apiKey, int resultBufferSize) = 0;
    virtual TSMSLibraryResult SendSMS(const QString &userName, const QString &apiKey, const QString &phoneNumber,
                                      const QString &text, int resultBufferSize) = 0;
};
// The real library (notify/smslibrary.h) of the program's folder.
std::shared_ptr<ISMSCommandGateway> MakeLibrarySMSGateway(const QString &programFolder);

// The user-interface side of a run. Every method runs on the user-interface thread.
class ISMSCommandHost
{
public:
    virtual ~ISMSCommandHost() = default;
    virtual void Log(const QString &text) = 0;
    // Carries out a recognised command on the cameras its argument addresses and tells what it found on
    // each of them, in list order.
    virtual QList<TCameraOutcome> Execute(const TRecognisedCommand &command) = 0;
};

// What a run needs from the settings, taken on the user-interface thread when it starts.
struct TSMSRunSettings
{
    QString Username;
    QString APIKey;
    TSMSCommandWords Words;
    QStringList AllowedSenders; // empty: every sender is obeyed
    TSMSReplyTexts Texts;
    TDateTime Started = 0;      // when the run was started: the time of its replies
};

constexpr int SMSFetchBufferSize = 500;
constexpr int SMSReplyBufferSize = 50;

// The body of one run; called on the worker.
void RunSMSCommands(const TSMSRunSettings &settings, ISMSCommandGateway &gateway, ISMSCommandHost &host,
                    TUiThreadBridge &bridge);

class TSMSCommanderThread : public QThread
{
    Q_OBJECT
public:
    // The thread shares the gateway: it may outlive whoever started it while it waits on the network.
    TSMSCommanderThread(TSMSRunSettings settings, std::shared_ptr<ISMSCommandGateway> gateway,
                        ISMSCommandHost &host, std::shared_ptr<TUiThreadBridge> bridge);

protected:
    void run() override;

private:
    TSMSRunSettings m_settings;
    std::shared_ptr<ISMSCommandGateway> m_gateway;
    ISMSCommandHost &m_host;
    std::shared_ptr<TUiThreadBridge> m_bridge;
};

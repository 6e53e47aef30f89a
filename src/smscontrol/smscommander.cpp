/*
 * Fetches inbound SMS through a gateway, carries out each command from an allowed sender on the UI
 * thread through the bridge, and sends the queued replies afterwards. TSMSCommanderThread runs
 * this on its own thread and swallows any exception. The library gateway forwards every call
 * together with the program folder given when it was made. Any failed bridge call ends the run
 * before a reply is sent.
 */
#include "smscontrol/smscommander.h"

#include "smscontrol/uithreadbridge.h"

namespace {

// Adapts the SMS library functions to the gateway interface by adding the stored program folder to
// each call.
class TLibraryCommandGateway : public ISMSCommandGateway
{
public:
    explicit TLibraryCommandGateway(QString programFolder) : m_programFolder(std::move(programFolder)) {}
    TSMSLibraryResult GetSMS(const QString &userName, const QString &apiKey, int resultBufferSize) override
    {
        return CallGetSMS(m_programFolder, userName, apiKey, resultBufferSize);
    }
    TSMSLibraryResult SendSMS(const QString &userName, const QString &apiKey, const QString &phoneNumber,
                              const QString &text, int resultBufferSize) override
    {
        return CallSendSMS(m_programFolder, userName, apiKey, phoneNumber, text, resultBufferSize);
    }

private:
    const QString m_programFolder;
};

// The text is copied into the closure, while host is captured by reference and must outlive the
// call. Returns bridge.Run's result, and ExecuteMessages treats false as the end of the run.
bool LogOnUiThread(TUiThreadBridge &bridge, ISMSCommandHost &host, const QString &text)
{
    return bridge.Run([&host, text] { host.Log(text); });
}

// Carries out the messages in order and queues their replies; false when an action failed, which ends
// the run before anything is sent.
bool ExecuteMessages(const QList<TSMS> &messages, const TSMSRunSettings &settings, ISMSCommandHost &host,
                     TUiThreadBridge &bridge, QList<TSMS> &replies)
{
    const TSMSReplyTexts &texts = settings.Texts;
    for (const TSMS &message : messages) {
        // A sender that is not allowed is only logged with its number; the message is not executed
        // and gets no reply.
        if (!IsSenderAllowed(message.SenderPhoneNumber, settings.AllowedSenders)) {
            if (!LogOnUiThread(bridge, host, texts.SenderIgnored + message.SenderPhoneNumber))
                return false;
            continue;
        }
        if (!LogOnUiThread(bridge, host, texts.Received + QStringLiteral(": ") + message.SMSText))
            return false;
        const TRecognisedCommand command = RecogniseCommand(message.SMSText, settings.Words);
        QList<TCameraOutcome> outcomes;
        // Only a recognised command is executed on the UI thread; for None the reply is composed
        // with an empty outcome list.
        if (command.Command != TSMSCommand::None
            && !bridge.Run([&host, &command, &outcomes] { outcomes = host.Execute(command); }))
            return false;
        const TSMSReply reply = ComposeReply(message.SMSText, command, outcomes, texts);
        if (reply.Log && !LogOnUiThread(bridge, host, reply.Text))
            return false;
        if (reply.Send)
            replies.append({settings.Started, message.SenderPhoneNumber, reply.Text});
    }
    return true;
}

} // namespace

std::shared_ptr<ISMSCommandGateway> MakeLibrarySMSGateway(const QString &programFolder)
{
    return std::make_shared<TLibraryCommandGateway>(programFolder);
}

void RunSMSCommands(const TSMSRunSettings &settings, ISMSCommandGateway &gateway, ISMSCommandHost &host,
                    TUiThreadBridge &bridge)
{
    const TSMSLibraryResult fetched = gateway.GetSMS(settings.Username, settings.APIKey, SMSFetchBufferSize);
    // Any fetch result other than 1 ends the run silently, with nothing logged or sent.
    if (fetched.Value != 1)
        return;
    const QList<TSMS> messages = ParseSMSResponse(fetched.Text.trimmed());

    QList<TSMS> replies;
    if (!ExecuteMessages(messages, settings, host, bridge, replies))
        return;

    for (const TSMS &reply : replies) {
        try {
            const TSMSLibraryResult sent = gateway.SendSMS(settings.Username, settings.APIKey,
                                                           reply.SenderPhoneNumber, reply.SMSText,
                                                           SMSReplyBufferSize);
            // Only a result of exactly 0 is logged as a send error; other non-1 values pass
            // without a log line.
            if (sent.Value == 0)
                LogOnUiThread(bridge, host,
                              settings.Texts.SendError + reply.SenderPhoneNumber + QStringLiteral(". ") + sent.Text);
        } catch (...) {
            // One reply that could not be sent does not keep the others back.
        }
    }
}

TSMSCommanderThread::TSMSCommanderThread(TSMSRunSettings settings, std::shared_ptr<ISMSCommandGateway> gateway,
                                         ISMSCommandHost &host, std::shared_ptr<TUiThreadBridge> bridge)
    : m_settings(std::move(settings)), m_gateway(std::move(gateway)), m_host(host), m_bridge(std::move(bridge))
{
}

// The run happens off the UI thread; all host calls go through the bridge in RunSMSCommands.
void TSMSCommanderThread::run()
{
    try {
        RunSMSCommands(m_settings, *m_gateway, m_host, *m_bridge);
    } catch (...) {
        // The run ends; whoever started it clears its flag when the thread finishes.
    }
}

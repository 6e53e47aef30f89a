/*
 * Implements the SMS steps in the order a run uses them. ParseSMSResponse splits the gateway text
 * into messages, RecogniseCommand and AddressedCameras choose the command and its cameras, and
 * ComposeReply turns the outcomes the host reports into a reply built from texts taken earlier.
 * The phone-number functions reduce numbers to digits, so IsSenderAllowed can compare a sender
 * with the user's list however either is written. Apart from constants and one compiled regular
 * expression, nothing is kept between calls.
 */
#include "smscontrol/smscommands.h"

#include "core/dateformat.h"
#include "core/translation.h"
#include "runtime/formattext.h"

#include <QRegularExpression>

namespace {

// Ends each of a message's three fields in the gateway response; its size is added wherever the
// start of the next field is computed.
const QString Separator = QStringLiteral("{#}");

QString CameraList(const QList<TCameraOutcome> &outcomes)
{
    QString list;
    // Every title is followed by ", ", the last one too: "Gate" and "Yard" give "Gate, Yard, ",
    // which is appended directly to the reply's fixed text.
    for (const TCameraOutcome &outcome : outcomes)
        list += outcome.Title + QStringLiteral(", ");
    return list;
}

QString StatusList(const QList<TCameraOutcome> &outcomes, const TSMSReplyTexts &texts)
{
    QString list;
    for (const TCameraOutcome &outcome : outcomes) {
        // A working camera "Gate" that is monitoring gives "Gate:" + WorkingOK + ", " +
        // MonitoringOK + "; ". A camera that is down gets no monitoring text, only its ", " and ";
        // ".
        list += outcome.Title + u':' + (outcome.Working ? texts.WorkingOK : texts.NotWorking) + QStringLiteral(", ");
        if (outcome.Working)
            list += outcome.Monitoring ? texts.MonitoringOK : texts.MonitoringOff;
        list += QStringLiteral("; ");
    }
    return list;
}

} // namespace

QList<TSMS> ParseSMSResponse(const QString &response)
{
    QList<TSMS> messages;
    qsizetype position = 0;
    // Each pass reads one message from position and needs three separators after it, or the loop
    // stops. For "hi{#}+1{#}t{#}": first=2, second=7, third=11, so the sender is "+1" and position
    // becomes 14, the size, which ends the loop.
    while (position < response.size()) {
        const qsizetype first = response.indexOf(Separator, position);
        if (first < 0)
            break;
        const qsizetype second = response.indexOf(Separator, first + Separator.size());
        if (second < 0)
            break;
        const qsizetype third = response.indexOf(Separator, second + Separator.size());
        if (third < 0)
            break;
        TSMS message;
        message.SMSText = response.mid(position, first - position);
        message.SenderPhoneNumber = response.mid(first + Separator.size(), second - first - Separator.size());
        message.DateTime = StrFmtToDateTime(response.mid(second + Separator.size(), third - second - Separator.size()));
        messages.append(message);
        position = third + Separator.size();
    }
    return messages;
}

TRecognisedCommand RecogniseCommand(const QString &text, const TSMSCommandWords &words, const QLocale &locale)
{
    const QString lower = locale.toLower(text);
    // The fixed order decides ties when one word begins with another or two words are equal:
    // Disable is tried first and Snapshot last.
    const std::pair<TSMSCommand, const QString *> order[] = {{TSMSCommand::Disable, &words.Disable},
                                                             {TSMSCommand::Enable, &words.Enable},
                                                             {TSMSCommand::Status, &words.Status},
                                                             {TSMSCommand::Snapshot, &words.Snapshot}};
    for (const auto &[command, word] : order) {
        if (word->isEmpty())
            continue;
        const QString lowerWord = locale.toLower(*word);
        // This is a prefix test, so with the word "stop" the text "StopGate" is recognised with
        // the argument "gate". The argument is cut from the lower-cased text, as AddressedCameras
        // expects.
        if (lower.startsWith(lowerWord))
            return {command, lower.mid(lowerWord.size()).trimmed()};
    }
    return {};
}

QList<int> AddressedCameras(const QStringList &titles, const QString &argument, const QLocale &locale)
{
    QList<int> addressed;
    for (int i = 0; i < titles.size(); ++i)
        if (argument.isEmpty() || argument.contains(locale.toLower(titles[i])))
            addressed.append(i);
    return addressed;
}

// CurrentRunSettings calls this on the user-interface thread when a run starts, so the worker only
// reads finished strings.
TSMSReplyTexts TSMSReplyTexts::Translated()
{
    TSMSReplyTexts t;
    t.Received = Translate(QStringLiteral("SMS Command is received"));
    t.StoppedOnCameras = Translate(QStringLiteral("Monitoring is stopped on cameras:"));
    t.StoppedOnAll = Translate(QStringLiteral("Monitoring is stopped on all cameras"));
    t.StartedOnCameras = Translate(QStringLiteral("Monitoring is started on cameras:"));
    t.StartedOnAll = Translate(QStringLiteral("Monitoring is started on all cameras"));
    t.StatusOfCameras = Translate(QStringLiteral("Status of cameras:"));
    t.NotWorking = Translate(QStringLiteral("NOT working"));
    t.WorkingOK = Translate(QStringLiteral("working OK"));
    t.MonitoringOK = Translate(QStringLiteral("monitoring OK"));
    t.MonitoringOff = Translate(QStringLiteral("monitoring is OFF"));
    t.EmailDisabled =
        Translate(QStringLiteral("Email delivery is disabled in cameras settings. Cannot send snapshot to your email."));
    t.CamerasDoNotExist =
        Translate(QStringLiteral("Specified cameras do not exist. Therefore cannot run the command \"%s\""));
    t.NotRecognized = Translate(QStringLiteral("SMS Command is not recognized"));
    t.SendError = Translate(QStringLiteral("ERROR: Could not send sms to "));
    t.SenderIgnored = Translate(QStringLiteral("SMS Command from a number that is not allowed is ignored: "));
    return t;
}

TSMSReply ComposeReply(const QString &messageText, const TRecognisedCommand &command,
                       const QList<TCameraOutcome> &outcomes, const TSMSReplyTexts &texts)
{
    // The checks run in this order: an unrecognised text is answered and logged first. A
    // recognised command that addressed no camera (outcomes empty) is answered and logged the same
    // way, whatever the command.
    if (command.Command == TSMSCommand::None)
        return {texts.NotRecognized + QStringLiteral(": ") + messageText, true, true};
    if (outcomes.isEmpty())
        return {rt::FormatText(texts.CamerasDoNotExist, {messageText}), true, true};
    // An empty argument addressed every camera. Disable and Enable then answer with the "all
    // cameras" text, and the camera list follows only the per-camera text.
    const bool all = command.Argument.isEmpty();
    switch (command.Command) {
    case TSMSCommand::Disable:
        return {all ? texts.StoppedOnAll : texts.StoppedOnCameras + CameraList(outcomes), true, false};
    case TSMSCommand::Enable:
        return {all ? texts.StartedOnAll : texts.StartedOnCameras + CameraList(outcomes), true, false};
    case TSMSCommand::Status:
        return {texts.StatusOfCameras + StatusList(outcomes, texts), true, false};
    case TSMSCommand::Snapshot:
        // A default TSMSReply has Send and Log false, so no SMS goes out once any addressed camera
        // has email delivery on. EmailDisabled is sent only when none of them has it.
        for (const TCameraOutcome &outcome : outcomes)
            if (outcome.EmailDelivery)
                return {}; // the email is the answer
        return {texts.EmailDisabled, true, true};
    case TSMSCommand::None: break;
    }
    return {};
}

QString NormalisePhoneNumber(const QString &number)
{
    // Only the digits count, whatever the formatting between them ("+44 (0)7700-900.123" too).
    QString trimmed = number.trimmed();
    trimmed.remove(QStringLiteral("(0)")); // the trunk 0 some write inside an international number
    QString digits;
    for (const QChar c : trimmed)
        if (c.isDigit())
            digits += QChar(u'0' + c.digitValue());
    // "00" is dropped only when the number was not written with '+': "0044 7700" becomes "447700",
    // while "+0044" keeps its zeros.
    if (!trimmed.startsWith(u'+') && digits.startsWith(QStringLiteral("00")))
        digits.remove(0, 2);
    return digits;
}

namespace {

// A number written in national form: a single leading 0 and no international prefix.
bool IsNationalNumber(const QString &number)
{
    const QString trimmed = number.trimmed();
    // The "00" prefix is stripped before the test, so "0044 7700 900123" counts as international
    // and is not national.
    return !trimmed.startsWith(u'+') && NormalisePhoneNumber(trimmed).startsWith(u'0');
}

// The national number "07700 900123" is the international "447700900123" when the latter ends with its
// digits after the 0; at least 8 of them, so that a short number matches nothing by accident.
bool NationalMatches(const QString &national, const QString &international)
{
    // Only a national number against an international one is compared here; two numbers in the
    // same form match in SamePhoneNumber only when their digits are equal.
    if (!IsNationalNumber(national) || IsNationalNumber(international))
        return false;
    // "07700 900123" gives "07700900123", so subscriber is "7700900123", 10 digits, which ends
    // "447700900123".
    const QString subscriber = NormalisePhoneNumber(national).mid(1);
    return subscriber.size() >= 8 && NormalisePhoneNumber(international).endsWith(subscriber);
}

} // namespace

bool SamePhoneNumber(const QString &a, const QString &b)
{
    const QString first = NormalisePhoneNumber(a);
    // A number without digits matches nothing, not even another number without digits.
    if (first.isEmpty())
        return false;
    // Both directions are tried because either argument may be the one in national form.
    return first == NormalisePhoneNumber(b) || NationalMatches(a, b) || NationalMatches(b, a);
}

QStringList SplitPhoneNumberList(const QString &text)
{
    // Static, so the expression is compiled once. "+44 1, 07700;\n" gives "+44 1" and "07700", and
    // the empty piece after the line break is dropped.
    static const QRegularExpression separators(QStringLiteral("[,;\\r\\n]"));
    QStringList numbers;
    for (const QString &entry : text.split(separators))
        if (!entry.trimmed().isEmpty())
            numbers.append(entry.trimmed());
    return numbers;
}

bool IsSenderAllowed(const QString &sender, const QStringList &allowedNumbers)
{
    // anyNumber is set only by an entry that still has digits once normalised, so a list of blanks
    // or words obeys every sender, as an empty list does.
    bool anyNumber = false;
    for (const QString &entry : allowedNumbers) {
        const QString allowed = NormalisePhoneNumber(entry);
        if (allowed.isEmpty())
            continue;
        anyNumber = true;
        // The written entry is passed rather than its digits, because NationalMatches needs to see
        // whether it starts with '+'.
        if (SamePhoneNumber(sender, entry))
            return true;
    }
    return !anyNumber;
}

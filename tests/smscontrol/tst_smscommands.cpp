// The pure parts of the SMS remote control: reading the gateway's response, recognising commands,
// addressing cameras, composing replies and the allowed sender numbers.
#include "core/clock.h"
#include "core/datetime.h"
#include "smscontrol/smscommands.h"
#include "testmain.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// The four command words in positional order: disable, enable, status, snapshot, which is also the
// order in which RecogniseCommand tries them.
const TSMSCommandWords DefaultWords{"OFF", "ON", "STATUS", "SHOT"};

// These are the reply texts that the ComposeReply expectations below spell out word for word.
TSMSReplyTexts EnglishTexts()
{
    TSMSReplyTexts t = TSMSReplyTexts::Translated(); // no table loaded: the English keys
    return t;
}

// The fields follow TCameraOutcome's order: title, working, monitoring, email. Email defaults to
// false because only the snapshot replies look at it.
TCameraOutcome Outcome(const QString &title, bool working, bool monitoring, bool email = false)
{
    return {title, working, monitoring, email};
}

} // namespace

class TestSMSCommands : public QObject
{
    Q_OBJECT

private slots:
    // Each message is three fields, text, sender and date, and each field is closed by "{#}". The
    // date is read month first with a two-digit year, so "12/31/24" becomes 2024-12-31.
    void parserReadsEveryCompleteMessage()
    {
        const QList<TSMS> messages =
            ParseSMSResponse("OFF Door{#}+491701234567{#}12/31/24 23:59:58{#}status{#}+15550001{#}01/02/25 08:07:06{#}");
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0].SMSText, QString("OFF Door"));
        QCOMPARE(messages[0].SenderPhoneNumber, QString("+491701234567"));
        QCOMPARE(messages[0].DateTime, dt::EncodeDate(2024, 12, 31) + dt::EncodeTime(23, 59, 58));
        QCOMPARE(messages[1].SMSText, QString("status"));
        QCOMPARE(messages[1].SenderPhoneNumber, QString("+15550001"));
        QCOMPARE(messages[1].DateTime, dt::EncodeDate(2025, 1, 2) + dt::EncodeTime(8, 7, 6));
    }

    // A message is returned only when all three of its fields are closed by a separator, so a
    // response cut anywhere yields exactly the complete messages before the cut. For example,
    // "separator cut in half" ends in "{", so only "status" is read.
    void parserStopsAtACutOffMessage_data()
    {
        QTest::addColumn<QString>("response");
        QTest::addColumn<QStringList>("texts");
        const QString whole = "status{#}+1{#}01/02/25 08:07:06{#}";
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("no separator") << "status" << QStringList();
        QTest::newRow("only the text") << whole + "OFF{#}" << QStringList{"status"};
        QTest::newRow("text and number") << whole + "OFF{#}+2{#}01/02/25" << QStringList{"status"};
        QTest::newRow("separator cut in half") << whole + "OFF{#}+2{#}01/02/25 08:07:06{" << QStringList{"status"};
        QTest::newRow("tail without separator") << whole + "OF" << QStringList{"status"};
        // An empty message text is still a message (it will be answered as not recognised).
        QTest::newRow("empty text") << "{#}+1{#}01/02/25 08:07:06{#}" << QStringList{""};
        // The library writes a separator inside a text as "(#)".
        QTest::newRow("escaped separator") << "a(#)b{#}+1{#}x{#}" << QStringList{"a(#)b"};
    }
    // Only the texts are compared, and in order, so a message dropped, duplicated or reordered
    // fails the row.
    void parserStopsAtACutOffMessage()
    {
        QFETCH(QString, response);
        QFETCH(QStringList, texts);
        QStringList parsed;
        for (const TSMS &message : ParseSMSResponse(response))
            parsed << message.SMSText;
        QCOMPARE(parsed, texts);
    }

    // Any text, however broken: no crash, no field holding a separator, no text read twice.
    void parserSurvivesRandomResponses()
    {
        // The seed is fixed so that a failing round repeats on every run.
        QRandomGenerator random(20261209);
        const QStringList pieces = {"{#}", "{", "#", "}", "(#)", "a", "OFF ", "+49", "12/31/24 23:59:59", " ", "\n", "é"};
        for (int round = 0; round < 3000; ++round) {
            QString response;
            // bounded(40) gives 0 to 39 pieces, so the empty response is among the cases.
            const int length = int(random.bounded(40));
            for (int i = 0; i < length; ++i)
                response += pieces[int(random.bounded(pieces.size()))];
            qsizetype consumed = 0;
            for (const TSMS &message : ParseSMSResponse(response)) {
                QVERIFY(!message.SMSText.contains("{#}") && !message.SenderPhoneNumber.contains("{#}"));
                // This is a lower bound on what each message occupies: its text, its number and 6
                // characters for two of its three separators, without the date. If the sum exceeds
                // the response length, some characters were read into two messages.
                consumed += message.SMSText.size() + message.SenderPhoneNumber.size() + 6;
            }
            QVERIFY(consumed <= response.size());
        }
    }

    // A word matches only as a case-insensitive prefix starting at the first character. The
    // argument is the rest of the text, trimmed and lower-cased. For "Off  Door, Yard  ", "Off" is
    // removed, leaving "  Door, Yard  ", which becomes "door, yard".
    void recognition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("argument");
        QTest::newRow("word alone, upper case") << "OFF" << int(TSMSCommand::Disable) << "";
        QTest::newRow("word alone, mixed case") << "oFf" << int(TSMSCommand::Disable) << "";
        QTest::newRow("word and cameras") << "Off  Door, Yard  " << int(TSMSCommand::Disable) << "door, yard";
        QTest::newRow("enable") << "on Door" << int(TSMSCommand::Enable) << "door";
        QTest::newRow("status") << "Status" << int(TSMSCommand::Status) << "";
        QTest::newRow("snapshot") << "SHOT yard" << int(TSMSCommand::Snapshot) << "yard";
        // No separator is needed after the word: the letters after it are the argument.
        QTest::newRow("word glued to letters") << "offline" << int(TSMSCommand::Disable) << "line";
        // "OFF" is not a prefix of "ONE", but "ON" is, so the command is enable and the leftover
        // "E" is lowered to "e".
        QTest::newRow("one more letter") << "ONE" << int(TSMSCommand::Enable) << "e";
        // The text is not trimmed before matching, so a leading blank defeats every word.
        QTest::newRow("not at the start") << " OFF" << int(TSMSCommand::None) << "";
        QTest::newRow("other text") << "hello" << int(TSMSCommand::None) << "";
        QTest::newRow("empty text") << "" << int(TSMSCommand::None) << "";
    }
    void recognition()
    {
        QFETCH(QString, text);
        QFETCH(int, command);
        QFETCH(QString, argument);
        const TRecognisedCommand recognised = RecogniseCommand(text, DefaultWords);
        QCOMPARE(int(recognised.Command), command);
        QCOMPARE(recognised.Argument, argument);
    }

    // The first word in the order disable, enable, status, snapshot wins; an empty word never matches.
    void recognitionOrderAndEmptyWords()
    {
        // "ONOFF" starts with both "ONO" and "ON". The disable slot is tried first, so disable
        // wins. In the next line, "ST" wins over "STATUS" only because the status slot comes
        // before the snapshot slot.
        QCOMPARE(RecogniseCommand("ONOFF", {"ONO", "ON", "", ""}).Command, TSMSCommand::Disable);
        QCOMPARE(RecogniseCommand("STATUS", {"", "", "ST", "STATUS"}).Command, TSMSCommand::Status);
        // Empty words are skipped; an empty prefix would otherwise match every text.
        QCOMPARE(RecogniseCommand("anything", {"", "", "", ""}).Command, TSMSCommand::None);
        QCOMPARE(RecogniseCommand("", {"", "", "", ""}).Command, TSMSCommand::None);
        const TRecognisedCommand shot = RecogniseCommand("shot", {"", "", "", "SHOT"});
        QCOMPARE(shot.Command, TSMSCommand::Snapshot);
    }

    // Case folding uses the locale passed in. The upper-case Cyrillic text matches the lower-case
    // word, and the argument comes back lower-cased too.
    void recognitionLowerCasesOtherAlphabets()
    {
        const TRecognisedCommand command =
            RecogniseCommand(QStringLiteral("ВЫКЛ Дверь"), {QStringLiteral("выкл"), "ON", "STATUS", "SHOT"}, QLocale(QLocale::Russian));
        QCOMPARE(command.Command, TSMSCommand::Disable);
        QCOMPARE(command.Argument, QStringLiteral("дверь"));
    }

    // An empty argument addresses every camera. The result holds indexes in title order, whatever
    // the order in the argument, so "yard,door" gives {0, 2}. An argument that names no camera, or
    // an empty title list, gives an empty list.
    void addressing()
    {
        const QStringList titles = {"Door", "Door 2", "Yard"};
        QCOMPARE(AddressedCameras(titles, ""), (QList<int>{0, 1, 2}));
        // A title contained in another title is addressed whenever the other one is named.
        QCOMPARE(AddressedCameras(titles, "door 2"), (QList<int>{0, 1}));
        QCOMPARE(AddressedCameras(titles, "yard,door"), (QList<int>{0, 2}));
        QCOMPARE(AddressedCameras(titles, "garage"), QList<int>{});
        QCOMPARE(AddressedCameras({}, ""), QList<int>{});
    }

    void replies()
    {
        const TSMSReplyTexts t = EnglishTexts();
        // The test plays the caller's role: the outcomes passed in are those of the cameras
        // already addressed. An empty list with a recognised command stands for "no camera
        // matched".
        const auto reply = [&](const QString &text, QList<TCameraOutcome> outcomes) {
            return ComposeReply(text, RecogniseCommand(text, DefaultWords), outcomes, t);
        };
        const QList<TCameraOutcome> two = {Outcome("Door", true, true), Outcome("Yard", false, false)};

        // With no argument the reply says "all cameras". With an argument it lists every outcome's
        // title, each followed by ", ". Ordinary replies are sent but not logged; error replies
        // are both sent and logged.
        TSMSReply r = reply("OFF", two);
        QCOMPARE(r.Text, QString("Monitoring is stopped on all cameras"));
        QVERIFY(r.Send && !r.Log);
        QCOMPARE(reply("off door, yard", two).Text, QString("Monitoring is stopped on cameras:Door, Yard, "));
        QCOMPARE(reply("ON", two).Text, QString("Monitoring is started on all cameras"));
        QCOMPARE(reply("ON yard", {two[1]}).Text, QString("Monitoring is started on cameras:Yard, "));
        // A camera that is not working gets an empty monitoring part, hence "Yard:NOT working, ;
        // ".
        QCOMPARE(reply("status", two).Text,
                 QString("Status of cameras:Door:working OK, monitoring OK; Yard:NOT working, ; "));
        QCOMPARE(reply("status door", {Outcome("Door", true, false)}).Text,
                 QString("Status of cameras:Door:working OK, monitoring is OFF; "));

        r = reply("OFF garage", {});
        QCOMPARE(r.Text, QString("Specified cameras do not exist. Therefore cannot run the command \"OFF garage\""));
        QVERIFY(r.Send && r.Log);
        r = reply("Hello there", {});
        QCOMPARE(r.Text, QString("SMS Command is not recognized: Hello there"));
        QVERIFY(r.Send && r.Log);

        // Snapshots: the email is the answer as soon as one addressed camera mails.
        r = reply("shot", {Outcome("Door", true, true, false), Outcome("Yard", true, true, true)});
        // Yard mails, so the snapshot email is the only answer: no SMS and no log line, even
        // though Door does not mail.
        QVERIFY(!r.Send && !r.Log);
        // When no addressed camera mails, the failure text is sent by SMS and also logged.
        r = reply("shot", {Outcome("Door", true, true, false)});
        QCOMPARE(r.Text, QString("Email delivery is disabled in cameras settings. Cannot send snapshot to your email."));
        QVERIFY(r.Send && r.Log);
    }

    void phoneNumbers()
    {
        // Only digits are kept, and a leading "00" international prefix is dropped. "+", blanks,
        // brackets and dashes all vanish, and text with no digits gives an empty string.
        QCOMPARE(NormalisePhoneNumber("+49 (170) 123-45 67"), QString("491701234567"));
        QCOMPARE(NormalisePhoneNumber("0049 170 1234567"), QString("491701234567"));
        QCOMPARE(NormalisePhoneNumber("491701234567"), QString("491701234567"));
        QCOMPARE(NormalisePhoneNumber("  "), QString());
        // Commas, semicolons and newlines split the list. Each entry is trimmed, empty entries are
        // dropped, and blanks inside an entry are kept.
        QCOMPARE(SplitPhoneNumberList(" +1 555, ;0049 170\n 3 "), (QStringList{"+1 555", "0049 170", "3"}));

        // An empty list, or one with no entry that has digits, allows every sender.
        QVERIFY(IsSenderAllowed("+491701234567", {}));
        QVERIFY(IsSenderAllowed("+491701234567", {" ", "--"})); // nothing that is a number: everyone
        QVERIFY(IsSenderAllowed("491701234567", {"+1 555 0100", "0049 (170) 123-4567"}));
        QVERIFY(!IsSenderAllowed("+491701234568", {"0049 (170) 123-4567"}));
        // Once the list has a number, an empty sender is refused.
        QVERIFY(!IsSenderAllowed("", {"0049 (170) 123-4567"}));
        // One extra trailing digit is enough to refuse the sender, so the comparison is not a
        // prefix match.
        QVERIFY(!IsSenderAllowed("+4917012345670", {"+491701234567"}));

        // The owner's number as people write it, against the gateway's international digits.
        for (const char *written : {"07700 900123", "+44 7700 900123", "0044 7700-900.123", "447700900123", "+44 (0)7700 900123"})
            QVERIFY2(IsSenderAllowed("447700900123", {QString::fromLatin1(written)}), written);
        // A number in national form with a leading 0 matches international digits from either
        // side, so the list entry and the sender may each be written either way.
        QVERIFY(IsSenderAllowed("07700900123", {"+44 7700 900123"}));   // and the other way round
        // Only the last digit differs, and that is enough to refuse.
        QVERIFY(!IsSenderAllowed("447700900124", {"07700 900123"}));
        QVERIFY(!IsSenderAllowed("447700900123", {"0900123"}));          // too few digits to match the end
        QVERIFY(!IsSenderAllowed("07700900123", {"08700 900123"}));      // two national numbers: equal or not
    }
};

OSTRIVO_TEST_GUILESS_MAIN(TestSMSCommands)
#include "tst_smscommands.moc"

// libsmsengine.so through its C interface, against the gateway stand-in on loopback: sending, the error
// texts in small buffers, inbound messages delivered exactly once and in order, refused accounts.
#include "smsgatewayprocess.h"
#include "testpaths.h"
#include "testmain.h"

#include <QLibrary>
#include <QtTest>

#include <array>

namespace {

using TSendSMS = unsigned char (*)(const char16_t *, const char16_t *, const char16_t *, const char16_t *,
                                   char16_t *, qint32);
using TAccountCall = unsigned char (*)(const char16_t *, const char16_t *, char16_t *, qint32);

const QString User = QStringLiteral("alice");
const QString Key = QStringLiteral("k3y");
// Sentinel written into the GuardUnits cells after each result buffer; any other value found there
// afterwards means a call wrote past the size it was given.
constexpr char16_t GuardUnit = 0xBEEF;
constexpr int GuardUnits = 8;

// The pointer refers to the QString's own storage, so it is valid only while that QString lives;
// temporaries such as Utf16("wrong") last until the end of the full expression that contains the
// library call.
const char16_t *Utf16(const QString &text) { return reinterpret_cast<const char16_t *>(text.utf16()); }

// A result buffer of the given size followed by guard units that no call may touch.
class TGuardedBuffer
{
public:
    // The vector holds size + GuardUnits units, all guards at first. For example,
    // TGuardedBuffer(50) has 58 units, and the first 50 are then reset to spaces.
    explicit TGuardedBuffer(int size) : m_size(size), m_units(size_t(size + GuardUnits), GuardUnit)
    {
        // Spaces rather than NULs, so a buffer that a call leaves untouched has no NUL and fails
        // Terminated().
        std::fill_n(m_units.begin(), size, u' ');
    }
    char16_t *Data() { return m_units.data(); }
    qint32 Size() const { return m_size; }
    bool GuardIntact() const
    {
        // Only the cells past m_size are checked; what the call wrote inside the buffer is judged
        // by Terminated() and Text().
        return std::all_of(m_units.begin() + m_size, m_units.end(), [](char16_t c) { return c == GuardUnit; });
    }
    // A NUL lies inside the buffer.
    bool Terminated() const { return std::find(m_units.begin(), m_units.begin() + m_size, u'\0') != m_units.begin() + m_size; }
    // The text up to the NUL (up to the buffer's end when there is none).
    QString Text() const
    {
        // With no NUL present, end is begin() + m_size, so the whole buffer becomes the text.
        const auto end = std::find(m_units.begin(), m_units.begin() + m_size, u'\0');
        return QString::fromUtf16(m_units.data(), end - m_units.begin());
    }

private:
    int m_size;
    std::vector<char16_t> m_units;
};

// One record as Records splits it, with the fields in the order they appear in a GetSMS result:
// text, sender, time.
struct TInbound
{
    QString text, sender, time;
};

// Reads a GetSMS text the way the command processor does: three fields, each followed by "{#}".
QList<TInbound> Records(const QString &text)
{
    // Returns only complete records: trailing text that lacks its third separator is dropped
    // rather than returned as a partial record.
    QList<TInbound> records;
    const QString separator = QStringLiteral("{#}");
    qsizetype at = 0;
    while (at < text.size()) {
        // a, b and c are the positions of the three separators closing text, sender and time. For
        // "ON{#}4917{#}01/02/26 03:04:05{#}": a = 2, b = 9, c = 29, and at becomes 32, the text's
        // size, which ends the loop.
        const qsizetype a = text.indexOf(separator, at);
        // + 3 skips the three units of "{#}" so the search resumes after it; a -1 from an earlier
        // search carries through to c.
        const qsizetype b = a < 0 ? -1 : text.indexOf(separator, a + 3);
        const qsizetype c = b < 0 ? -1 : text.indexOf(separator, b + 3);
        if (c < 0)
            break;
        records.append({text.mid(at, a - at), text.mid(a + 3, b - a - 3), text.mid(b + 3, c - b - 3)});
        at = c + 3;
    }
    return records;
}

} // namespace

class TestSMSEngine : public QObject
{
    Q_OBJECT

    QLibrary m_library{BuiltFile(QStringLiteral("libsmsengine.so"))};
    // These stay null until initTestCase resolves them; every test calls through them directly.
    TSendSMS m_send = nullptr;
    TAccountCall m_get = nullptr;
    TAccountCall m_check = nullptr;
    TSMSGateway m_gateway;

    // Passes buffer.Size(), which excludes the guard units, so a write past it shows up in
    // GuardIntact().
    unsigned char Send(TGuardedBuffer &buffer, const QString &phone, const QString &text, const QString &key = Key)
    {
        return m_send(Utf16(User), Utf16(key), Utf16(phone), Utf16(text), buffer.Data(), buffer.Size());
    }
    unsigned char Get(TGuardedBuffer &buffer, const QString &key = Key)
    {
        return m_get(Utf16(User), Utf16(key), buffer.Data(), buffer.Size());
    }
    QList<qint64> Queue(int count, const QString &prefix)
    {
        QJsonArray messages;
        for (int i = 1; i <= count; ++i)
            messages.append(QJsonObject{{"text", QString("%1 %2").arg(prefix).arg(i, 2, 10, QChar('0'))},
                                        {"sender", QString("+4917%1").arg(i, 7, 10, QChar('0'))}});
        return m_gateway.QueueInbound(messages);
    }

private slots:
    void initTestCase()
    {
        // A failed load or resolve stops the whole test case, since every test calls through these
        // pointers.
        QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
        m_send = reinterpret_cast<TSendSMS>(m_library.resolve("SendSMS"));
        m_get = reinterpret_cast<TAccountCall>(m_library.resolve("GetSMS"));
        m_check = reinterpret_cast<TAccountCall>(m_library.resolve("CheckSMSAccount"));
        QVERIFY(m_send && m_get && m_check);
        QVERIFY(m_gateway.Start({"--user", User, "--key", Key}));
    }
    void init() { m_gateway.Reset(); }

    void sendReachesTheGatewayWithTheAccount()
    {
        const QString text = QStringLiteral("Движение: камера \"Дверь\" 😀 & <ok>");
        TGuardedBuffer buffer(50);
        // A return of 1 means success, and the result buffer then holds an empty, NUL-terminated
        // text.
        QCOMPARE(Send(buffer, "+447700900123", text), 1);
        QVERIFY(buffer.GuardIntact() && buffer.Terminated());
        QCOMPARE(buffer.Text(), QString());
        const QJsonArray sent = m_gateway.Sent();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0]["text"].toString(), text);
        QCOMPARE(sent[0]["phones"].toString(), QStringLiteral("+447700900123"));
        QCOMPARE(sent[0]["username"].toString(), User);
        QCOMPARE(sent[0]["key"].toString(), Key);
    }

    void sendErrorTextsNeverOverrunTheBuffer_data()
    {
        QTest::addColumn<int>("length");
        // The lengths lie around 49, the most a 50-unit buffer can hold besides its NUL, plus
        // values far beyond it.
        for (int length : {0, 1, 48, 49, 50, 51, 120, 500})
            QTest::addRow("%d characters", length) << length;
    }
    void sendErrorTextsNeverOverrunTheBuffer()
    {
        QFETCH(int, length);
        QString message;
        for (int i = 0; i < length; ++i)
            message += QChar(u'A' + i % 26);
        m_gateway.SetMode({{"sendError", QJsonObject{{"status", 422}, {"message", message}}}});
        TGuardedBuffer buffer(50);
        QCOMPARE(Send(buffer, "123", "hello"), 0);
        QVERIFY(buffer.GuardIntact() && buffer.Terminated());
        // An empty service message falls back to the HTTP status text; otherwise the first 49
        // units are kept. For example, 120 characters give "ABC…" cut after the 49th unit, while
        // 48 characters arrive whole.
        const QString expected = length == 0 ? QStringLiteral("HTTP status 422") : message.left(49);
        QCOMPARE(buffer.Text(), expected);
        QVERIFY(m_gateway.Sent().isEmpty());
    }

    void sendErrorWithoutMessageGivesTheStatusOrTheTransferError()
    {
        // With a null message, the body text must not become the error; only the status is
        // reported.
        m_gateway.SetMode({{"sendError", QJsonObject{{"status", 503}, {"message", QJsonValue::Null},
                                                      {"body", "Service Unavailable"}}}});
        TGuardedBuffer buffer(50);
        QCOMPARE(Send(buffer, "123", "hello"), 0);
        QCOMPARE(buffer.Text(), QStringLiteral("HTTP status 503"));

        // Nobody listening: libcurl's reason, cut to the buffer.
        const QByteArray url = qgetenv("SMSENGINE_URL");
        // Port 1 on loopback is expected to refuse the connection; the test relies on the library
        // taking its address from SMSENGINE_URL for each call, and restores the old value
        // afterwards.
        qputenv("SMSENGINE_URL", "http://127.0.0.1:1");
        TGuardedBuffer refused(20);
        QCOMPARE(Send(refused, "123", "hello"), 0);
        qputenv("SMSENGINE_URL", url);
        QVERIFY(refused.GuardIntact() && refused.Terminated());
        // The reason must be more than a few units long and cut to at most 19, so that it fits a
        // 20-unit buffer together with its NUL.
        QVERIFY2(refused.Text().size() > 5 && refused.Text().size() <= 19, qPrintable(refused.Text()));
    }

    void theServicesCertificateIsVerified()
    {
        const QByteArray plainUrl = qgetenv("SMSENGINE_URL");
        TSMSGateway tls;
        const bool started = tls.Start({"--user", User, "--key", Key, "--tls-cert",
                                        TestDataFile(QStringLiteral("selfsigned-localhost.pem")), "--tls-key",
                                        TestDataFile(QStringLiteral("selfsigned-localhost.key"))});
        TGuardedBuffer buffer(50);
        const unsigned char result = started ? Send(buffer, "123", "hello") : 2;
        qputenv("SMSENGINE_URL", plainUrl);
        QVERIFY(started && tls.Url().startsWith("https://"));
        QCOMPARE(result, 0);
        QVERIFY2(buffer.Text().contains("certificate"), qPrintable(buffer.Text()));
        QVERIFY(tls.Requests().isEmpty());
    }

    // Queues two messages first so the test can show that a refused GetSMS consumes none of them.
    void aWrongKeyFailsWithTheServicesMessage()
    {
        Queue(2, "ON");
        TGuardedBuffer send(50), get(50), check(50);
        QCOMPARE(Send(send, "123", "hello", "wrong"), 0);
        QCOMPARE(send.Text(), QStringLiteral("Invalid username or API key"));
        QCOMPARE(Get(get, "wrong"), 0);
        QCOMPARE(get.Text(), QStringLiteral("Invalid username or API key"));
        // CheckSMSAccount takes the same arguments as GetSMS and fails with the same service
        // message.
        QCOMPARE(m_check(Utf16(User), Utf16("wrong"), check.Data(), check.Size()), 0);
        QCOMPARE(check.Text(), QStringLiteral("Invalid username or API key"));
        QVERIFY(send.GuardIntact() && get.GuardIntact() && check.GuardIntact());
        QCOMPARE(m_gateway.Inbound().size(), 2);
        QVERIFY(m_gateway.Sent().isEmpty());
    }

    // Only GET requests to the account path may be made, so no inbound message is read or removed.
    void checkingTheAccountConsumesNothing()
    {
        Queue(3, "STATUS");
        TGuardedBuffer buffer(50);
        QCOMPARE(m_check(Utf16(User), Utf16(Key), buffer.Data(), buffer.Size()), 1);
        QVERIFY(buffer.Terminated());
        QCOMPARE(buffer.Text(), QString());
        QCOMPARE(m_gateway.Inbound().size(), 3);
        for (const QJsonValue &request : m_gateway.Requests())
            QVERIFY2(request["method"].toString() == "GET" && request["path"].toString() == "/api/v2/user",
                     qPrintable(request["path"].toString()));
    }

    // Allows up to 40 calls and stops at the first empty result.
    void thirtyInboundMessagesArriveExactlyOnceInOrder()
    {
        const QList<qint64> ids = Queue(30, "message");
        QCOMPARE(ids.size(), 30);
        QList<TInbound> received;
        int calls = 0;
        for (; calls < 40; ++calls) {
            TGuardedBuffer buffer(500);
            QCOMPARE(Get(buffer), 1);
            QVERIFY(buffer.GuardIntact() && buffer.Terminated());
            const QString text = buffer.Text();
            // 499 is the buffer's 500 units minus one for the NUL.
            QVERIFY(text.size() <= 499);
            if (text.isEmpty())
                break;
            const QList<TInbound> records = Records(text);
            QVERIFY(!records.isEmpty());
            // Nothing but whole records.
            QCOMPARE(text.count("{#}"), records.size() * 3);
            received += records;
        }
        // calls counts the non-empty results before the empty one, so this requires at least three
        // calls that delivered something.
        QVERIFY2(calls > 2, "30 messages should need several 500-unit calls");
        QCOMPARE(received.size(), 30);
        // The fixed time form is MM/dd/yy hh:mm:ss, with two digits in each field.
        static const QRegularExpression fixedForm("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$");
        for (int i = 0; i < 30; ++i) {
            QCOMPARE(received[i].text, QString("message %1").arg(i + 1, 2, 10, QChar('0')));
            QCOMPARE(received[i].sender, QString("+4917%1").arg(i + 1, 7, 10, QChar('0')));
            QVERIFY2(fixedForm.match(received[i].time).hasMatch(), qPrintable(received[i].time));
        }
        QVERIFY(m_gateway.Inbound().isEmpty());
    }

    void allPagesAreReadOldestFirst()
    {
        Queue(130, "m");
        // 200000 units are far more than 130 short records need, so a single call must drain every
        // page.
        TGuardedBuffer buffer(200000);
        QCOMPARE(Get(buffer), 1);
        const QList<TInbound> records = Records(buffer.Text());
        QCOMPARE(records.size(), 130);
        for (int i = 0; i < 130; ++i)
            QCOMPARE(records[i].text, QString("m %1").arg(i + 1, 2, 10, QChar('0')));
        QVERIFY(m_gateway.Inbound().isEmpty());
    }

    // A small buffer reads no more pages than it can fill: the first (to learn how many there are) and
    // then from the oldest on; the oldest messages still come first.
    void pagesAreReadOnlyUntilTheBufferIsFull()
    {
        Queue(250, "m");
        TGuardedBuffer buffer(500);
        QCOMPARE(Get(buffer), 1);
        const QList<TInbound> records = Records(buffer.Text());
        QVERIFY(!records.isEmpty());
        QCOMPARE(records.first().text, QString("m 01"));
        QStringList pages;
        for (const QJsonValue &request : m_gateway.Requests())
            if (request["method"].toString() == "GET")
                pages << request["path"].toString().section("page=", 1).section('&', 0, 0);
        // Only page 1, to learn the page count, and page 3, where reading from the oldest starts;
        // the 500-unit buffer is full before any further page is needed.
        QCOMPARE(pages, (QStringList{"1", "3"}));
    }

    // A message that cannot fit even alone (its sender fills the buffer) is removed unread; the messages
    // queued behind it arrive in the same call.
    void aMessageTooLongForAnyBufferIsRemoved()
    {
        // A 600-unit sender cannot fit in a 500-unit buffer on its own.
        m_gateway.QueueInbound({QJsonObject{{"text", "OFF"}, {"sender", QString(600, '4')}},
                                QJsonObject{{"text", "ON"}, {"sender", "4917"}},
                                QJsonObject{{"text", "STATUS"}, {"sender", "4917"}}});
        TGuardedBuffer buffer(500);
        QCOMPARE(Get(buffer), 1);
        QVERIFY(buffer.GuardIntact());
        const QList<TInbound> records = Records(buffer.Text());
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].text, QString("ON"));
        QCOMPARE(records[1].text, QString("STATUS"));
        QVERIFY(m_gateway.Inbound().isEmpty());
    }

    void aFailedRemovalKeepsTheMessageForLater()
    {
        const QList<qint64> ids = Queue(3, "cmd");
        // Removal of the second message is set to fail.
        m_gateway.SetMode({{"failDelete", QJsonObject{{QString::number(ids[1]), 1}}}});
        TGuardedBuffer first(500);
        QCOMPARE(Get(first), 1);
        QList<TInbound> records = Records(first.Text());
        // Delivery stops before the message whose removal failed, so only "cmd 01" arrives and the
        // rest wait.
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].text, QStringLiteral("cmd 01"));

        TGuardedBuffer second(500);
        QCOMPARE(Get(second), 1);
        records = Records(second.Text());
        QCOMPARE(records.size(), 2);
        // The next call delivers the held message and the one behind it, still in queue order.
        QCOMPARE(records[0].text, QStringLiteral("cmd 02"));
        QCOMPARE(records[1].text, QStringLiteral("cmd 03"));

        // Refused for the oldest message: the call fails and delivers nothing; the message comes next time.
        const QList<qint64> more = Queue(1, "late");
        m_gateway.SetMode({{"failDelete", QJsonObject{{QString::number(more[0]), 1}}}});
        TGuardedBuffer failed(50);
        // When the refusal hits the first message in line, nothing is delivered and the call
        // returns 0 with the error text.
        QCOMPARE(Get(failed), 0);
        QCOMPARE(failed.Text(), QStringLiteral("Could not delete the message"));
        TGuardedBuffer again(500);
        QCOMPARE(Get(again), 1);
        // The refusal does not recur on the next call, which delivers the kept message.
        QCOMPARE(Records(again.Text()).size(), 1);
    }

    void separatorsInsideTextsAndOversizeMessages()
    {
        m_gateway.QueueInbound(QJsonArray{QJsonObject{{"text", "ON {#}Door{#}"}, {"sender", "111"}},
                                          QJsonObject{{"text", QString(700, 'x')}, {"sender", "222"}},
                                          QJsonObject{{"text", "STATUS"}, {"sender", "333"}}});
        TGuardedBuffer first(500);
        QCOMPARE(Get(first), 1);
        QList<TInbound> records = Records(first.Text());
        QCOMPARE(records.size(), 1); // the long one does not fit beside it
        // Separators inside a text are replaced by "(#)", so Records still splits the result
        // correctly.
        QCOMPARE(records[0].text, QStringLiteral("ON (#)Door(#)"));
        QCOMPARE(records[0].sender, QStringLiteral("111"));

        TGuardedBuffer second(500);
        QCOMPARE(Get(second), 1);
        QVERIFY(second.GuardIntact());
        // The 700-unit text is cut so that the record fills the buffer exactly, leaving one unit
        // for the NUL.
        QCOMPARE(second.Text().size(), 499);
        records = Records(second.Text());
        QCOMPARE(records.size(), 1);
        QVERIFY(records[0].text.startsWith("xxxx"));
        QCOMPARE(records[0].sender, QStringLiteral("222"));

        TGuardedBuffer third(500);
        QCOMPARE(Get(third), 1);
        records = Records(third.Text());
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].text, QStringLiteral("STATUS"));
        QVERIFY(m_gateway.Inbound().isEmpty());
    }

    void smallBuffersAndNullArguments()
    {
        Queue(1, "ON");
        TGuardedBuffer tiny(1);
        // A one-unit buffer has room only for the NUL, so the call fails and the message stays
        // queued.
        QCOMPARE(Get(tiny), 0); // no room for any message: it stays
        QVERIFY(tiny.GuardIntact() && tiny.Terminated());
        QCOMPARE(m_gateway.Inbound().size(), 1);
        // A null result pointer, even with a stated size of 500, gives failure.
        QCOMPARE(m_get(Utf16(User), Utf16(Key), nullptr, 500), 0);
        TGuardedBuffer buffer(50);
        // Null account arguments get the same text as a wrong key, and no inbound message is
        // consumed.
        QCOMPARE(m_send(nullptr, nullptr, nullptr, nullptr, buffer.Data(), buffer.Size()), 0);
        QCOMPARE(buffer.Text(), QStringLiteral("Invalid username or API key"));
        QCOMPARE(m_gateway.Inbound().size(), 1);
    }
};

OSTRIVO_TEST_GUILESS_MAIN(TestSMSEngine)
#include "tst_smsengine.moc"

// The library's pure parts: reading the gateway's answers (any bytes) and choosing which inbound
// messages go into one result buffer.
#include "gatewayanswers.h"
#include "inbound.h"
#include "testmain.h"

#include <QtTest>

using namespace smsengine;

namespace {

// Builds the message in brace order id, sender, time, text; the time is a fixed UTC instant.
TInboundMessage Message(qint64 id, const QString &text, const QString &sender = QStringLiteral("4915100000"))
{
    return {id, sender, QStringLiteral("2026-03-04T05:06:07Z"), text};
}

// Acknowledges every identifier and records what it was asked.
struct TFakeGateway
{
    // The identifiers the delivery asked to remove, in call order.
    QList<qint64> asked;
    TAcknowledge Acknowledge()
    {
        // Always reports success and leaves the error text unchanged.
        return [this](qint64 id, QString &) {
            asked << id;
            return true;
        };
    }
};

// The fallback moment that LocalTimeText and DeliverInbound use when a gateway time cannot be
// read.
const QDateTime Now = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));

} // namespace

class TestSMSInbound : public QObject
{
    Q_OBJECT

private slots:
    void repliesPageReadsFieldsAndDropsUnusableEntries()
    {
        // Nine entries, of which three are kept. Id 17 is kept as given; "18" as a string still
        // counts as an identifier, with its numeric sender turned into text; id 19 is kept without
        // text. Negative, fractional and missing ids, and the entries that are not objects, are
        // dropped.
        const TRepliesPage page = ParseRepliesPage(R"({"page": 2, "limit": 100, "pageCount": 3, "resources": [
            {"id": 17, "sender": "447700900000", "messageTime": "2026-01-01T10:00:00+0000", "text": "ON"},
            {"id": "18", "sender": 447700900001, "text": "OFF"},
            {"id": -3, "sender": "1", "text": "negative id"},
            {"id": 1.5, "sender": "1", "text": "fractional id"},
            {"sender": "1", "text": "no id"},
            "not an object", 42, null,
            {"id": 19}]})");
        QVERIFY(page.Valid);
        QCOMPARE(page.Page, 2);
        QCOMPARE(page.PageCount, 3);
        QCOMPARE(page.Messages.size(), 3);
        QCOMPARE(page.Messages[0].Id, 17);
        QCOMPARE(page.Messages[0].Text, QStringLiteral("ON"));
        QCOMPARE(page.Messages[1].Id, 18);
        QCOMPARE(page.Messages[1].Sender, QStringLiteral("447700900001"));
        QCOMPARE(page.Messages[2].Id, 19);
        QVERIFY(page.Messages[2].Text.isEmpty());
    }

    void malformedAnswersAreRejectedWithoutHarm_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        // Bodies that are not a JSON object give Valid false; well-formed objects with missing or
        // odd fields stay Valid. Every row gets no messages and a page count of 1, including the
        // 1e300 page count.
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("html") << QByteArray("<html>502 Bad Gateway</html>") << false;
        QTest::newRow("array") << QByteArray("[1,2,3]") << false;
        QTest::newRow("truncated") << QByteArray("{\"resources\": [{\"id\": 1, \"text\": \"a") << false;
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{\"id\"", 7) << false;
        QTest::newRow("empty object") << QByteArray("{}") << true;
        QTest::newRow("resources not a list") << QByteArray(R"({"resources": {"id": 1}})") << true;
        QTest::newRow("absurd page count") << QByteArray(R"({"pageCount": 1e300, "resources": []})") << true;
    }
    void malformedAnswersAreRejectedWithoutHarm()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        const TRepliesPage page = ParseRepliesPage(body);
        QCOMPARE(page.Valid, valid);
        QVERIFY(page.Messages.isEmpty());
        QCOMPARE(page.PageCount, 1);
    }

    void errorMessageIsTheMessageField()
    {
        // The message field is trimmed of surrounding spaces; a missing or non-string message
        // field, or a body that is not JSON, gives an empty text.
        QCOMPARE(ErrorMessage(R"({"code": 401, "message": " Invalid key "})"), QStringLiteral("Invalid key"));
        QVERIFY(ErrorMessage(R"({"code": 500})").isEmpty());
        QVERIFY(ErrorMessage(R"({"message": 12})").isEmpty());
        QVERIFY(ErrorMessage("Internal Server Error").isEmpty());
    }

    void gatewayTimesBecomeLocalFixedForm_data()
    {
        QTest::addColumn<QString>("gatewayTime");
        QTest::addColumn<QDateTime>("moment");
        // Every valid row names the same UTC instant: 07:06:07+02:00 less two hours and
        // 00:06:07-0500 plus five hours both give 05:06:07. Comparing against toLocalTime() keeps
        // the test valid in any time zone.
        const QDateTime utc(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
        QTest::newRow("compact offset") << "2026-03-04T05:06:07+0000" << utc;
        QTest::newRow("Z") << "2026-03-04T05:06:07Z" << utc;
        QTest::newRow("offset with colon") << "2026-03-04T07:06:07+02:00" << utc;
        QTest::newRow("negative compact offset") << "2026-03-04T00:06:07-0500" << utc;
        QTest::newRow("garbage gives the fallback") << "yesterday" << Now;
        QTest::newRow("missing gives the fallback") << "" << Now;
    }
    void gatewayTimesBecomeLocalFixedForm()
    {
        QFETCH(QString, gatewayTime);
        QFETCH(QDateTime, moment);
        QCOMPARE(LocalTimeText(gatewayTime, Now), moment.toLocalTime().toString("MM/dd/yy hh:mm:ss"));
    }

    void recordsKeepTheSeparatorOutOfTheirFields()
    {
        TInboundMessage message = Message(1, QStringLiteral("ON {#}Door{#}"), QStringLiteral("12{#}3"));
        // The appended NUL ends up as the space before the first separator in the expected record.
        message.Text.append(QChar(0));
        const QString record = InboundRecord(message, QStringLiteral("01/02/26 03:04:05"));
        // Separators inside the text and the sender become "(#)", so the record holds exactly its
        // own three separators.
        QCOMPARE(record, QStringLiteral("ON (#)Door(#) {#}12(#)3{#}01/02/26 03:04:05{#}"));
        QCOMPARE(record.count(FieldSeparator), 3);
    }

    void messagesGoOldestFirstOnlyAfterTheirRemoval()
    {
        TFakeGateway gateway;
        const TDelivery delivery =
            DeliverInbound({Message(30, "c"), Message(10, "a"), Message(20, "b"), Message(10, "a")}, 499,
                           gateway.Acknowledge(), Now);
        QVERIFY(delivery.Ok);
        QCOMPARE(gateway.asked, (QList<qint64>{10, 20, 30}));
        QVERIFY(delivery.Text.startsWith("a{#}"));
        QCOMPARE(delivery.Text.count(FieldSeparator), 9);
        QVERIFY(delivery.Text.indexOf("b{#}") < delivery.Text.indexOf("c{#}"));
    }

    void aMessageThatDoesNotFitWaitsAndHoldsBackNewerOnes()
    {
        const QString tail = InboundRecord(Message(1, QString()), LocalTimeText({}, Now));
        TFakeGateway gateway;
        // tail is the length of a record with empty text. With capacity 2 × (tail + 10), message 1
        // takes tail + 10, and message 2 needs tail + 11 of the tail + 10 left, so it waits.
        // Message 3 (tail + 1) would fit, but it is held back behind message 2 and is not
        // acknowledged.
        const qsizetype capacity = 2 * (tail.size() + 10);
        const TDelivery delivery = DeliverInbound(
            {Message(1, QString(10, 'a')), Message(2, QString(11, 'b')), Message(3, QString(1, 'c'))}, capacity,
            gateway.Acknowledge(), Now);
        QVERIFY(delivery.Ok);
        QCOMPARE(gateway.asked, QList<qint64>{1});
        QVERIFY(delivery.Text.size() <= capacity);
        QVERIFY(!delivery.Text.contains('b') && !delivery.Text.contains('c'));
    }

    void aCutNeverSplitsASurrogatePair()
    {
        const QString tail = InboundRecord(Message(1, QString()), LocalTimeText({}, Now));
        QString emoji;
        for (int i = 0; i < 40; ++i)
            emoji += QString::fromUcs4(U"\U0001F600");
        // The limit leaves seven units for the text; cutting there would split a pair, so the text
        // keeps six units (three characters), and unit 5, the last unit of the text, is a low
        // surrogate.
        const QString cut = CutRecord(Message(7, emoji), LocalTimeText({}, Now), tail.size() + 7);
        QCOMPARE(cut.size(), tail.size() + 6);
        QVERIFY(cut.at(5).isLowSurrogate());
    }
};

OSTRIVO_TEST_GUILESS_MAIN(TestSMSInbound)
#include "tst_smsinbound.moc"

// The camera HTTP client against a loopback server that answers with canned bytes: what it sends, how it
// takes bodies apart, where it stops reading, and the answers to credential challenges.
#include "capture/httpget.h"
#include "testmain.h"

#include <QCryptographicHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <functional>

namespace {

// Answers every request on 127.0.0.1 with what `answer` returns for it, written in pieces, then closes
// (or keeps sending `stream` bytes for as long as the client reads).
class TCannedServer
{
public:
    // Called once for each complete request head; the bytes it returns are the whole reply.
    std::function<QByteArray(const QByteArray &request)> answer;
    QByteArray endless;  // sent again and again after the answer while the connection is open
    // Each request head in the order received; tests read the first or the last one.
    QList<QByteArray> requests;

    TCannedServer()
    {
        // Listening on loopback with no port given lets the system pick a free one, which Url
        // reads back.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // One buffer for each connection, kept on the heap so the two handlers below can
                // share it; the disconnected handler deletes it.
                auto *request = new QByteArray;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    *request += socket->readAll();
                    // Nothing is answered until the blank line that ends the head has arrived,
                    // however many reads that takes.
                    if (!request->contains("\r\n\r\n") || request->isEmpty())
                        return;
                    requests.append(*request);
                    const QByteArray reply = answer(*request);
                    // Cleared so that a further request on the same connection starts from
                    // nothing.
                    request->clear();
                    // Written in seven-byte pieces, so the client may receive the reply split at
                    // any point, including inside a header line or the status line.
                    for (qsizetype at = 0; at < reply.size(); at += 7)
                        socket->write(reply.mid(at, 7));
                    if (endless.isEmpty()) {
                        // disconnectFromHost closes only after the queued pieces are written. The
                        // "up to the close" row relies on this, because its body ends at the
                        // close.
                        socket->disconnectFromHost();
                        return;
                    }
                    // Parented to the socket, so the timer goes away with the connection.
                    auto *timer = new QTimer(socket);
                    QObject::connect(timer, &QTimer::timeout, socket, [this, socket] {
                        // With an interval of zero this runs whenever the loop is idle. It adds
                        // more bytes only while less than 1 MiB is waiting, so the server's own
                        // buffer stays bounded when the client stops reading.
                        if (socket->bytesToWrite() < 1 << 20)
                            socket->write(endless);
                    });
                    timer->start(0);
                });
                // The socket's context lets the buffer and socket go together; deleteLater avoids
                // deleting the socket inside its own signal.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, request] {
                    delete request;
                    socket->deleteLater();
                });
            }
        });
    }
    // The path is put unchanged after host and port, so a query with %20 reaches the request line
    // as written.
    QUrl Url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path)); }

private:
    QTcpServer m_server;
};

// Only read end, status and body once ended is true; before that end still holds its Failed
// default.
struct TResult
{
    bool ended = false;
    THttpGet::TEnd end = THttpGet::TEnd::Failed;
    int status = 0;
    QByteArray body;
};

// The lambdas hold get and result by reference, so both must outlive the request. body collects
// every OnBody piece, and status is filled only if a head arrived.
void Track(THttpGet &get, TResult &result)
{
    get.OnHead = [&] { result.status = get.Head().Status; };
    get.OnBody = [&](QByteArrayView bytes) { result.body += bytes; };
    get.OnEnd = [&](THttpGet::TEnd end) { result.ended = true, result.end = end; };
}

} // namespace

class TestHttpGet : public QObject
{
    Q_OBJECT
private slots:
    void bodiesAreTakenApart_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("complete");
        // Content-Length 5 stops the body at "hello", and the bytes after it are dropped.
        QTest::newRow("content length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA") << QByteArray("hello") << true;
        // An HTTP/1.0 answer with no length has a body that lasts until the server closes.
        QTest::newRow("up to the close") << QByteArray("HTTP/1.0 200 OK\r\n\r\nall of it") << QByteArray("all of it") << true;
        // Chunk sizes 4 and 5 make "Wikipedia". The extension ";ext=1" and the trailer after the
        // zero chunk must be skipped.
        QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                               "4\r\nWiki\r\n5;ext=1\r\npedia\r\n0\r\nTrailer: x\r\n\r\n")
                                 << QByteArray("Wikipedia") << true;
        // The interim 100 answer is skipped, and lines ended by a bare line feed and a lower-case
        // header name are accepted.
        QTest::newRow("bare line feeds and an interim answer")
            << QByteArray("HTTP/1.1 100 Continue\n\nHTTP/1.1 200 OK\nContent-length: 2\n\nok") << QByteArray("ok") << true;
        // Only 4 of the 50 announced bytes come, so the body is kept but the end is not Complete.
        QTest::newRow("cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nhalf") << QByteArray("half") << false;
        QTest::newRow("bad chunk size") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n") << QByteArray() << false;
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << QByteArray() << false;
    }
    void bodiesAreTakenApart()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, body);
        QFETCH(bool, complete);
        TCannedServer server;
        server.answer = [&](const QByteArray &) { return answer; };
        THttpGet get;
        TResult result;
        Track(get, result);
        get.Start(server.Url("/cam/video.cgi?ch=1&x=%20"));
        QTRY_VERIFY(result.ended);
        QCOMPARE(result.body, body);
        QCOMPARE(result.end == THttpGet::TEnd::Complete, complete);
        // The request line carries the path and query unchanged, and Host carries the port.
        QVERIFY(server.requests.first().startsWith("GET /cam/video.cgi?ch=1&x=%20 HTTP/1.1\r\nHost: 127.0.0.1:"));
    }

    void redirectsAreFollowedAFewTimes()
    {
        TCannedServer server;
        server.answer = [&](const QByteArray &request) -> QByteArray {
            if (request.startsWith("GET /final"))
                return "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone";
            if (request.startsWith("GET /loop"))
                return "HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n";
            // Any other path, here /start, is redirected by absolute URL to /final on the same
            // server.
            return "HTTP/1.1 301 Moved\r\nLocation: " + server.Url("/final").toEncoded() + "\r\n\r\n";
        };
        THttpGet get;
        TResult result;
        Track(get, result);
        get.Start(server.Url("/start"), "Basic abc");
        QTRY_VERIFY(result.ended);
        QCOMPARE(result.body, QByteArray("done"));
        // The Authorization given to Start is still sent after the redirect, since host and port
        // are the same.
        QVERIFY(server.requests.last().contains("Authorization: Basic abc"));  // same server

        // Assigning in place keeps the object the Track lambdas refer to, so the callbacks go on
        // working for the second request.
        result = {};
        // /loop redirects to itself forever, so only the redirect limit ends this request.
        get.Start(server.Url("/loop"));
        QTRY_VERIFY(result.ended);
        QCOMPARE(result.status, 302);  // given up after three redirects
    }

    // A head that never ends is refused at its bound, whatever the server keeps sending, and the
    // connection is closed at once.
    void endlessHeadStopsAtItsBound()
    {
        TCannedServer server;
        // The head stops inside a header line, and the endless 64 KiB runs of 'a' never complete
        // it.
        server.answer = [](const QByteArray &) { return QByteArray("HTTP/1.1 200 OK\r\nX-Long: "); };
        server.endless = QByteArray(64 * 1024, 'a');
        THttpGet get;
        TResult result;
        Track(get, result);
        get.Start(server.Url("/"));
        QTRY_VERIFY(result.ended);
        QCOMPARE(result.end, THttpGet::TEnd::Failed);
        // Status 0 shows OnHead never fired.
        QCOMPARE(result.status, 0);
        QVERIFY(get.ErrorString().contains("too large"));
    }

    // AuthorizationFor takes the challenge values, user, password and request URI, returns the
    // header value and writes the chosen realm into its last argument.
    void challengesAreAnswered()
    {
        QString realm;
        // Basic, with the realm of the challenge.
        QCOMPARE(AuthorizationFor({"Basic realm=\"cam\""}, "Aladdin", "open sesame", "/", realm),
                 QByteArray("Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="));
        QCOMPARE(realm, QStringLiteral("cam"));
        // Digest preferred over Basic, answered as in the example of RFC 2617 (the client nonce is ours).
        const QByteArray answer = AuthorizationFor(
            {"Basic realm=\"b\"", "Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", "
                                  "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", opaque=\"5ccc069c403ebaf9f0171e9517f40e41\""},
            "Mufasa", "Circle Of Life", "/dir/index.html", realm);
        QCOMPARE(realm, QStringLiteral("testrealm@host.com"));
        QVERIFY(answer.startsWith("Digest username=\"Mufasa\", realm=\"testrealm@host.com\", "));
        QVERIFY(answer.contains("uri=\"/dir/index.html\""));
        QVERIFY(answer.contains("opaque=\"5ccc069c403ebaf9f0171e9517f40e41\""));
        QVERIFY(answer.contains("qop=auth, nc=00000001, cnonce=\""));
        // The client nonce differs on each call, so it is cut out of the answer and built into the
        // expected hash.
        const QByteArray cnonce = answer.mid(answer.indexOf("cnonce=\"") + 8).split('"').first();
        // The response is the MD5 hex of six fields joined by colons: a fixed hex hash, nonce,
        // count, client nonce, qop and a second fixed hex hash.
        const QByteArray expected = QCryptographicHash::hash("939e7578ed9e3c518a452acee763bce9:"
                                                             "dcd98b7102dd2f0e8b11d0f600bfb0c093:00000001:" + cnonce
                                                                 + ":auth:39aff3a2bab6126f332b942af96d3366",
                                                             QCryptographicHash::Md5).toHex();
        QVERIFY2(answer.contains("response=\"" + expected + "\""), answer.constData());
        // A challenge nobody can answer.
        QVERIFY(AuthorizationFor({"Negotiate", "Digest realm=\"r\", nonce=\"n\", algorithm=SHA-512-256"}, "u", "p", "/", realm)
                    .isEmpty());
    }
};

// Needs only an event loop and sockets, with no widgets.
OSTRIVO_TEST_GUILESS_MAIN(TestHttpGet)
#include "tst_httpget.moc"

// ostrivo-camsim as a peer: what it serves, its credentials and its faults, seen from plain sockets and curl.
#include "capture/jpegdecoder.h"
#include "capture/mjpegparser.h"
#include "camsimprocess.h"
#include "capturetesthelpers.h"
#include "testmain.h"

#include <QStandardPaths>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Decodes with a new decoder and frame pool on every call, so nothing carries over from one
// picture to the next; it reports only whether decoding succeeded.
bool Decodes(QByteArrayView jpeg, QSize *size = nullptr)
{
    TJpegDecoder decoder;
    const auto pool = TFrameBufferPool::Create();
    QImage image;
    if (!decoder.Decode(jpeg, *pool, image))
        return false;
    // Size is written only after a successful decode, so callers should read it only when the
    // result is true.
    if (size)
        *size = image.size();
    return true;
}

} // namespace

// Each test starts its own TCamSim, so a fault or motion setting left by one test never reaches
// another.
class TestCamSim : public QObject
{
    Q_OBJECT

private slots:
    // Port 0 picks a free port and the line printed names it; a still scene is the same picture every time.
    void snapshotsOfStillAndMovingScene()
    {
        TCamSim camera;
        // Start takes command-line arguments for picture size and frame rate, and Port then
        // reports the port the simulator bound.
        QVERIFY(camera.Start({"--size", "320x240", "--fps", "25"}));
        QVERIFY(IsListening(camera.Port()));
        const THttpAnswer first = HttpGet(camera.Port(), "/snapshot.jpg");
        QCOMPARE(first.Status, 200);
        QVERIFY(first.Head.contains("Content-Type: image/jpeg"));
        QSize size;
        QVERIFY(Decodes(first.Body, &size));
        QCOMPARE(size, QSize(320, 240));
        // At 25 fps a 100 ms wait spans about two and a half frame periods, so an identical second
        // body shows that later still pictures match byte for byte.
        QTest::qWait(100);
        QCOMPARE(HttpGet(camera.Port(), "/snapshot.jpg").Body, first.Body);

        QVERIFY(camera.Control("motion=on"));
        QTest::qWait(100);
        const QByteArray moving = HttpGet(camera.Port(), "/snapshot.jpg").Body;
        QVERIFY(Decodes(moving));
        // With motion on, the same wait must give different bytes that still decode as a JPEG.
        QVERIFY(moving != first.Body);
        QVERIFY(camera.Control("motion=off"));
    }

    void streamToManyClientsAtOnce()
    {
        TCamSim camera;
        QVERIFY(camera.Start({"--size", "160x120", "--fps", "20"}));
        constexpr int Clients = 8;
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < Clients; ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            sockets.back()->connectToHost(QHostAddress::LocalHost, camera.Port());
            QVERIFY(sockets.back()->waitForConnected(2000));
            sockets.back()->write("GET /video.mjpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        }
        // One second at 20 fps is about 20 parts per client; asking for 10 leaves room for
        // start-up time and a busy machine.
        QTest::qWait(1000);
        for (auto &socket : sockets) {
            const QByteArray data = socket->readAll();
            // The headers end at the first blank line, and the multipart body starts 4 bytes after
            // it; that body is what the parser gets.
            const qsizetype end = data.indexOf("\r\n\r\n");
            QVERIFY(end > 0);
            const QByteArray head = data.left(end);
            QVERIFY(head.startsWith("HTTP/1.1 200"));
            const qsizetype at = head.indexOf("Content-Type: ");
            QVERIFY(at > 0);
            // The offset 14 skips the text "Content-Type: ", and splitting at '\r' keeps the value
            // only up to the end of that header line.
            const QByteArray contentType = head.mid(at + 14).split('\r').value(0);
            QVERIFY(contentType.startsWith("multipart/x-mixed-replace"));
            TMjpegParser parser(TMjpegParser::BoundaryFromContentType(contentType));
            int pictures = 0;
            // A part counts as a picture only if it decodes, so a part cut short at the moment of
            // reading adds nothing.
            parser.Feed(QByteArrayView(data).sliced(end + 4), [&](QByteArrayView part) {
                pictures += Decodes(part) ? 1 : 0;
            });
            QVERIFY2(pictures >= 10, qPrintable(QString::number(pictures)));
        }
    }

    void credentials_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        // The expected status is the HTTP code that curl prints, not a value the test computes.
        QTest::newRow("basic, right") << "basic" << "s3cret" << 200;
        QTest::newRow("basic, wrong") << "basic" << "guess" << 401;
        QTest::newRow("digest, right") << "digest" << "s3cret" << 200;
        QTest::newRow("digest, wrong") << "digest" << "guess" << 401;
    }

    // Checked with curl, a client that owes nothing to this program.
    void credentials()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, password);
        QFETCH(int, status);
        const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
        // A missing curl skips the test rather than failing it.
        if (curl.isEmpty())
            QSKIP("curl is not installed");
        TCamSim camera;
        QVERIFY(camera.Start({"--user", "admin", "--password", "s3cret", "--auth", scheme}));
        QProcess client;
        // With --write-out, curl prints only the status code, and the body goes to /dev/null; "--"
        // plus the scheme gives the --basic or --digest flag.
        client.start(curl, {QStringLiteral("--silent"), QStringLiteral("--output"), QStringLiteral("/dev/null"),
                            QStringLiteral("--write-out"), QStringLiteral("%{http_code}"), QStringLiteral("--") + scheme,
                            QStringLiteral("--user"), QStringLiteral("admin:") + password,
                            camera.Url(QStringLiteral("/snapshot.jpg"))});
        QVERIFY(client.waitForFinished(5000));
        QCOMPARE(client.readAllStandardOutput().toInt(), status);

        // HttpGet sends no credentials, so the stream path must refuse it with a challenge in the
        // configured scheme and realm.
        const THttpAnswer challenge = HttpGet(camera.Port(), "/video.mjpg");
        QCOMPARE(challenge.Status, 401);
        QVERIFY(challenge.Head.contains("WWW-Authenticate: " + QByteArray(scheme == "basic" ? "Basic" : "Digest")
                                        + " realm=\"ostrivo-camsim\""));
        // The control page needs no credentials.
        QVERIFY(camera.Control("motion=on"));
    }

    void faults()
    {
        TCamSim camera;
        QVERIFY(camera.Start({"--size", "160x120", "--fps", "25"}));

        // corrupt: good and broken pictures alternate.
        QVERIFY(camera.Control("fault=corrupt"));
        int good = 0, broken = 0;
        // Alternation over eight requests gives four of each; a lower bound of three still passes
        // when the sequence starts at a different point.
        for (int i = 0; i < 8; ++i)
            (Decodes(HttpGet(camera.Port(), "/snapshot.jpg").Body) ? good : broken) += 1;
        QVERIFY(good >= 3 && broken >= 3);

        // hang: read, never answered; the control page still works.
        QVERIFY(camera.Control("fault=hang"));
        // Status 0 is what the hang fault is expected to produce: the request is never answered.
        QCOMPARE(HttpGet(camera.Port(), "/snapshot.jpg", 500).Status, 0);
        // Clearing the fault through the control page must bring snapshots back to 200.
        QVERIFY(camera.Control("fault=none"));
        QCOMPARE(HttpGet(camera.Port(), "/snapshot.jpg").Status, 200);

        // drop: an open stream is closed.
        QTcpSocket stream;
        stream.connectToHost(QHostAddress::LocalHost, camera.Port());
        QVERIFY(stream.waitForConnected(2000));
        stream.write("GET /video.mjpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        // Waiting for the first data ensures the stream is running before the drop fault is set.
        QVERIFY(stream.waitForReadyRead(2000));
        QVERIFY(camera.Control("fault=drop"));
        // The close arrives asynchronously, so the socket state is polled for up to 2 s.
        QTRY_COMPARE_WITH_TIMEOUT(stream.state(), QAbstractSocket::UnconnectedState, 2000);
        // While drop is still set, a new snapshot request gets no answer either.
        QCOMPARE(HttpGet(camera.Port(), "/snapshot.jpg").Status, 0);
    }
};

OSTRIVO_TEST_GUILESS_MAIN(TestCamSim)
#include "tst_camsim.moc"

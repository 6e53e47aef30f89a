/*
 * Tests the multipart MJPEG parser by feeding it byte streams and collecting every picture it
 * passes to the callback. The helpers build "--frame" parts, with or without Content-Length, and
 * feed streams either whole or sliced into fixed-size chunks. initTestCase loads a recorded ffmpeg
 * body once and keeps the size and hash of its 18 pictures, and every chunked run of that body
 * must match them. The other cases check boundary extraction from Content-Type, framings sent by
 * real cameras, wrong Content-Length values, and that buffered memory stays bounded for endless
 * parts and boundary-free junk.
 */
#include "capture/mjpegparser.h"
#include "testpaths.h"
#include "testmain.h"

#include <QFile>
#include <QtTest>

namespace {

// Identifies a picture by its size and qHash, so the thousands of chunked runs compare two numbers
// per picture instead of keeping the picture bytes.
struct TPart
{
    qsizetype Size = 0;
    size_t Hash = 0;
    bool operator==(const TPart &o) const { return Size == o.Size && Hash == o.Hash; }
};

// Feeds body in slices of chunk bytes, with the last slice shorter: a 10-byte body with chunk 4
// gives slices at 0..3, 4..7 and 8..9. The caller must zero *maxBuffered first, because the
// largest BufferedBytes seen after each Feed is compared with its current value.
QList<TPart> ParseInChunks(const QByteArray &body, qsizetype chunk, QByteArrayView boundary,
                           qsizetype *maxBuffered = nullptr)
{
    TMjpegParser parser(boundary);
    QList<TPart> parts;
    for (qsizetype at = 0; at < body.size(); at += chunk) {
        parser.Feed(QByteArrayView(body).sliced(at, std::min(chunk, body.size() - at)),
                    [&](QByteArrayView part) { parts.append({part.size(), qHash(part)}); });
        if (maxBuffered)
            *maxBuffered = std::max(*maxBuffered, parser.BufferedBytes());
    }
    return parts;
}

// Feeds the whole body in one call and copies each part out with toByteArray, so the list owns its
// bytes. The default boundary matches the recorded ffmpeg body.
QList<QByteArray> ParseWhole(const QByteArray &body, QByteArrayView boundary = "ffmpeg")
{
    TMjpegParser parser(boundary);
    QList<QByteArray> parts;
    parser.Feed(body, [&](QByteArrayView part) { parts.append(part.toByteArray()); });
    return parts;
}

// Builds a picture of exactly size bytes: the two-byte start marker, size - 4 fill bytes, then the
// two-byte end marker. The default of 300 matches the "Content-Length: 300" headers written by
// hand below, and size must be at least 4.
QByteArray Jpeg(char fill, int size = 300)
{
    return QByteArray("\xFF\xD8") + QByteArray(size - 4, fill) + QByteArray("\xFF\xD9");
}

// One part under boundary "frame": the boundary line, header lines (each ending in CRLF), an empty
// line, the body, and the CRLF that must come before the next boundary line.
QByteArray Part(const QByteArray &body, const QByteArray &headers = "Content-Type: image/jpeg\r\n")
{
    return "--frame\r\n" + headers + "\r\n" + body + "\r\n";
}

// Adds a Content-Length equal to the body size, for example 300 for Jpeg().
QByteArray WithLength(const QByteArray &body)
{
    return Part(body, "Content-Type: image/jpeg\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n");
}

} // namespace

class TestMjpegParser : public QObject
{
    Q_OBJECT

    QByteArray m_ffmpeg;
    // Filled by initTestCase; the two tests on m_ffmpeg compare against it.
    QList<TPart> m_reference;

private slots:
    void initTestCase()
    {
        QFile file(TestDataFile(QStringLiteral("ffmpeg-mpjpeg-body.bin")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_ffmpeg = file.readAll();
        // 19 parts, the last one cut off by the end of the capture: 18 whole pictures.
        const QList<QByteArray> parts = ParseWhole(m_ffmpeg);
        // The 19th part is unfinished at the end of the capture, so only 18 pictures are reported.
        QCOMPARE(parts.size(), 18);
        for (const QByteArray &part : parts) {
            QVERIFY(part.startsWith("\xFF\xD8"));
            QVERIFY(part.endsWith("\xFF\xD9"));
            m_reference.append({part.size(), qHash(part)});
        }
    }

    // The real stream of ffmpeg's server split at every read size up to more than a whole part (its parts
    // are at most about 21 kB), then in growing steps up to the whole body, gives the same pictures.
    void ffmpegBodyInChunksOfEverySize()
    {
        QList<qsizetype> sizes;
        for (qsizetype n = 1; n <= 24 * 1024; ++n)
            sizes.append(n);
        // Beyond 24 KiB each size grows by about 5% plus 7; for example 24577 * 21 / 20 + 7 gives
        // 25812.
        for (qsizetype n = 24 * 1024 + 1; n <= m_ffmpeg.size(); n = n * 21 / 20 + 7)
            sizes.append(n);
        // The growing sequence rarely lands exactly on the body size, so the whole body is added
        // as a single chunk.
        sizes.append(m_ffmpeg.size());
        for (qsizetype chunk : sizes) {
            qsizetype maxBuffered = 0;
            const QList<TPart> parts = ParseInChunks(m_ffmpeg, chunk, "ffmpeg", &maxBuffered);
            // Compared by hand instead of with QCOMPARE, so that a failure message names the chunk
            // size.
            if (parts != m_reference)
                QFAIL(qPrintable(QStringLiteral("chunk size %1: %2 parts").arg(chunk).arg(parts.size())));
            // Never more than one picture (about 21 kB here) plus the chunk in hand is kept.
            QVERIFY2(maxBuffered <= 64 * 1024 + chunk, qPrintable(QString::number(chunk)));
        }
    }

    // Without Content-Length every picture runs to the next boundary line: same pictures, in any chunking.
    void ffmpegBodyWithoutContentLength()
    {
        QByteArray body = m_ffmpeg;
        static const QRegularExpression length(QStringLiteral("Content-length: \\d+\r\n"));
        // The Latin-1 round trip maps each byte to one character and back, so the binary picture
        // bytes come through the regex removal unchanged.
        body = QString::fromLatin1(body).remove(length).toLatin1();
        // Fails if the case-sensitive pattern removed no header, which would make this test the
        // same as the previous one.
        QVERIFY(body.size() < m_ffmpeg.size());
        // The 18th picture ends at the 19th boundary line; the cut-off 19th part never ends.
        for (qsizetype chunk : {1, 2, 3, 7, 64, 1000, 4096, 65536, int(body.size())}) {
            const QList<TPart> parts = ParseInChunks(body, chunk, "ffmpeg");
            QCOMPARE(parts, m_reference);
        }
    }

    // The rows cover an unquoted boundary, a quoted one with a space, case-insensitive names among
    // other parameters, leading dashes kept as written, and a missing boundary that gives an empty
    // QByteArray.
    void boundaryFromContentType_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("boundary");
        QTest::newRow("plain") << QByteArray("multipart/x-mixed-replace;boundary=ffmpeg") << QByteArray("ffmpeg");
        QTest::newRow("quoted, spaced") << QByteArray("multipart/x-mixed-replace; boundary=\"my frame\"")
                                        << QByteArray("my frame");
        QTest::newRow("letter case, more params")
            << QByteArray("Multipart/X-Mixed-Replace; charset=x; BOUNDARY=--myboundary ; q=1")
            << QByteArray("--myboundary");
        QTest::newRow("none") << QByteArray("multipart/x-mixed-replace") << QByteArray();
    }

    void boundaryFromContentType()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, boundary);
        QCOMPARE(TMjpegParser::BoundaryFromContentType(contentType), boundary);
    }

    // What real cameras send besides the textbook: every stream must give pictures a, b, c in order.
    void framingVariants_data()
    {
        QTest::addColumn<QByteArray>("declared");
        QTest::addColumn<QByteArray>("stream");
        // The three pictures differ only in their fill byte, so the order of the result is checked
        // as well.
        const QByteArray a = Jpeg('a'), b = Jpeg('b'), c = Jpeg('c');
        QTest::newRow("textbook") << QByteArray("frame") << WithLength(a) + WithLength(b) + WithLength(c)
                                                             + "--frame--\r\n";
        QTest::newRow("declared with dashes") << QByteArray("--frame") << WithLength(a) + WithLength(b) + WithLength(c);
        QTest::newRow("quoted declaration") << QByteArray("\"frame\"") << WithLength(a) + WithLength(b) + WithLength(c);
        // mid(2) drops the leading "--", so the stream holds four dashes before "frame" in the
        // first two parts and two dashes before the last.
        QTest::newRow("four dashes in the body")
            << QByteArray("frame") << "----" + WithLength(a).mid(2) + "----" + WithLength(b).mid(2) + "--" + WithLength(c).mid(2);
        QTest::newRow("header letter case")
            << QByteArray("frame")
            << Part(a, "CONTENT-LENGTH: 300\r\n") + Part(b, "content-length:300\r\n") + Part(c, "Content-length : 300\r\n");
        QTest::newRow("no content length") << QByteArray("frame") << Part(a) + Part(b) + Part(c) + "--frame\r\n";
        QTest::newRow("bare LF line ends")
            << QByteArray("frame")
            << QByteArray("--frame\nContent-Type: image/jpeg\n\n") + a + "\n--frame\n\n" + b + "\n--frame\n\n" + c
                   + "\n--frame--\n";
        // "--fram" and "-- frame" are near misses, and the expected result shows that neither
        // starts a part.
        QTest::newRow("junk before the first part")
            << QByteArray("frame") << QByteArray("HTTP junk\r\n--fram\r\n-- frame\r\n") + WithLength(a) + WithLength(b) + WithLength(c);
        QTest::newRow("closing boundary, then more") << QByteArray("frame")
                                                     << WithLength(a) + "--frame--\r\n" + WithLength(b) + WithLength(c);
        // A boundary line followed directly by another boundary line gives no picture.
        QTest::newRow("empty part") << QByteArray("frame") << WithLength(a) + "--frame\r\n" + WithLength(b) + WithLength(c);
        QTest::newRow("declared boundary never used")
            << QByteArray("declared") << QByteArray("junk\r\n--x\r\nX: y\r\n") + WithLength(a) + Part(b) + WithLength(c);
        // With no declared boundary, Part(b) and Part(c) have no length and end only at a
        // following boundary line, which is why the stream ends with one.
        QTest::newRow("boundary learnt from the stream") << QByteArray() << WithLength(a) + Part(b) + Part(c) + "--frame\r\n";
        // "--frameX" shares the token as a prefix but, as the expected list shows, it neither ends
        // a nor starts a part.
        QTest::newRow("token prefix is not a boundary")
            << QByteArray("frame") << WithLength(a) + "--frameX\r\n" + WithLength(b) + WithLength(c);
        QTest::newRow("no empty line before the picture")
            << QByteArray("frame") << WithLength(a) + "--frame\r\nContent-Length: 300\r\n" + b + "\r\n" + WithLength(c);
        // A 20000-byte header line with no empty line after it must not stop b and c from coming
        // through.
        QTest::newRow("garbage header block")
            << QByteArray("frame") << WithLength(a) + "--frame\r\n" + QByteArray(20000, 'h') + "\r\n" + WithLength(b) + WithLength(c);
        // The part claiming 99999999999 bytes yields nothing, because picture x is not in the
        // expected list.
        QTest::newRow("absurd content length")
            << QByteArray("frame") << WithLength(a) + Part(Jpeg('x'), "Content-Length: 99999999999\r\n") + WithLength(b) + WithLength(c);
    }

    // Each stream is parsed whole and then in chunks of 1, 5 and 17 bytes, so boundary lines and
    // headers get split at many positions.
    void framingVariants()
    {
        QFETCH(QByteArray, declared);
        QFETCH(QByteArray, stream);
        const QList<QByteArray> expected{Jpeg('a'), Jpeg('b'), Jpeg('c')};
        QCOMPARE(ParseWhole(stream, declared), expected);
        for (qsizetype chunk : {1, 5, 17}) {
            QList<QByteArray> parts;
            TMjpegParser parser(declared);
            for (qsizetype at = 0; at < stream.size(); at += chunk)
                parser.Feed(QByteArrayView(stream).sliced(at, std::min(chunk, stream.size() - at)),
                            [&](QByteArrayView p) { parts.append(p.toByteArray()); });
            QCOMPARE(parts, expected);
        }
    }

    // A Content-Length that is too long ends at the boundary line inside it; one that is too short cuts the
    // picture (the decoder refuses it) and the stream goes on at the next boundary line.
    void wrongContentLength()
    {
        const QByteArray x = Jpeg('x');
        // 900 is longer than the 300-byte picture, so the picture ends at the boundary line inside
        // the claimed range. With 100, only the first 100 bytes are delivered and the rest is
        // skipped until the next boundary line.
        const QByteArray stream = Part(x, "Content-Length: 900\r\n") + Part(x, "Content-Length: 100\r\n")
                                  + WithLength(Jpeg('b'));
        for (qsizetype chunk : {1, 3, 4096}) {
            QList<QByteArray> parts;
            TMjpegParser parser("frame");
            for (qsizetype at = 0; at < stream.size(); at += chunk)
                parser.Feed(QByteArrayView(stream).sliced(at, std::min(chunk, stream.size() - at)),
                            [&](QByteArrayView p) { parts.append(p.toByteArray()); });
            // The extra parentheses stop the commas inside the braced list from splitting the
            // macro arguments.
            QCOMPARE(parts, (QList<QByteArray>{x, x.left(100), Jpeg('b')}));
        }
    }

    // A part without Content-Length that never ends is dropped at the size limit; memory stays bounded and
    // the next part comes through.
    void endlessPartIsDroppedAndMemoryStaysBounded()
    {
        TMjpegParser parser("frame");
        QList<QByteArray> parts;
        const auto collect = [&](QByteArrayView p) { parts.append(p.toByteArray()); };
        // Opens a part without Content-Length and starts a picture that the filler below never
        // ends.
        parser.Feed("--frame\r\nContent-Type: image/jpeg\r\n\r\n\xFF\xD8", collect);
        const QByteArray filler(1024 * 1024, 'z');
        qsizetype maxBuffered = 0;
        // 40 MiB of filler in total, far more than one part may hold.
        for (int i = 0; i < 40; ++i) {
            parser.Feed(filler, collect);
            maxBuffered = std::max(maxBuffered, parser.BufferedBytes());
        }
        // The buffer may hold at most the part limit plus the chunk in hand, with 1 KiB of slack.
        QVERIFY(maxBuffered <= TMjpegParser::MaxPartSize + filler.size() + 1024);
        QVERIFY(parser.BufferedBytes() < 1024 * 1024);
        QCOMPARE(parser.DroppedParts(), 1);
        // The leading CRLF puts the boundary line at the start of a line.
        parser.Feed("\r\n" + WithLength(Jpeg('a')), collect);
        QCOMPARE(parts, QList<QByteArray>{Jpeg('a')});
    }

    // Data that never holds a boundary is not kept.
    void junkWithoutBoundaryIsNotKept()
    {
        // Tested with a declared boundary and with an empty one that would have to be learnt from
        // the stream.
        for (QByteArrayView boundary : {QByteArrayView("frame"), QByteArrayView()}) {
            TMjpegParser parser(boundary);
            int count = 0;
            for (int i = 0; i < 100; ++i)
                parser.Feed(QByteArray(100000, char('A' + i % 20)), [&](QByteArrayView) { ++count; });
            QCOMPARE(count, 0);
            QVERIFY(parser.BufferedBytes() < 1024);
        }
    }
};

OSTRIVO_TEST_GUILESS_MAIN(TestMjpegParser)
#include "tst_mjpegparser.moc"

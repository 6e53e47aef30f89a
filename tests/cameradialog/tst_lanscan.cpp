// "Scan Local Network..." with the camera simulator announcing itself on loopback: the catalogue match,
// the chooser, applying the choice, restarting a scan, and the two messages. Also the address and name
// rules the scan and the refresh share.
#include "chooseranswer.h"
#include "scriptedprompts.h"
#include "upnptesthelpers.h"
#include "cameradialog/chouseipcam.h"
#include "cameradialog/founddevice.h"
#include "cameradialog/lanscan.h"
#include "core/prompts.h"
#include "testmain.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>

namespace {

// THost stands in for the dialog. It serves a catalogue of brands and their models by index and
// records each camera the scan applies, in order.
class THost : public ILanScanHost
{
public:
    QList<std::pair<QString, QStringList>> Catalogue;
    QList<TFoundIPCam> Applied;

    int CatalogueCount() const override { return int(Catalogue.size()); }
    // CatalogueBrand and CatalogueModels index the list without bounds checks, so the scan must
    // keep index below CatalogueCount.
    QString CatalogueBrand(int index) const override { return Catalogue[index].first; }
    QStringList CatalogueModels(int index) const override { return Catalogue[index].second; }
    void ApplyFoundCamera(const TFoundIPCam &camera) override { Applied << camera; }
};

// RowOf gives -1 when the line is not offered, the same answer that the cancelling choosers
// return.
int RowOf(const QStringList &lines, const QString &line) { return int(lines.indexOf(line)); }

// MessagesWith matches NotFound as a prefix, so text appended after it still counts.
const QString NotFound = QStringLiteral("IP Cameras not found. If you connected the camera recently, please run "
                                        "scanning again after 1 minute. Otherwise specify brand, model and IP "
                                        "address manually.");

} // namespace

class TestLanScan : public QObject
{
    Q_OBJECT

    THost m_host;

    // Only Message prompts are counted; other calls in the log, such as Ask or OpenUrl, are
    // skipped even when their text matches.
    static int MessagesWith(const TScriptedPrompts &prompts, const QString &text)
    {
        int count = 0;
        for (const auto &entry : prompts.log)
            count += entry.call == "Message" && entry.text.startsWith(text);
        return count;
    }

private slots:
    void init()
    {
        // Resetting m_host drops the cameras applied in the previous test. The catalogue is then
        // rebuilt with two brands, and Ostrivo has two models.
        m_host = THost();
        m_host.Catalogue = {{"Acme", {"DomeCam"}}, {"Ostrivo", {"Camera Simulator", "Camera Simulator (JPEG snapshots)"}}};
    }

    void addressFromTheModelURL()
    {
        QCOMPARE(FoundDeviceAddress("http://192.168.1.20/"), QString("192.168.1.20"));
        QCOMPARE(FoundDeviceAddress("http://192.168.1.20:8080/"), QString("192.168.1.20:8080"));
        QCOMPARE(FoundDeviceAddress("http://10.0.0.5/cam/index.html"), QString("10.0.0.5camindex.html"));
        QCOMPARE(FoundDeviceAddress("HTTP://10.0.0.5/"), QString("HTTP:10.0.0.5")); // case-sensitive removal
        QCOMPARE(FoundDeviceAddress("https://10.0.0.5/"), QString("https:10.0.0.5"));
        QCOMPARE(FoundDeviceAddress(""), QString(""));

        // Accepted forms are dotted addresses, host names with or without a port, bracketed IPv6
        // with a port, and bare IPv6.
        for (const char *address : {"192.168.1.20", "cam-1.example.org:8080", "localhost", "[fe80::1]:80", "::1"})
            QVERIFY2(PlausibleHostAddress(address), address);
        // Rejected are empty text, leftover scheme text, blanks, shell characters, a port above
        // 65535, an unclosed bracket, a leading hyphen and an empty label.
        for (const char *address : {"", "HTTP:10.0.0.5", "a b", "cam;rm", "host:123456", "[::1", "-x.org", "x..org"})
            QVERIFY2(!PlausibleHostAddress(address), address);
        // A 256-character name is rejected for its length alone, though every character in it is
        // allowed.
        QVERIFY(!PlausibleHostAddress(QString(256, 'a')));
    }

    void catalogueNamesIgnoreBlanksControlsAndAsciiCase()
    {
        // Names are compared after trimming leading and trailing blanks and control characters,
        // with case folded for ASCII letters only.
        QVERIFY(SameCatalogueName("  OSTRIVO \t", "Ostrivo"));
        QVERIFY(SameCatalogueName("\r\nCamera simulator\x01", " camera SIMULATOR "));
        QVERIFY(SameCatalogueName("", "   "));
        QVERIFY(!SameCatalogueName("Ostrivo Cam", "Ostrivo"));
        QVERIFY(!SameCatalogueName("Ostr ivo", "Ostrivo")); // inner blanks count
        // Ä and ä differ because non-ASCII letters keep their case. The next line matches because
        // its Ä is the same on both sides and only xis changes case.
        QVERIFY(!SameCatalogueName(QString::fromUtf8("KAMERA\u00C4"), QString::fromUtf8("kamera\u00E4"))); // ASCII only
        QVERIFY(SameCatalogueName(QString::fromUtf8("\u00C4xis"), QString::fromUtf8("\u00C4XIS")));
    }

    void theSimulatorIsListedAndChoosingItFillsTheDialog()
    {
        TCamSim camsim;
        const QString udn = FreshUniqueDeviceName();
        QVERIFY(StartUPnPCamSim(camsim, udn));
        TLanCameraScan scan(m_host);
        // The chooser picks the simulator's line by its text, so any extra lines could not shift
        // the row chosen.
        TChooserAnswer answer([](const QStringList &lines) {
            return RowOf(lines, "Ostrivo Camera Simulator (IP: 127.0.0.1)");
        });
        TScriptedPrompts prompts;
        scan.ScanLocalNetwork();
        // The busy cursor is set as soon as the scan starts. It must be off while the chooser is
        // shown and gone by the end.
        QVERIFY(QGuiApplication::overrideCursor() != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(answer.Shown.size(), 1, 8000);
        QCOMPARE(answer.Shown[0], QStringList{"Ostrivo Camera Simulator (IP: 127.0.0.1)"});
        QCOMPARE(answer.Title, QString("Choose IP Camera"));
        QVERIFY(answer.FirstSelected);
        QVERIFY(!answer.BusyWhileShown);
        QTRY_COMPARE(m_host.Applied.size(), 1);
        QCOMPARE(m_host.Applied[0].Brand, QString("Ostrivo"));
        QCOMPARE(m_host.Applied[0].Model, QString("Camera Simulator"));
        QCOMPARE(m_host.Applied[0].IP, QString("127.0.0.1"));
        // The applied camera carries the device name the simulator announced, which is new for
        // each test.
        QCOMPARE(m_host.Applied[0].UniqueDeviceName, udn);
        QVERIFY(prompts.log.isEmpty());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void aManufacturerInOtherCaseAndBlanksIsFoundOncePerCatalogueEntry()
    {
        TCamSim camsim;
        const QString udn = FreshUniqueDeviceName();
        QVERIFY(StartUPnPCamSim(camsim, udn, {"--manufacturer", "  oSTRIVO\t", "--model-url", "http://127.0.0.1:8081/"}));
        // A second catalogue entry with the same brand adds a second line in that entry's own
        // spelling: a maker matches once per catalogue entry.
        m_host.Catalogue.append(std::pair<QString, QStringList>("OSTRIVO", {"camera simulator"})); // a brand listed twice
        TLanCameraScan scan(m_host);
        TChooserAnswer answer([](const QStringList &) { return -1; });
        scan.ScanLocalNetwork();
        QTRY_COMPARE_WITH_TIMEOUT(answer.Shown.size(), 1, 8000);
        QCOMPARE(answer.Shown[0], QStringList({"Ostrivo Camera Simulator (IP: 127.0.0.1:8081)",
                                               "OSTRIVO camera simulator (IP: 127.0.0.1:8081)"}));
        // Cancel changes nothing in the dialog; the found cameras stay until the next scan.
        QTest::qWait(100);
        QVERIFY(m_host.Applied.isEmpty());
        // The found lists hold one item per offered line, so the same device name appears twice.
        QCOMPARE(scan.FoundUniqueDeviceNames, QStringList({udn, udn}));
        QCOMPARE(scan.FoundIPCamModels, QStringList({"Camera Simulator", "camera simulator"}));
    }

    void aSecondScanCancelsTheFirst()
    {
        TCamSim camsim;
        const QString udn = FreshUniqueDeviceName();
        QVERIFY(StartUPnPCamSim(camsim, udn));
        TLanCameraScan scan(m_host);
        TChooserAnswer answer([](const QStringList &) { return 0; });
        scan.ScanLocalNetwork();
        // The first search is given time to find the camera before the second call, which clears
        // the found list at once.
        QTRY_COMPARE_WITH_TIMEOUT(scan.FoundUniqueDeviceNames.size(), 1, 5000); // the first search found it
        scan.ScanLocalNetwork();
        QVERIFY(scan.FoundUniqueDeviceNames.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(answer.Shown.size(), 1, 8000);
        QCOMPARE(answer.Shown[0], QStringList{"Ostrivo Camera Simulator (IP: 127.0.0.1)"});
        // 1.5 seconds more passes without a second chooser or a second applied camera.
        QTest::qWait(1500); // the first search's completion never comes
        QCOMPARE(answer.Shown.size(), 1);
        QCOMPARE(m_host.Applied.size(), 1);
        QCOMPARE(m_host.Applied[0].UniqueDeviceName, udn);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void noCatalogueMatchSaysNotFound()
    {
        TCamSim camsim;
        // Only outer blanks are ignored, so "Ostrivo Labs" matches no catalogue brand: the device
        // is found but not offered.
        QVERIFY(StartUPnPCamSim(camsim, FreshUniqueDeviceName(), {"--manufacturer", "Ostrivo Labs"}));
        TLanCameraScan scan(m_host);
        TChooserAnswer answer([](const QStringList &) { return 0; });
        TScriptedPrompts prompts;
        scan.ScanLocalNetwork();
        QTRY_COMPARE_WITH_TIMEOUT(MessagesWith(prompts, NotFound), 1, 8000);
        QCOMPARE(prompts.log.size(), 1);
        QVERIFY(answer.Shown.isEmpty());
        QVERIFY(m_host.Applied.isEmpty());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void aSearchThatCannotStartSaysSearchFailed()
    {
        // A nonexistent interface stops the search from starting. The variable is set back to lo
        // right after the call so that later tests search on loopback.
        qputenv("OSTRIVO_UPNP_INTERFACE", "ostrivo-none0");
        TLanCameraScan scan(m_host);
        TScriptedPrompts prompts;
        scan.ScanLocalNetwork();
        qputenv("OSTRIVO_UPNP_INTERFACE", "lo");
        // The failure is reported inside ScanLocalNetwork itself, as one message made of "Search
        // failed. " followed by the finder's error text, which names the interface.
        QCOMPARE(prompts.log.size(), 1);
        QCOMPARE(prompts.log[0].text, "Search failed. " + scan.Finder().ErrMsg());
        QVERIFY2(scan.Finder().ErrMsg().contains("ostrivo-none0"), qPrintable(scan.Finder().ErrMsg()));
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }
};

OSTRIVO_TEST_MAIN(TestLanScan)
#include "tst_lanscan.moc"

// The composition root: start-up refuses a root with a piece missing and names every missing piece; a
// complete root starts. The picture buffers it hands out outlive it.
#include "capture/captureservices.h"
#include "runtime/runtimeservices.h"
#include "runtime/siren.h"

#include "monitorfixture.h"
#include "recordingwindowsink.h"
#include "scriptedprompts.h"
#include "testmain.h"

#include <QtTest>

namespace {

struct TNoMail : IMailService
{
    void ReleaseMailComponents() override {}
};
struct TNoSearch : ILocalNetworkSearch
{
    void FindAndUPdateIPsOfCamerasInLAN() override {}
};
struct TNoPlacer : ICameraViewPlacer
{
    bool PlaceCameraView(QWidget *, int, int) override { return false; }
};
struct TSilentPlayer : ISirenPlayer
{
    void SetPlayerFileName(const QString &) override {}
    void SetAudioVolume(int) override {}
    void OpenPlayer() override {}
    void RunPlayer() override {}
    void Stop() override {}
    void ClosePlayer() override {}
    bool IsPlaying() const override { return false; }
};

} // namespace

class TestCompositionRoot : public QObject
{
    Q_OBJECT
private slots:
    void startUpRefusesARootWithAPieceMissing()
    {
        TRuntimeFixture root(At(2024, 5, 1, 12, 0)); // the camera control and the runtime window installed
        TScriptedPrompts prompts;
        TRecordingWindowSink sink;
        TNoPlacer placer;
        TSilentPlayer player;
        QVERIFY(root.services.RefuseIfIncomplete());
        QCOMPARE(root.services.Missing(), QStringList({"alert senders", "mail service", "local network search",
                                                       "siren player", "camera view placer"}));
        QCOMPARE(prompts.log.size(), 1);
        QCOMPARE(prompts.log[0].kind, TPromptKind::Error);
        QVERIFY2(prompts.log[0].text.contains("mail service"), qPrintable(prompts.log[0].text));

        root.services.AlertSenders = std::make_unique<TCountingAlertSenders>();
        root.services.Mail = std::make_unique<TNoMail>();
        root.services.LocalNetworkSearch = std::make_unique<TNoSearch>();
        root.services.ViewPlacer = &placer;
        root.services.SirenPlayer = &player;
        QCOMPARE(root.services.Missing(), QStringList());
        QVERIFY(!root.services.RefuseIfIncomplete());
        QCOMPARE(prompts.log.size(), 1);
    }

    // A frame a capture thread still holds when the program ends keeps its buffer, and the pool goes with it.
    void picturesOutliveTheRoot()
    {
        QImage frame;
        {
            TRuntimeServices services;
            frame = services.Capture->Frames->Take(QSize(32, 24));
            frame.fill(Qt::red);
        }
        QCOMPARE(frame.pixelColor(1, 1), QColor(Qt::red));
    }
};

OSTRIVO_TEST_MAIN(TestCompositionRoot)
#include "tst_compositionroot.moc"

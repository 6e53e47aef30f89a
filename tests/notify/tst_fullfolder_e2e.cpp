// The real program, headless, with an output folder a few busy days have filled: 100 000 files, among them
// tens of thousands of each camera's own snapshots. Three cameras on the camera simulator alert at once,
// with snapshots attached to their alert emails. Each email arrives with the snapshots taken since its
// alarm, and the user-interface thread never stands still for more than 50 ms (the program's own figure,
// less the time it waited for a processor on a loaded machine).
#include "camsimprocess.h"
#include "mailpeers.h"
#include "processoutput.h"
#include "programconfig.h"
#include "programprocess.h"
#include "sandboxhome.h"
#include "testpaths.h"
#include "testmain.h"

#include <QJsonArray>

namespace {

const QStringList Titles = {QStringLiteral("Porch"), QStringLiteral("Yard"), QStringLiteral("Gate")};
constexpr int FilesInFolder = 100000;

// Empty files: what the folder holds matters here, not what is in them.
bool FillFolder(const QString &folder)
{
    QStringList prefixes = Titles;
    prefixes << QStringLiteral("Elsewhere");
    for (int i = 0; i < FilesInFolder; ++i) {
        QFile file(QStringLiteral("%1/%2_%3.jpg").arg(folder, prefixes[i % prefixes.size()]).arg(i / 4, 6, 10, QChar('0')));
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

} // namespace

class TestFullFolderEndToEnd : public QObject
{
    Q_OBJECT

    TCamSim m_camsim;
    TSmtpServer m_smtp;
    QProcess m_program;

private slots:
    void cleanup()
    {
        StopProcess(m_program);
        m_camsim.Stop();
    }

    void alarmsWithAFullFolderDoNotStallTheWindow()
    {
        QVERIFY(m_camsim.Start({"--fps", "10"}));
        QVERIFY(m_smtp.Start());
        const QString home = SandboxHome() + "/fullfolder";
        QDir(home).removeRecursively();
        const QString data = home + "/.local/share/Ostrivo";
        const QString output = home + "/recordings";
        QVERIFY(QDir().mkpath(data) && QDir().mkpath(output));
        QVERIFY(FillFolder(output));
        BeginProgramConfiguration(data, output);
        for (const QString &title : Titles) {
            TCamera &camera = AddSimulatorCamera(title, m_camsim.Port());
            UseLocalMail(camera, m_smtp.Port(), title.toLower() + "@example.org");
            camera.notification_AttachSnapshotsToEmail = true;
            camera.recording_TakeSnapshots = true;
            camera.recording_TakeSnapshotsInterval_sec = 1;
            camera.recording_DurationOfSnapshots_sec = 3;
        }
        QVERIFY(SaveProgramConfiguration());

        QProcessEnvironment env = SandboxedProgramEnvironment(home);
        env.insert("QT_LOGGING_RULES", "ostrivo.stats.info=true");
        QVERIFY(StartHiddenProgram(m_program, env));
        TOutput log{m_program, QProcess::StandardError, {}};
        QVERIFY2(log.WaitFor("Ostrivo is started and configured", 15000), log.text.constData());
        for (const QString &title : Titles)
            QVERIFY2(log.WaitFor("Monitoring is started on camera " + title.toUtf8(), 10000), log.text.constData());
        // The pictures come, the detectors learn the still scene, the survey of the folder is over.
        static const QRegularExpression analysed(QStringLiteral("frames analysed=(\\d+)"));
        const auto framesAnalysed = [&] {
            int last = 0;
            for (auto it = analysed.globalMatch(QString::fromUtf8(log.Read())); it.hasNext();)
                last = it.next().captured(1).toInt();
            return last;
        };
        QTRY_VERIFY_WITH_TIMEOUT(framesAnalysed() > 60, 15000);
        const qsizetype alarmsFrom = log.Read().size();

        QVERIFY(m_camsim.SetMotion(true));
        QVERIFY2(m_smtp.WaitForMessages(3, 30000), log.Read().right(3000).constData());
        QVERIFY(m_camsim.SetMotion(false));
        QTest::qWait(1500); // two more figures lines
        const QByteArray during = log.Read().mid(alarmsFrom);

        QStringList recipients;
        for (const QString &message : m_smtp.Messages().mid(0, 3)) {
            const QJsonObject mail = MailInfo(message);
            QCOMPARE(mail["subject"].toString(), QString("ALERT from Ostrivo"));
            const QJsonArray parts = mail["parts"].toArray();
            // The snapshots of the alarm, none of the 100 000 that were there before.
            QVERIFY2(parts.size() >= 2 && parts.size() <= 5, QJsonDocument(mail).toJson().constData());
            const QString title = parts[0]["filename"].toString().section('_', 0, 0);
            QVERIFY2(parts[0]["filename"].toString().section('_', 1).section('.', 0, 0).toInt() >= FilesInFolder / 4,
                     qPrintable(parts[0]["filename"].toString()));
            recipients << title;
        }
        recipients.sort();
        QCOMPARE(recipients, (QStringList{"Gate", "Porch", "Yard"}));

        int longest = -1, lines = 0;
        static const QRegularExpression figure(QStringLiteral("stall_ms=(\\d+) busy_ms=(\\d+)"));
        for (auto it = figure.globalMatch(QString::fromUtf8(during)); it.hasNext(); ++lines)
            longest = std::max(longest, it.next().captured(2).toInt());
        qInfo("longest user-interface stall over %d seconds of alarms: %d ms", lines, longest);
        QVERIFY2(lines >= 3, during.constData());
        QVERIFY2(longest < 50, qPrintable(QString::number(longest)));
        QVERIFY(!during.contains("ERROR"));
    }
};

OSTRIVO_TEST_MAIN(TestFullFolderEndToEnd)
#include "tst_fullfolder_e2e.moc"

// The message log, error reporting, alarm balloons and the fixed-format date helpers.
#include "core/clock.h"
#include "core/log.h"
#include "core/main.h"
#include "core/prompts.h"
#include "core/translation.h"
#include "core/windowsink.h"
#include "core/services.h"
#include "scriptedprompts.h"
#include "recordingwindowsink.h"
#include "manualclock.h"
#include "testmain.h"

#include <QtTest>

namespace {

// One message as the test handler received it: logging category, severity and the formatted text.
struct TCapturedMessage
{
    QString category;
    QtMsgType type;
    QString text;
};
// Filled by CaptureMessage only while it is installed as the Qt message handler, and cleared in
// init() so each test function starts with an empty list.
QList<TCapturedMessage> g_captured;
// Holds the handler that qInstallMessageHandler returned, so the test can put it back after
// capturing.
QtMessageHandler g_previousHandler = nullptr;

// Appends each message and does not forward it to the previous handler, so captured lines are not
// printed. The category arrives as a C string and is widened with fromLatin1.
void CaptureMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    g_captured.append({QString::fromLatin1(context.category), type, text});
}

// Midnight of the day. Tests add a fraction of a day to reach a time: 0.75 is 18:00, and
// dt::EncodeTime(14, 30, 5) is 14:30:05.
const TDateTime NewYearsEve = dt::EncodeDate(2024, 12, 31);

} // namespace

class TestMessageLog : public QObject
{
    Q_OBJECT

    std::optional<TServices> m_services;  // fresh per test function
private slots:
    // Runs once before all test functions, so the German default locale holds for every test in
    // this class.
    void initTestCase()
    {
        // German regional settings: "." as date separator, so the fixed formats must not follow them.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    // Destroying the services object hands the process-wide state back to the one before it,
    // dropping any table, settings or doubles the test installed.
    void cleanup() { m_services.reset(); }
    // Runs before every test function: a fresh TServices becomes the current one, and the captured
    // messages are forgotten.
    void init()
    {
        m_services.emplace();
        g_captured.clear();
    }

    // A line at a time other than midnight shows regional short date plus time, "31.12.24
    // 14:30:05". At exactly midnight only the date is shown.
    void logLineCarriesRegionalDateAndTime()
    {
        TRecordingWindowSink sink;
        TManualClock clock(NewYearsEve + dt::EncodeTime(14, 30, 5));
        // The handler is installed around the first AddLogLine only, so exactly one message is
        // expected: the "Midnight" line goes to the sink but not to the capture list.
        g_previousHandler = qInstallMessageHandler(CaptureMessage);
        AddLogLine("Camera added");
        qInstallMessageHandler(g_previousHandler);
        clock.Set(NewYearsEve);
        AddLogLine("Midnight");

        QCOMPARE(sink.lines, QStringList({"31.12.24 14:30:05 - Camera added", "31.12.24 - Midnight"}));
        QCOMPARE(g_captured.size(), 1);
        QCOMPARE(g_captured[0].category, QStringLiteral("ostrivo.log"));
        QCOMPARE(g_captured[0].type, QtInfoMsg);
        QCOMPARE(g_captured[0].text, sink.lines[0]);
    }

    void logLineFromAnotherThreadArrivesOnTheUiThread()
    {
        TRecordingWindowSink sink;
        // The line is added from a plain worker thread with no event loop of its own.
        QThread *worker = QThread::create([] { AddLogLine("from the worker"); });
        worker->start();
        QVERIFY(worker->wait(5000));
        delete worker;
        // Checked before the test thread has processed any events: the line is delivered to the
        // sink later, on the UI thread. QTRY_COMPARE then spins the event loop until it arrives or
        // times out.
        QVERIFY(sink.lines.isEmpty()); // not appended from the worker itself
        QTRY_COMPARE(sink.lines.size(), 1);
        QVERIFY(sink.lines[0].endsWith(" - from the worker"));
    }

    void reportErrorWithoutRestartQuestion()
    {
        TRecordingWindowSink sink;
        TScriptedPrompts prompts;
        // Two languages: phrase 0 names them, and phrase 1 maps the key "ERROR: " to "FEHLER: ".
        SetTranslationTable(TTranslationTable::Parse("2\nEnglish\nDeutsch\nERROR: \nFEHLER: \n"));
        // Index 1 selects the second column, Deutsch.
        App().GlobalSettings.Language = 1;
        ReportError("Disk full", false);
        QCOMPARE(sink.lines.size(), 1);
        // Only the log line carries the translated prefix; the prompt text checked below stays the
        // untranslated "Disk full".
        QVERIFY(sink.lines[0].endsWith(" - FEHLER: Disk full"));
        QCOMPARE(prompts.log.size(), 1);
        QCOMPARE(prompts.log[0].call, QStringLiteral("Message"));
        QCOMPARE(prompts.log[0].kind, TPromptKind::Error);
        QCOMPARE(prompts.log[0].text, QStringLiteral("Disk full"));
        QCOMPARE(sink.closeRequests, 0);
    }

    void reportErrorRestartQuestionClosesOnYes()
    {
        TRecordingWindowSink sink;
        TScriptedPrompts prompts;
        // Answers are used in order: the first restart question is answered no and the second yes,
        // so only the second call requests a close.
        prompts.answers = {false, true};
        ReportError("X", true);
        QCOMPARE(sink.closeRequests, 0);
        ReportError("X", true);
        QCOMPARE(sink.closeRequests, 1);
        QCOMPARE(prompts.log[0].call, QStringLiteral("Ask"));
        // No translation table is set here, so the English prompt text is built from three lines:
        // heading, the error, then the restart question.
        QCOMPARE(prompts.log[0].text.split('\n'),
                 QStringList({"The following error occured:", "X", "We recommend to restart the program. Do it now?"}));
        QVERIFY(sink.lines[0].endsWith(" - ERROR: X"));
    }

    void alarmBalloonOnlyWhenHiddenInTheTray()
    {
        TRecordingWindowSink sink;
        sink.showing = true;
        sink.trayVisible = true;
        // The three calls cover: window showing with a tray icon, window hidden without a tray
        // icon, and window hidden with a tray icon. Only the last one shows a balloon.
        ShowAlartOnBaloonIfNeeded("Motion on Door");
        sink.showing = false;
        sink.trayVisible = false;
        ShowAlartOnBaloonIfNeeded("Motion on Door");
        QVERIFY(sink.balloons.isEmpty());
        sink.trayVisible = true;
        ShowAlartOnBaloonIfNeeded("Motion on Door");
        QCOMPARE(sink.balloons.size(), 1);
        QCOMPARE(sink.balloons[0].title, QStringLiteral("ALARM!!!"));
        QCOMPARE(sink.balloons[0].text, QStringLiteral("Motion on Door"));
        QCOMPARE(sink.balloons[0].icon, TBalloonIcon::Warning);
        QCOMPARE(sink.balloons[0].timeoutMs, 10000);
    }

    void fixedFormatsIgnoreRegionalSeparators()
    {
        // The fixed format is MM/DD/YY with slashes whatever the locale, and the time fraction
        // 0.75 is dropped: New Year's Eve plus 18:00 gives "12/31/24".
        QCOMPARE(DateToStrFmt(NewYearsEve + 0.75), QStringLiteral("12/31/24"));
        QCOMPARE(DateToStrFmt(dt::EncodeDate(2009, 3, 7)), QStringLiteral("03/07/09"));
        QCOMPARE(TimeToStrFmt(dt::EncodeTime(14, 30, 0)), QStringLiteral("14:30:00"));
        QCOMPARE(TimeToStrFmt(NewYearsEve + dt::EncodeTime(7, 5, 9)), QStringLiteral("07:05:09"));
        QCOMPARE(StrFmtToDate("12/31/24"), NewYearsEve);
        // Only the digit pairs at fixed positions are read, so a dot as separator and text after
        // the eighth character still give 31 December 2024.
        QCOMPARE(StrFmtToDate("12.31.24 extra"), NewYearsEve); // characters 3 and 6 are not looked at
        QCOMPARE(StrFmtToDateTime("12/31/24 23:59:58"), NewYearsEve + dt::EncodeTime(23, 59, 58));
        QCOMPARE(StrFmtToDate(DateToStrFmt(dt::EncodeDate(2031, 2, 28))), dt::EncodeDate(2031, 2, 28));
    }

    // Each row is text that StrFmtToDate must reject with EConvertError rather than return a date.
    void impossibleDatesRaise_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("30 February") << "02/30/24";
        QTest::newRow("month 13") << "13/01/24";
        // Fields must be two digits each, so a short form like "2/3/24" is refused.
        QTest::newRow("too short") << "2/3/24";
        QTest::newRow("not numeric") << "ab/01/24";
        // A sign in place of a digit is refused even though the rest of the pair is numeric.
        QTest::newRow("sign") << "+1/01/24";
    }
    void impossibleDatesRaise()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(EConvertError, StrFmtToDate(text));
    }

    // Each row is text that StrFmtToDateTime cannot read in full; a date with no time counts as
    // unreadable too.
    void unreadableDateTimeGivesNow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no date") << "not a date at all";
        QTest::newRow("date only") << "12/31/24";
        QTest::newRow("hour 25") << "12/31/24 25:00:00";
        QTest::newRow("30 February") << "02/30/24 10:00:00";
    }
    void unreadableDateTimeGivesNow()
    {
        QFETCH(QString, text);
        TManualClock clock(NewYearsEve + dt::EncodeTime(8, 0, 0));
        // Instead of throwing, an unreadable text yields the current clock value, here the manual
        // clock's 08:00 on New Year's Eve.
        QCOMPARE(StrFmtToDateTime(text), clock.Value());
    }
};

OSTRIVO_TEST_GUILESS_MAIN(TestMessageLog)
#include "tst_messagelog.moc"

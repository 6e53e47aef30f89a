/*
 * Checks ScheduledAt, which decides from a camera's weekday periods and its list of dated periods
 * whether a moment lies in scheduled time. Each data row gives the two switches, weekday and dated
 * entries as short text, a moment and the answer. scheduledAt parses that text into a TCamera and
 * compares. The rows fix that both ends of a period lie outside it, and that a period ending
 * before its start covers the early and late parts of its own weekday. They also fix that equal
 * ends cover nothing, and that with dated periods on, a dated period for the day replaces that
 * weekday's period.
 */
#include "core/camera.h"
#include "runtime/schedule.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QtTest>

// 1 January 2024 is a Monday.
class TestSchedule : public QObject
{
    Q_OBJECT

    static TDateTime Time(const QString &hhmm)
    {
        // Text longer than five characters is read as "hh:mm:ss", anything else as "hh:mm", and
        // the time is converted by dt::FromQTime.
        return dt::FromQTime(QTime::fromString(hhmm, hhmm.size() > 5 ? "hh:mm:ss" : "hh:mm"));
    }

private slots:
    void scheduledAt_data()
    {
        // weekly: "<weekday 1..7> <start>-<end>" entries; special: "<yyyy-MM-dd> <start>-<finish>" entries.
        QTest::addColumn<bool>("daily");
        QTest::addColumn<bool>("dates");
        QTest::addColumn<QString>("weekly");
        QTest::addColumn<QString>("special");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<bool>("expected");
        const QDate mon(2024, 1, 1), tue(2024, 1, 2);
        auto row = [](const char *name, bool daily, bool dates, const char *weekly, const char *special, QDate d,
                      QTime t, bool expected) {
            QTest::newRow(name) << daily << dates << QString(weekly) << QString(special) << QDateTime(d, t) << expected;
        };
        // Both ends are excluded: 08:00 and 17:00 give false, while 08:00:01 and 16:59:59 give
        // true.
        row("start exactly", true, false, "1 08:00-17:00", "", mon, QTime(8, 0), false);
        row("end exactly", true, false, "1 08:00-17:00", "", mon, QTime(17, 0), false);
        row("one second in", true, false, "1 08:00-17:00", "", mon, QTime(8, 0, 1), true);
        row("last second", true, false, "1 08:00-17:00", "", mon, QTime(16, 59, 59), true);
        row("other weekday", true, false, "1 08:00-17:00", "", tue, QTime(12, 0), false);
        // Monday's 22:00-06:00 stays Monday's: it covers Monday 00:00-06:00 and 22:00 onward, not
        // Tuesday morning, which only Tuesday's own entry can cover.
        row("midnight: early part", true, false, "1 22:00-06:00", "", mon, QTime(5, 0), true);
        row("midnight: late part", true, false, "1 22:00-06:00", "", mon, QTime(23, 0), true);
        row("midnight: middle of day", true, false, "1 22:00-06:00", "", mon, QTime(12, 0), false);
        row("midnight: next day is its own", true, false, "1 22:00-06:00", "", tue, QTime(5, 0), false);
        row("midnight: next day's entry", true, false, "1 22:00-06:00,2 04:00-05:30", "", tue, QTime(5, 0), true);
        // Equal start and end never schedule anything, whether at midnight, at noon or as a dated
        // period.
        row("equal ends at midnight", true, false, "1 00:00-00:00", "", mon, QTime(0, 0), false);
        row("equal ends at noon", true, false, "1 12:00-12:00", "", mon, QTime(15, 0), false);
        row("special inside", true, true, "1 08:00-20:00", "2024-01-01 10:00-12:00", mon, QTime(11, 0), true);
        // With dated periods on, Monday's dated 10:00-12:00 takes the place of Monday's weekday
        // 08:00-20:00, so 15:00 is outside.
        row("special replaces the day", true, true, "1 08:00-20:00", "2024-01-01 10:00-12:00", mon, QTime(15, 0), false);
        row("special other day", true, true, "2 08:00-20:00", "2024-01-01 10:00-12:00", tue, QTime(15, 0), true);
        row("special with equal ends", true, true, "1 00:00-23:59", "2024-01-01 09:00-09:00", mon, QTime(12, 0), false);
        // Weekday periods are off here, so only the two dated windows on the same day count.
        row("two windows: first", false, true, "", "2024-01-01 08:00-09:00,2024-01-01 18:00-19:00", mon, QTime(8, 30), true);
        row("two windows: second", false, true, "", "2024-01-01 08:00-09:00,2024-01-01 18:00-19:00", mon, QTime(18, 30), true);
        row("two windows: between", false, true, "", "2024-01-01 08:00-09:00,2024-01-01 18:00-19:00", mon, QTime(12, 0), false);
        // A dated list with nothing for the moment's day leaves the weekday period in force.
        row("dates on, none today", true, true, "1 08:00-17:00", "2024-01-05 10:00-12:00", mon, QTime(9, 0), true);
        row("dates only, empty list", false, true, "1 08:00-17:00", "", mon, QTime(9, 0), false);
        // With both switches off nothing is scheduled, even inside a dated period.
        row("schedule off", false, false, "1 08:00-17:00", "2024-01-01 00:00-23:00", mon, QTime(9, 0), false);
        // Weekday periods off: 09:00 lies in Monday's weekday period but not in the dated one, and
        // the answer is false.
        row("daily off ignores weekdays", false, true, "1 08:00-17:00", "2024-01-01 10:00-12:00", mon, QTime(9, 0), false);
    }

    void scheduledAt()
    {
        QFETCH(bool, daily);
        QFETCH(bool, dates);
        QFETCH(QString, weekly);
        QFETCH(QString, special);
        QFETCH(QDateTime, moment);
        QFETCH(bool, expected);
        TCamera camera;
        camera.scheduler_daily = daily;
        camera.scheduler_dates = dates;
        // The first group is a weekday number or an ISO date, followed by start and end as hh:mm.
        static const QRegularExpression entry(R"((\S+) (\d\d:\d\d)-(\d\d:\d\d))");
        for (const QString &part : weekly.split(',', Qt::SkipEmptyParts)) {
            const auto m = entry.match(part);
            // Stored periods carry some date part; only their time of day may count.
            camera.SchedulerStart(m.captured(1).toInt()) = 40000 + Time(m.captured(2));
            camera.SchedulerEnd(m.captured(1).toInt()) = Time(m.captured(3));
        }
        for (const QString &part : special.split(',', Qt::SkipEmptyParts)) {
            const auto m = entry.match(part);
            const TDateTime day = dt::FromQDate(QDate::fromString(m.captured(1), Qt::ISODate));
            // The date gets three quarters of a day added and the start three whole days, so the
            // row only passes if the date is matched by its calendar day and the start and end by
            // their time of day.
            camera.scheduler_AdditionalDates.append({day + 0.75, 3 + Time(m.captured(2)), Time(m.captured(3))});
        }
        QCOMPARE(ScheduledAt(camera, dt::FromQDateTime(moment)), expected);
    }
};

OSTRIVO_TEST_GUILESS_MAIN(TestSchedule)
#include "tst_schedule.moc"

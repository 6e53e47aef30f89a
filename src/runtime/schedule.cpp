/*
 * Decides whether a camera is scheduled to monitor at a moment. Dated entries replace the weekly
 * periods on their day, and periods are compared at whole milliseconds of the day.
 */
#include "runtime/schedule.h"

#include "core/clock.h"
#include "runtime/moments.h"

bool PeriodHolds(TDateTime start, TDateTime end, TDateTime t)
{
    // Whole milliseconds of the day, so that a moment of exactly 08:00:00 equals a stored 08:00:00 start
    // whatever the date part did to the last bits of the fraction.
    const qint64 s = rt::MillisecondsOfDay(start);
    const qint64 e = rt::MillisecondsOfDay(end);
    const qint64 now = rt::MillisecondsOfDay(t);
    // Bounds are exclusive. A start after the end spans midnight, so 22:00 to 06:00 holds at 23:00
    // and at 05:00; equal bounds never hold.
    if (s < e)
        return s < now && now < e;
    if (s > e)
        return now > s || now < e;
    return false;
}

bool ScheduledAt(const TCamera &camera, TDateTime moment)
{
    if (!camera.scheduler_daily && !camera.scheduler_dates)
        return false;

    bool result = false;
    bool specialDay = false;
    if (camera.scheduler_dates) {
        const qint64 today = rt::DayNumber(moment);
        for (const TAdditionalDate &entry : camera.scheduler_AdditionalDates) {
            if (rt::DayNumber(entry.Date) != today)
                continue;
            specialDay = true;
            if (PeriodHolds(entry.Start, entry.Finish, moment))
                result = true;
        }
    }
    // A day with any dated entry uses only those entries, even when none of them holds now.
    if (!camera.scheduler_daily || specialDay)
        return result;

    const int day = dt::DayOfTheWeek(double(rt::DayNumber(moment)));
    return PeriodHolds(camera.*TCamera::SchedulerFields[2 * (day - 1)],
                       camera.*TCamera::SchedulerFields[2 * (day - 1) + 1], moment);
}

bool ScheduledNow(const TCamera &camera) { return ScheduledAt(camera, Now()); }

#pragma once
// Comparing the program's date-time values (core/datetime.h) at whole milliseconds, for the monitoring,
// alarm, schedule and housekeeping logic: values reached by different arithmetic compare equal when they
// name the same millisecond.
#include "core/datetime.h"

namespace rt {

// A date-time value in whole milliseconds since 1899-12-30. Values built from a date plus a time of day
// and values built by adding minutes or seconds differ in their last bits; at millisecond resolution
// 12:00:00 + 5 minutes and 12:05:00 are the same moment.
qint64 ToMilliseconds(TDateTime value);
// The calendar day of a value (whole days since 1899-12-30) and its time of day in milliseconds since
// midnight (0 .. 86 399 999), both taken from the value rounded to the millisecond.
qint64 DayNumber(TDateTime value);
qint64 MillisecondsOfDay(TDateTime value);
// now is strictly later / strictly earlier than limit.
bool IsLater(TDateTime now, TDateTime limit);
bool IsEarlier(TDateTime now, TDateTime limit);
// A hold-off "not before limit", set at most maxHoldOff ahead of the time it was set, is over: now is
// strictly later, or the clock has gone back since (the limit lies further ahead than it could have been
// put, as at the end of summer time), which ends it too instead of silencing alerts for the jump.
bool HoldOffOver(TDateTime now, TDateTime limit, TDateTime maxHoldOff);

} // namespace rt

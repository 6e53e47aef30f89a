/*
 * Converts date-time values (days as a double) to whole milliseconds and does every comparison and
 * day split on those integers.
 */
#include "runtime/moments.h"

#include <cmath>

namespace rt {

namespace {
constexpr qint64 MsPerDay = 86400000;
}

qint64 ToMilliseconds(TDateTime value) { return qint64(std::llround(value * double(MsPerDay))); }

qint64 DayNumber(TDateTime value)
{
    const qint64 ms = ToMilliseconds(value);
    // Floor division: for a value of -1 ms, ms / MsPerDay is 0 and the remainder is negative, so
    // the day is -1.
    return ms / MsPerDay - (ms % MsPerDay < 0 ? 1 : 0);
}

qint64 MillisecondsOfDay(TDateTime value) { return ToMilliseconds(value) - DayNumber(value) * MsPerDay; }

bool IsLater(TDateTime now, TDateTime limit) { return ToMilliseconds(now) > ToMilliseconds(limit); }

bool HoldOffOver(TDateTime now, TDateTime limit, TDateTime maxHoldOff)
{
    constexpr qint64 ToleranceMs = 1000;
    return IsLater(now, limit) || ToMilliseconds(limit) - ToMilliseconds(now) > ToMilliseconds(maxHoldOff) + ToleranceMs;
}

bool IsEarlier(TDateTime now, TDateTime limit) { return ToMilliseconds(now) < ToMilliseconds(limit); }

} // namespace rt

/*
 * Null-tolerant wrappers for a timer: a timer that is missing is left alone and reads as switched
 * off.
 */
#include "runtime/timerswitch.h"

#include "core/timer.h"

namespace rt {

void SetTimerEnabled(TTimer *timer, bool enabled)
{
    if (timer)
        timer->SetEnabled(enabled);
}

bool TimerEnabled(const TTimer *timer) { return timer && timer->Enabled(); }

} // namespace rt

#pragma once
// Switching a camera's or the window's timers.
class TTimer;

namespace rt {

// Switches a timer, tolerating a camera whose timers were never created.
void SetTimerEnabled(TTimer *timer, bool enabled);
bool TimerEnabled(const TTimer *timer);

} // namespace rt

#include "core/cameratimers.h"

#include "core/timer.h"

void DisableAndDrainCameraTimers(TCamera &camera)
{
    for (TCameraTimer *slot : camera.TimerSlots())
        if (*slot)
            (*slot)->SetEnabled(false);
    const auto tag = [](const std::unique_ptr<TTimer> &timer) { return timer ? &timer->Tag : nullptr; };
    // The SMS timer's flag covers a send on a worker thread, which may hang on the gateway for long: it is
    // not waited for. Its answer goes with the timer, and the worker touches nothing of the camera's.
    DrainBusyFlags({tag(camera.Snapshot_Timer), tag(camera.Video_Timer), tag(camera.DetectionTriggerTimer),
                    tag(camera.Email_Timer), tag(camera.MonitoringStarter)});
}

void FreeCameraTimers(TCamera &camera)
{
    for (TCameraTimer *slot : camera.TimerSlots())
        slot->reset();
}

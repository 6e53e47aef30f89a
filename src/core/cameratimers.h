#pragma once
// Stopping and freeing a camera's six timers, as shutdown and camera removal do before anything of the
// camera is released.
#include "core/camera.h"

// Disables the six timers, then processes events until none of their busy flags is set (the SMS timer's,
// which covers a send on a worker thread, is not waited for).
void DisableAndDrainCameraTimers(TCamera &camera);
// Frees the six timers and clears the fields.
void FreeCameraTimers(TCamera &camera);

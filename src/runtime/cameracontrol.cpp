/*
 * Looks up a camera's control through the resolver installed in the runtime's services.
 */
#include "runtime/cameracontrol.h"

#include "runtime/runtimeservices.h"

ICameraControl *CameraControl(TCamera &camera)
{
    ICameraControlResolver *resolver = RuntimeServices().ControlResolver;
    return resolver ? resolver->ControlOf(camera) : nullptr;
}

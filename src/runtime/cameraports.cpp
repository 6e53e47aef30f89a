/*
 * Gives a camera's control through the installed resolver, and the window installed in the
 * runtime's services.
 */
#include "runtime/cameraports.h"

#include "runtime/runtimeservices.h"


ICameraControl *CameraControl(TCamera &camera)
{
    ICameraControlResolver *resolver = RuntimeServices().ControlResolver;
    return resolver ? resolver->ControlOf(camera) : nullptr;
}


IRuntimeWindow *RuntimeWindow() { return RuntimeServices().Window; }

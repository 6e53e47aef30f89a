#include "runtime/cameraports.h"

#include "runtime/runtimeservices.h"


TCameraControl *CameraControl(TCamera &camera)
{
    TCameraControlResolver *resolver = RuntimeServices().ControlResolver;
    return resolver ? resolver->ControlOf(camera) : nullptr;
}


TRuntimeWindow *RuntimeWindow() { return RuntimeServices().Window; }
